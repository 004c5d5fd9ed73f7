// system_services.h -- zemtool's only door to the system: every service it asks
// of Windows or of a POSIX system, declared once. The build compiles one of
// system_win32.cpp and system_posix.cpp (and one of the entry points beside
// them); no other file of zemtool asks which system it runs on. The names the
// library takes are the data view's, which zemtool shares with the page
// (system_names.h).
#ifndef ZEMTOOL_SYSTEM_SERVICES_H
#define ZEMTOOL_SYSTEM_SERVICES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zemtool {

// ---- Names. Inside zemtool a name is UTF-8 text, as the user typed it; on
// Windows it reaches the system as UTF-16 through the wide file APIs, so every
// name that exists on disk is read and written exactly, whatever the code page.
// Natively a name is bytes and passes unchanged.

// The path a name stands for, and a path's name again.
std::filesystem::path PathOfName(const std::string &name);
std::string NameOfPath(const std::filesystem::path &path);

// std::fopen by name (_wfopen on Windows).
std::FILE *OpenFileByName(const std::string &name, const char *mode);

// What zemtool does on this system with names, wildcards, consoles and
// encodings, as a paragraph of the general help; "" natively, where it does
// what every POSIX program does.
const char *SystemNotes();

#if defined(_WIN32)
// The command line's arguments as UTF-8: on Windows the wide command line, so
// that no argument passes through the code page's best-fit copy. nullopt with
// `why` set for an argument no UTF-8 holds (an unpaired surrogate).
std::optional<std::vector<std::string>> ArgumentsAsUtf8(int argc, wchar_t **argv, std::string &why);
#endif

// ---- Wildcards, which a Windows program expands itself: cmd.exe and
// PowerShell hand "*.zem" over as it was typed, where a POSIX shell has
// already put the names in its place.

// The operands with each pattern replaced by the names of the files it
// matches, in name order, each with the pattern's folder before it and named
// so that it opens that very file (a name the path rules would change goes
// on in the "\\?\" form of its full path; "-" as ".\-"). On Windows,
// where no file name holds '*' or '?', every operand that holds one is a
// pattern, quoted or not (PowerShell drops the quotes anyway); '*' stands for
// any run of characters, '?' for one, case does not count, and only the last
// part of a path may hold them. nullopt, with `unmatched` set to the pattern,
// when a pattern matches no file. Natively the shell has expanded the
// patterns, and the operands come back as they are.
std::optional<std::vector<std::string>> ExpandFilePatterns(const std::vector<std::string> &operands,
                                                           std::string &unmatched);

// ---- Files: the steps of file_io.cpp that each system takes its own way.

// Why a file that is not a regular one is not read.
inline constexpr const char *kNotRegularFile =
    "is not a regular file (a pipe, a device or a socket); only files are read";

// Opens `path` for reading when it is a regular file, else nullptr with `why`
// set. A FIFO is opened without waiting for a writer and a device is never
// read, since either could keep the read waiting for ever.
std::FILE *OpenRegularFile(const std::string &path, std::string &why);

// A temporary file that an interruption removes: Ctrl-C, SIGTERM or SIGHUP,
// and on Windows Ctrl-C, Ctrl-Break or the console closed, end the program as
// they would, but never leave the file behind. One at a time. From its
// construction to Created() and from Hold() to Disarm(), an interruption
// waits; in between it removes the file first natively. On Windows, where an
// open file cannot be removed, it waits until Disarm() throughout, and Hold()
// tells the program to remove the file.
class TemporaryFileCleanup {
public:
    explicit TemporaryFileCleanup(const std::string &path);
    ~TemporaryFileCleanup();
    TemporaryFileCleanup(const TemporaryFileCleanup &) = delete;
    TemporaryFileCleanup &operator=(const TemporaryFileCleanup &) = delete;

    // The file exists now, made by this program.
    void Created();
    // Holds interruptions back while the file is renamed or removed; true when
    // one came before, and the file must then be removed, never renamed.
    bool Hold();
    // The file is gone (renamed or removed): an interruption ends the program
    // as usual again.
    void Disarm();

private:
    bool held_ = true;
};

// A device or a pipe (on Windows also NUL and CON) is written through, as cp
// and a shell's redirection write it; nullopt for a regular file or a name
// that names nothing, which are replaced. What cannot be written so (a folder,
// a socket, a Windows device name other than NUL) is refused: false with
// `why` set.
std::optional<bool> WriteThroughNonFile(const std::filesystem::path &target, const std::vector<uint8_t> &bytes,
                                        std::string &why);

// Writes the new file, which must not exist yet, and flushes it to the disk,
// with the permission bits `keep` names when it replaces a file; tells
// `cleanup` once the file exists. False with `why` set (errno says why where
// the C runtime failed).
bool WriteTemporaryFile(const std::string &temporary, const std::vector<uint8_t> &bytes,
                        const std::optional<std::filesystem::perms> &keep, TemporaryFileCleanup &cleanup,
                        std::string &why);

// Renames the temporary file over the target, the rename itself on the disk
// before it returns (a read-only target on Windows included, whose owner has
// been asked). False with `why` set.
bool ReplaceByTemporaryFile(const std::string &temporary, const std::filesystem::path &target, std::string &why);

// ---- Standard streams.

// The one function that puts bytes on standard output: every byte, or false
// with `why` set to the reason (a full disk, a pipe whose reader has gone). A
// Windows console gets the text as UTF-16 (WriteConsoleW), which it shows in
// any code page, a character split between two blocks held until the next;
// everything else (a file, a pipe, NUL) gets the bytes, UTF-8 and data files
// alike.
bool WriteStandardOutput(const char *bytes, std::size_t count, std::string &why);

// Whether standard output is a terminal. On Windows only a console counts:
// _isatty holds for every character device, NUL among them.
bool StandardOutputIsTerminal();

#if defined(_WIN32)
// Sends std::cerr to a Windows console as UTF-16, as standard output goes;
// where it leads elsewhere it stays as it is.
void RouteErrorStreamToConsole();
#endif

// ---- Faults. On Windows, an exception no handler takes (an access violation,
// a stack overflow, on any thread) ends the process with the exception's code,
// and abort() or std::terminate with 0xC0000409, the code of the system's own
// fast fail; each first writes one line to standard error. Wine passes on only
// the low byte of a code, which is never zero here, and left to itself lets a
// 64-bit program's stack overflow end with 0. Natively a fault already ends
// the process by its signal, and nothing is changed.
void InstallFatalFaultHandlers();

}  // namespace zemtool

#endif
