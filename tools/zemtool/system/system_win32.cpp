// system_win32.cpp -- zemtool's system services on Windows: names through the
// wide APIs, wildcards expanded here, files replaced all or nothing, text for a
// console as UTF-16, the last handlers of faults and interruptions.
#include "system_services.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <iostream>
#include <streambuf>
#include <system_error>

#include <io.h>

#include "text_encoding.h"
#include "windows_api.h"

namespace zemtool {

namespace fs = std::filesystem;

// ---- Names

namespace {

// UTF-8 to the system's UTF-16 (NameInUtf16), and back for people.
std::wstring Wide(const std::string &name)
{
    std::u16string units = NameInUtf16(name);
    return std::wstring(units.begin(), units.end());
}

std::string Utf8(const std::wstring &wide) { return Utf16ForDisplay(std::u16string(wide.begin(), wide.end())); }

}  // namespace

std::filesystem::path PathOfName(const std::string &name) { return std::filesystem::path(Wide(name)); }

std::string NameOfPath(const std::filesystem::path &path) { return Utf8(path.wstring()); }

std::FILE *OpenFileByName(const std::string &name, const char *mode)
{
    std::string narrowMode(mode);
    return _wfopen(Wide(name).c_str(), std::wstring(narrowMode.begin(), narrowMode.end()).c_str());
}

const char *SystemNotes()
{
    return "On Windows, names are taken as typed (the wide command line and file APIs); a name\n"
           "the library cannot take exactly, in the system code page, is refused (error 1113),\n"
           "never mapped to another file. An argument holding * or ? is a pattern, quoted or\n"
           "not, expanded by zemtool in name order; one that matches no file is an error. Text\n"
           "goes to a console as UTF-16 and to a file or a pipe as UTF-8. build reads JSON in\n"
           "UTF-8 and in UTF-16 with a byte order mark (PowerShell 5's >). show and diff load\n"
           "only the zem.dll beside zemtool.exe.\n";
}

std::optional<std::vector<std::string>> ArgumentsAsUtf8(int argc, wchar_t **argv, std::string &why)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; i++) {
        std::wstring wide(argv[i]);
        std::optional<std::string> utf8 = Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
        if (!utf8) {
            why = "argument " + std::to_string(i) + " (" + Utf8(wide) +
                  ") holds a lone surrogate, which no UTF-8 name can hold; zemtool passes no name on but exactly";
            return std::nullopt;
        }
        arguments.push_back(*utf8);
    }
    return arguments;
}

// ---- Wildcards

namespace {

// Where the wildcards may stand: after a "\\?\" or "\\.\" prefix, whose '?'
// and '.' are syntax, not a pattern.
std::size_t PatternStart(const std::string &operand)
{
    return operand.rfind("\\\\?\\", 0) == 0 || operand.rfind("\\\\.\\", 0) == 0 ? 4 : 0;
}

bool IsPattern(const std::string &operand)
{
    return operand.find_first_of("*?", PatternStart(operand)) != std::string::npos;
}

std::wstring Upper(std::wstring text)
{
    if (!text.empty()) {
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    }
    return text;
}

// Whether `name` matches `pattern`, both upper-cased: '*' any run, '?' one unit.
bool Matches(const std::wstring &pattern, const std::wstring &name)
{
    std::size_t p = 0, n = 0, star = std::wstring::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            p++;
            n++;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') {
        p++;
    }
    return p == pattern.size();
}

// The folder's full path in the "\\?\" form, which the system takes as it
// stands, ending in a separator; empty when the system cannot make it.
std::wstring VerbatimFolder(const std::string &folder)
{
    std::wstring name = PathOfName(folder.empty() ? "." : folder).wstring();
    DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return {};
    }
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
    full.resize(length);
    if (full.empty()) {
        return {};
    }
    if (full.back() != L'\\') {
        full += L'\\';
    }
    if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) {
        return full;
    }
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    }
    return L"\\\\?\\" + full;
}

// The operand that names exactly the file a pattern matched. Windows' path
// rules drop a trailing dot or space from a name, so "dot.zem." as typed
// would open "dot.zem": such a name goes on as the "\\?\" form of its full
// path, which no rule changes. A file named "-" in the current folder goes on
// as ".\-", never the operand that means standard input. nullopt when no
// name can be made (the folder's full path is beyond the system).
std::optional<std::string> OperandForMatch(const std::string &folder, const std::string &name)
{
    if (name.back() == '.' || name.back() == ' ') {
        std::wstring verbatim = VerbatimFolder(folder);
        std::optional<std::string> full =
            verbatim.empty() ? std::nullopt : Utf16ToUtf8(std::u16string(verbatim.begin(), verbatim.end()));
        if (!full) {
            return std::nullopt;
        }
        return *full + name;
    }
    if (folder.empty() && name == "-") {
        return ".\\-";
    }
    return folder + name;
}

