// file_io.cpp -- reading and replacing files whole.
#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace zemtool {

namespace fs = std::filesystem;

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string &path, std::string &why)
{
    std::error_code error;
    if (fs::is_directory(path, error)) {
        why = "is a directory";
        return std::nullopt;
    }
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        why = "read error";
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> ReadInput(const std::string &path, std::istream &in, std::string &why)
{
    if (path != kStandardStream) return ReadWholeFile(path, why);
    std::vector<uint8_t> bytes;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (in.bad()) {
        why = "read error";
        return std::nullopt;
    }
    return bytes;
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
