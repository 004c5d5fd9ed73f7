// file_io.cpp -- reading files whole, only regular ones, and replacing files
// all or nothing.
#include "file_io.h"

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
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "format.h"

namespace zemtool {

namespace fs = std::filesystem;

namespace {

constexpr const char *kNotRegular = "is not a regular file (a pipe, a device or a socket); only files are read";

// Opens `path` for reading when it is a regular file. A FIFO is opened without
// waiting for a writer and a device is never read, since either could keep
// the read waiting for ever.
std::FILE *OpenRegularFile(const std::string &path, std::string &why)
{
    std::error_code error;
    if (fs::is_directory(path, error)) {
        why = "is a directory";
        return nullptr;
    }
#if defined(_WIN32)
    std::FILE *file = std::fopen(path.c_str(), "rb");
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
    std::FILE *file = OpenRegularFile(path, why);
    if (file == nullptr) return std::nullopt;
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
        if (failed) why = "read error";
    } catch (const std::bad_alloc &) {
        failed = true;
        why = "there is not enough memory to read it";
    }
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

std::optional<std::vector<uint8_t>> ReadInput(const std::string &path, std::istream &in, std::string &why,
                                              std::size_t limit)
{
    if (path != kStandardStream) return ReadWholeFile(path, why, limit);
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
    if (!bytes) return std::nullopt;
    DataFileBytes read;
    read.longer = bytes->size() > zem::format::kMaxDataFileSize;
    if (read.longer) bytes->resize(zem::format::kMaxDataFileSize);
    read.bytes = std::move(*bytes);
    return read;
}

bool SameFile(const std::string &a, const std::string &b)
{
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

bool WriteFileAtomically(const std::string &path, const std::vector<uint8_t> &bytes, std::string &why)
{
    // The reasons a person can act on, before the temporary file's own.
    std::error_code error;
    fs::path folder = fs::path(path).parent_path();
    if (fs::is_directory(path, error)) {
        why = "is a directory";
        return false;
    }
    if (!folder.empty() && !fs::is_directory(folder, error)) {
        why = "the folder " + folder.string() + (fs::exists(folder, error) ? " is not a folder" : " does not exist");
        return false;
    }
    // A name beside the target, so the rename stays within one file system.
    std::random_device random;
    std::string temporary = path + ".tmp-" + std::to_string(random() % 1000000000u);
    std::FILE *file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        why = std::strerror(errno);
        if (errno == EACCES) why += ": the folder " + (folder.empty() ? std::string(".") : folder.string()) + " takes no new files";
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int writeError = errno;
    bool closed = std::fclose(file) == 0;
    if (written && !closed) writeError = errno;
    if (!written || !closed) {
        why = std::strerror(writeError);
    } else {
        fs::rename(temporary, path, error);
        if (!error) return true;
        why = error.message();
    }
    fs::remove(temporary, error);
    return false;
}

}  // namespace zemtool