// The files in one folder whose names match the pattern. The system's own
// search also matches a file by its short 8.3 name ("*.zem" finds
// "notes.zemx" as NOTES~1.ZEM), so each long name is matched again here.
std::vector<std::string> MatchingFiles(const std::string &folder, const std::string &leaf)
{
    std::optional<std::u16string> units = Utf8ToUtf16(leaf);
    std::wstring pattern = Upper(units ? std::wstring(units->begin(), units->end()) : std::wstring());
    // "*.*" is every name, with or without a dot, as everywhere on Windows.
    if (pattern == L"*.*") {
        pattern = L"*";
    }
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE search =
        FindFirstFileExW(PathOfName(folder + leaf).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !Matches(pattern, Upper(name))) {
                continue;
            }
            // A name that no UTF-8 holds (a lone surrogate) could be passed on
            // only as another name.
            if (!Utf16ToUtf8(std::u16string(name.begin(), name.end()))) {
                continue;
            }
            found.push_back(name);
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    std::sort(found.begin(), found.end(), [](const std::wstring &a, const std::wstring &b) {
        int order = CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE);
        return order == CSTR_LESS_THAN || (order == CSTR_EQUAL && a < b);
    });
    std::vector<std::string> names;
    for (const std::wstring &name : found) {
        std::optional<std::string> operand =
            OperandForMatch(folder, *Utf16ToUtf8(std::u16string(name.begin(), name.end())));
        if (operand) {
            names.push_back(*operand);
        }
    }
    return names;
}

}  // namespace

std::optional<std::vector<std::string>> ExpandFilePatterns(const std::vector<std::string> &operands,
                                                           std::string &unmatched)
{
    std::vector<std::string> expanded;
    for (const std::string &operand : operands) {
        if (!IsPattern(operand)) {
            expanded.push_back(operand);
            continue;
        }
        std::size_t split = operand.find_last_of("\\/:");
        std::string folder = split == std::string::npos ? "" : operand.substr(0, split + 1);
        std::string leaf = operand.substr(folder.size());
        std::vector<std::string> names;
        if (!IsPattern(folder) && !leaf.empty()) {
            names = MatchingFiles(folder, leaf);
        }
        if (names.empty()) {
            unmatched = operand;
            return std::nullopt;
        }
        expanded.insert(expanded.end(), names.begin(), names.end());
    }
    return expanded;
}

// ---- Files

std::FILE *OpenRegularFile(const std::string &path, std::string &why)
{
    std::FILE *file = OpenFileByName(path, "rb");
    if (file == nullptr) {
        why = std::strerror(errno);
        return nullptr;
    }
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
        std::fclose(file);
        why = kNotRegularFile;
        return nullptr;
    }
    return file;
}

namespace {

std::string LastWindowsError() { return std::system_category().message(static_cast<int>(GetLastError())); }

// The device a name's last part stands for on Windows, whatever its folder
// and extension ("COM1.zem" is the serial port), upper-cased; empty for a
// file's name. NUL is left out: writing it through is what a user means.
std::wstring ReservedDevice(const fs::path &target)
{
    std::wstring stem = target.filename().wstring();
    stem = stem.substr(0, stem.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') {
        stem.pop_back();
    }
    for (wchar_t &unit : stem) {
        unit = unit >= L'a' && unit <= L'z' ? static_cast<wchar_t>(unit - L'a' + L'A') : unit;
    }
    bool numbered = stem.size() == 4 && (stem.rfind(L"COM", 0) == 0 || stem.rfind(L"LPT", 0) == 0) && stem[3] >= L'1' &&
                    stem[3] <= L'9';
    return numbered || stem == L"CON" || stem == L"AUX" || stem == L"PRN" ? stem : std::wstring();
}

}  // namespace

// Writes the temporary file and flushes it to the disk, with the bits `keep`
// names when it replaces a file.
bool WriteTemporaryFile(const std::string &temporary, const std::vector<uint8_t> &bytes,
                        const std::optional<fs::perms> &keep, TemporaryFileCleanup &cleanup, std::string &why)
{
    std::FILE *file = OpenFileByName(temporary, "wb");
    if (file == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    cleanup.Created();
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    if (!written) {
        why = std::strerror(errno);
    }
    if (written && !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))))) {
        written = false;
        why = LastWindowsError();
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        why = std::strerror(errno);
    }
    std::error_code error;
    if (written && keep) {
        fs::permissions(PathOfName(temporary), *keep, error);
    }
    return written;
}

