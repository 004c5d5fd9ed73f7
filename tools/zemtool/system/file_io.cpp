// file_io.cpp -- reading files whole, only regular ones; replacing files all
// or nothing, and writing devices and pipes through.
#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <io.h>

#include "windows_api.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "datafile/format.h"
#include "system_names.h"
#include "temporary_file_cleanup.h"

namespace zemtool {

namespace fs = std::filesystem;

namespace {

constexpr const char *kEmptyName = "the name is empty; name a file";
constexpr const char *kNotRegular = "is not a regular file (a pipe, a device or a socket); only files are read";

// Opens `path` for reading when it is a regular file. A FIFO is opened without
// waiting for a writer and a device is never read, since either could keep
// the read waiting for ever.
std::FILE *OpenRegularFile(const std::string &path, std::string &why)
{
    std::error_code error;
    if (fs::is_directory(PathOfName(path), error)) {
        why = "is a directory";
        return nullptr;
    }
#if defined(_WIN32)
    std::FILE *file = OpenFileByName(path, "rb");
    if (file == nullptr) {
        why = std::strerror(errno);
        return nullptr;
    }
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
        std::fclose(file);
        why = kNotRegular;
        return nullptr;
    }
    return file;
#else
    int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    struct stat facts;
    if (fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        why = S_ISDIR(facts.st_mode) ? "is a directory" : kNotRegular;
        close(descriptor);
        return nullptr;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        why = std::strerror(errno);
        close(descriptor);
    }
    return file;
#endif
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string &path, std::string &why, std::size_t limit)
{
    if (path.empty()) {
        why = kEmptyName;
        return std::nullopt;
    }
    std::FILE *file = OpenRegularFile(path, why);
    if (file == nullptr) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bool failed = false;
    try {
        uint8_t chunk[65536];
        size_t got;
        while (bytes.size() < limit &&
               (got = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes.size()), file)) > 0) {
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        failed = std::ferror(file) != 0;
        if (failed) {
            why = "read error";
        }
    } catch (const std::bad_alloc &) {
        failed = true;
        why = "there is not enough memory to read it";
    }
    std::fclose(file);
    if (failed) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> ReadInput(const std::string &path, std::istream &in, std::string &why,
                                              std::size_t limit)
{
    if (path != kStandardStream) {
        return ReadWholeFile(path, why, limit);
    }
    std::vector<uint8_t> bytes;
    try {
        char chunk[65536];
        while (bytes.size() < limit &&
               (in.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, limit - bytes.size()))) ||
                in.gcount() > 0)) {
            bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        }
    } catch (const std::bad_alloc &) {
        why = "there is not enough memory to read it";
        return std::nullopt;
    }
    if (in.bad()) {
        why = "read error";
        return std::nullopt;
    }
    return bytes;
}

std::optional<DataFileBytes> ReadDataFileInput(const std::string &path, std::istream &in, std::string &why)
{
    // One byte more than the library reads tells a longer file.
    std::optional<std::vector<uint8_t>> bytes = ReadInput(path, in, why, zem::format::kMaxDataFileSize + 1u);
    if (!bytes) {
        return std::nullopt;
    }
    DataFileBytes read;
    read.longer = bytes->size() > zem::format::kMaxDataFileSize;
    if (read.longer) {
        bytes->resize(zem::format::kMaxDataFileSize);
    }
    read.bytes = std::move(*bytes);
    return read;
}

bool SameFile(const std::string &a, const std::string &b)
{
    std::error_code error;
    return fs::equivalent(PathOfName(a), PathOfName(b), error) && !error;
}

namespace {

std::string SystemMessage(int code) { return std::strerror(code); }

#if defined(_WIN32)
std::string LastWindowsError() { return std::system_category().message(static_cast<int>(GetLastError())); }

// Writes the temporary file and flushes it to the disk, with the bits `keep`
// names when it replaces a file.
bool WriteTemporary(const std::string &temporary, const std::vector<uint8_t> &bytes,
                    const std::optional<fs::perms> &keep, TemporaryFileCleanup &cleanup, std::string &why)
{
    std::FILE *file = OpenFileByName(temporary, "wb");
    if (file == nullptr) {
        why = SystemMessage(errno);
        return false;
    }
    cleanup.Created();
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    if (!written) {
        why = SystemMessage(errno);
    }
    if (written && !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))))) {
        written = false;
        why = LastWindowsError();
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        why = SystemMessage(errno);
    }
    std::error_code error;
    if (written && keep) {
        fs::permissions(PathOfName(temporary), *keep, error);
    }
    return written;
}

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
bool Replace(const std::string &temporary, const fs::path &target, std::string &why)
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
#else
// Every byte to the descriptor; the error of the write that failed, or 0.
int WriteAll(int descriptor, const std::vector<uint8_t> &bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno != EINTR) {
            return errno;
        }
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
        }
    }
    return 0;
}