// A character device (NUL, CON) or a pipe is written through; nullopt for a
// disk file or a name that opens nothing, which are replaced. A name that
// Windows maps to a device other than NUL is refused: a data file sent to a
// serial port or a printer is no file made.
std::optional<bool> WriteThroughNonFile(const fs::path &target, const std::vector<uint8_t> &bytes, std::string &why)
{
    std::wstring device = ReservedDevice(target);
    if (!device.empty()) {
        why = "names the device " + std::string(device.begin(), device.end()) +
              " on Windows, whatever its extension, not a file; build writes no device but NUL";
        return false;
    }
    HANDLE handle = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        CloseHandle(handle);
        return std::nullopt;
    }
    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
        DWORD wrote = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        written = WriteFile(handle, bytes.data() + done, chunk, &wrote, nullptr) && wrote > 0;
        done += wrote;
    }
    if (!written) {
        why = LastWindowsError();
    }
    CloseHandle(handle);
    return written;
}

// Renames the temporary file over the target, the rename itself on the disk
// before it returns. Windows renames nothing over a read-only file, which the
// caller has decided to replace: its attribute is cleared for the rename (the
// new file carries it) and put back if the rename fails.
bool ReplaceByTemporaryFile(const std::string &temporary, const fs::path &target, std::string &why)
{
    DWORD attributes = GetFileAttributesW(target.c_str());
    bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) {
        SetFileAttributesW(target.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    if (MoveFileExW(PathOfName(temporary).c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    why = LastWindowsError();
    if (readOnly) {
        SetFileAttributesW(target.c_str(), attributes);
    }
    return false;
}

// ---- Standard streams

namespace {

enum class StandardStream { Output, Error };

std::FILE *CStream(StandardStream stream) { return stream == StandardStream::Output ? stdout : stderr; }

bool WriteBytes(StandardStream stream, const char *bytes, std::size_t count)
{
    std::FILE *file = CStream(stream);
    return std::fwrite(bytes, 1, count, file) == count && std::fflush(file) == 0;
}

// A console's handle for the stream, or null where it leads elsewhere.
HANDLE ConsoleOf(StandardStream stream)
{
    HANDLE handle = GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// How many of the bytes end on a whole UTF-8 sequence: a lead byte near the end
// whose sequence runs past it waits for the next block.
std::size_t WholeSequences(const std::string &bytes)
{
    std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; back++) {
        unsigned char c = static_cast<unsigned char>(bytes[size - back]);
        if ((c & 0xC0) == 0x80) {
            continue;  // a continuation byte: look further back
        }
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

bool WriteConsoleText(HANDLE console, const std::string &utf8)
{
    if (utf8.empty()) {
        return true;
    }
    // Bytes that are no UTF-8 become U+FFFD; zemtool escapes any it prints.
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
    // In pieces: older consoles refuse a single write of more than about 64 KiB.
    constexpr std::size_t kPiece = 8192;
    for (std::size_t done = 0; done < wide.size();) {
        std::size_t piece = std::min(kPiece, wide.size() - done);
        // Never between the two halves of a surrogate pair.
        if (done + piece < wide.size() && wide[done + piece - 1] >= 0xD800 && wide[done + piece - 1] <= 0xDBFF) {
            piece--;
        }
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(piece), &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// The start of a character that the block before ended in, per stream.
std::string heldBack[2];

// Writes a block of UTF-8 to standard output or error: on a console as UTF-16
// (WriteConsoleW), a character split between two blocks held until the next;
// elsewhere the bytes themselves. False when the write fails (errno then says
// why where the C runtime wrote).
bool WriteStandardStream(StandardStream stream, const char *bytes, std::size_t count)
{
    if (HANDLE console = ConsoleOf(stream)) {
        std::string &held = heldBack[stream == StandardStream::Output ? 0 : 1];
        held.append(bytes, count);
        std::size_t whole = WholeSequences(held);
        bool written = WriteConsoleText(console, held.substr(0, whole));
        held.erase(0, whole);
        return written;
    }
    return WriteBytes(stream, bytes, count);
}

// A stream buffer that hands every write on to WriteStandardStream at once;
// std::cerr flushes after each insertion anyway, and zemtool writes its
// results in whole blocks.
class StandardStreamBuffer : public std::streambuf {
public:
    explicit StandardStreamBuffer(StandardStream stream) : stream_(stream) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        char one = traits_type::to_char_type(c);
        return WriteStandardStream(stream_, &one, 1) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char *bytes, std::streamsize count) override
    {
        return WriteStandardStream(stream_, bytes, static_cast<std::size_t>(count)) ? count : 0;
    }

private:
    StandardStream stream_;
};

}  // namespace

bool WriteStandardOutput(const char *bytes, std::size_t count, std::string &why)
{
    // A console shows text in any code page only as UTF-16.
    if (ConsoleOf(StandardStream::Output) != nullptr) {
        if (WriteStandardStream(StandardStream::Output, bytes, count)) {
            return true;
        }
        why = std::system_category().message(static_cast<int>(GetLastError()));
        return false;
    }
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    for (std::size_t done = 0; done < count;) {
        DWORD wrote = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 20));
        if (!WriteFile(handle, bytes + done, chunk, &wrote, nullptr)) {
            why = std::system_category().message(static_cast<int>(GetLastError()));
            return false;
        }
        if (wrote == 0) {
            why = "nothing was written";
            return false;
        }
        done += wrote;
    }
    return true;
}

bool StandardOutputIsTerminal()
{
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void RouteErrorStreamToConsole()
{
    static StandardStreamBuffer error(StandardStream::Error);
    if (ConsoleOf(StandardStream::Error) != nullptr) {
        std::cerr.rdbuf(&error);
    }
}

// ---- Faults. The last handlers of the process run after a stack overflow or
// on a damaged heap, so they use a few hundred bytes of stack, no heap and no
// C runtime, and end the process at once.

namespace {

// STATUS_STACK_BUFFER_OVERRUN, what the system's fast fail (and the newer C
// runtimes' abort) ends a process with.
constexpr UINT kFastFail = 0xC0000409u;

// Stack the system keeps for the handler after an overflow.
constexpr ULONG kStackForTheHandler = 32 * 1024;

[[noreturn]] void EndWith(const char *what, UINT code)
{
    // "zemtool: ended by WHAT (code 0xXXXXXXXX)\n", built on the stack.
    char line[128];
    int length = 0;
    for (const char *part : {"zemtool: ended by ", what, " (code 0x"}) {
        while (*part != '\0' && length < 100) {
            line[length++] = *part++;
        }
    }
    for (int shift = 28; shift >= 0; shift -= 4) {
        line[length++] = "0123456789ABCDEF"[(code >> shift) & 0xF];
    }
    line[length++] = ')';
    line[length++] = '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
    // A POSIX shell under Wine sees only the low byte, which must not read 0.
    TerminateProcess(GetCurrentProcess(), (code & 0xFF) != 0 ? code : code | 1);
    for (;;) {
        ExitProcess(code | 1);
    }
}

LONG WINAPI Unhandled(EXCEPTION_POINTERS *info)
{
    EndWith(info->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW ? "a stack overflow" : "a fatal fault",
            info->ExceptionRecord->ExceptionCode);
}

void Aborted(int) { EndWith("abort", kFastFail); }

void Terminated() { EndWith("std::terminate (an exception no handler caught)", kFastFail); }

}  // namespace

void InstallFatalFaultHandlers()
{
    ULONG stack = kStackForTheHandler;
    SetThreadStackGuarantee(&stack);
    SetUnhandledExceptionFilter(Unhandled);
    std::signal(SIGABRT, Aborted);
    std::set_terminate(Terminated);
}

// ---- Interruptions

namespace {

// Held by the main thread from the start until the file is gone, since
// Windows removes no open file: the handler, which runs on a thread of its
// own, says that an interruption came and waits, and the main thread, seeing
// it at Hold(), removes the file instead of renaming it.
CRITICAL_SECTION gLock;
std::atomic<bool> gInterrupted{false};

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    gInterrupted = true;
    EnterCriticalSection(&gLock);
    LeaveCriticalSection(&gLock);
    return FALSE;  // and the program ends as it would have
}

}  // namespace

TemporaryFileCleanup::TemporaryFileCleanup(const std::string &path)
{
    (void)path;  // removed by the main thread, which has it
    static bool lockMade = false;
    if (!lockMade) {
        InitializeCriticalSection(&gLock);
        lockMade = true;
    }
    EnterCriticalSection(&gLock);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// The lock stays held while the file is open.
void TemporaryFileCleanup::Created() {}

bool TemporaryFileCleanup::Hold() { return gInterrupted; }

void TemporaryFileCleanup::Disarm()
{
    if (held_) {
        LeaveCriticalSection(&gLock);
    }
    held_ = false;
}

TemporaryFileCleanup::~TemporaryFileCleanup()
{
    Disarm();
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

}  // namespace zemtool