// A device or a FIFO is written through, as a shell's redirection writes it (a
// FIFO waits for its reader); nullopt for a regular file or a name that names
// nothing, which are replaced.
std::optional<bool> WriteThroughNonFile(const fs::path &target, const std::vector<uint8_t> &bytes, std::string &why)
{
    struct stat facts;
    if (stat(target.c_str(), &facts) != 0 || S_ISREG(facts.st_mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(facts.st_mode) || S_ISSOCK(facts.st_mode)) {
        why = S_ISDIR(facts.st_mode) ? "is a directory" : "is a socket; build writes files, devices and pipes";
        return false;
    }
    int descriptor = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        why = SystemMessage(errno);
        return false;
    }
    // A file put there since the look is replaced as files are.
    if (fstat(descriptor, &facts) != 0 || S_ISREG(facts.st_mode)) {
        close(descriptor);
        return std::nullopt;
    }
    int failure = WriteAll(descriptor, bytes);
    if (close(descriptor) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        why = SystemMessage(failure);
    }
    return failure == 0;
}

bool WriteTemporary(const std::string &temporary, const std::vector<uint8_t> &bytes,
                    const std::optional<fs::perms> &keep, TemporaryFileCleanup &cleanup, std::string &why)
{
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        why = SystemMessage(errno);
        return false;
    }
    cleanup.Created();
    int failure = 0;
    // The replaced file's bits, so that a private file stays private.
    if (keep && fchmod(descriptor, static_cast<mode_t>(*keep & fs::perms::mask)) != 0) {
        failure = errno;
    }
    if (failure == 0) {
        failure = WriteAll(descriptor, bytes);
    }
    // On the disk before the rename, so that a crash leaves the old file or the
    // whole new one.
    if (failure == 0 && fsync(descriptor) != 0) {
        failure = errno;
    }
    if (close(descriptor) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        why = SystemMessage(failure);
    }
    return failure == 0;
}

bool Replace(const std::string &temporary, const fs::path &target, std::string &why)
{
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        why = SystemMessage(errno);
        return false;
    }
    // The rename is on the disk once the folder is.
    fs::path folder = target.parent_path();
    int directory = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}
#endif

}  // namespace

bool WriteOutputFile(const std::string &path, const std::vector<uint8_t> &bytes, bool replaceReadOnly, std::string &why)
{
    if (path.empty()) {
        why = kEmptyName;
        return false;
    }
    std::error_code error;
    // A link is written through: the file it names is replaced and the link
    // stays a link.
    fs::path target = PathOfName(path);
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        target = fs::canonical(target, error);
        if (error) {
            why = error == std::errc::too_many_symbolic_link_levels
                      ? "is a symbolic link in a loop of links, which names no file"
                      : "is a symbolic link to a file that does not exist; build writes through links, never over them";
            return false;
        }
    }
    // Replacing a device node or a FIFO by a file would break what uses it.
    if (std::optional<bool> written = WriteThroughNonFile(target, bytes, why)) {
        return *written;
    }
    // The reasons a person can act on, before the temporary file's own.
    fs::path folder = target.parent_path();
    if (fs::is_directory(target, error)) {
        why = "is a directory";
        return false;
    }
    if (!folder.empty() && !fs::is_directory(folder, error)) {
        why = "the folder " + NameOfPath(folder) + (fs::exists(folder, error) ? " is not a folder" : " does not exist");
        return false;
    }
    std::optional<fs::perms> keep;
    fs::file_status existing = fs::status(target, error);
    if (!error && fs::is_regular_file(existing)) {
        keep = existing.permissions();
        // The rename would replace it, since only its folder's bits count for
        // that; its owner said otherwise.
        if ((*keep & fs::perms::owner_write) == fs::perms::none && !replaceReadOnly) {
            why = "is read-only; it stays as it is (--force replaces it)";
            return false;
        }
    }
    // A name beside the target, so the rename stays within one file system.
    std::random_device random;
    std::string temporary = NameOfPath(target) + ".tmp-" + std::to_string(random() % 1000000000u);
    // Interrupted, the program ends without it; the old file stays.
    TemporaryFileCleanup cleanup(temporary);
    if (!WriteTemporary(temporary, bytes, keep, cleanup, why)) {
        if (errno == EACCES && !fs::exists(PathOfName(temporary), error)) {
            why += ": the folder " + (folder.empty() ? std::string(".") : NameOfPath(folder)) + " takes no new files";
            return false;
        }
    } else if (cleanup.Hold()) {
        why = "interrupted";
    } else if (Replace(temporary, target, why)) {
        cleanup.Disarm();
        return true;
    }
    fs::remove(PathOfName(temporary), error);
    cleanup.Disarm();
    return false;
}

}  // namespace zemtool
