// file_io.cpp -- reading files whole, only regular ones; replacing files all
// or nothing, and writing devices and pipes through.
#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <new>
#include <random>
#include <system_error>

#include "datafile/format.h"
#include "system_services.h"

namespace zemtool {

namespace fs = std::filesystem;

namespace {

constexpr const char *kEmptyName = "the name is empty; name a file";

// A folder is refused by its name on every system, before anything is opened.
std::FILE *OpenForReading(const std::string &path, std::string &why)
{
    std::error_code error;
    if (fs::is_directory(PathOfName(path), error)) {
        why = "is a directory";
        return nullptr;
    }
    return OpenRegularFile(path, why);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string &path, std::string &why, std::size_t limit)
{
    if (path.empty()) {
        why = kEmptyName;
        return std::nullopt;
    }
    std::FILE *file = OpenForReading(path, why);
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
    if (!WriteTemporaryFile(temporary, bytes, keep, cleanup, why)) {
        if (errno == EACCES && !fs::exists(PathOfName(temporary), error)) {
            why += ": the folder " + (folder.empty() ? std::string(".") : NameOfPath(folder)) + " takes no new files";
            return false;
        }
    } else if (cleanup.Hold()) {
        why = "interrupted";
    } else if (ReplaceByTemporaryFile(temporary, target, why)) {
        cleanup.Disarm();
        return true;
    }
    fs::remove(PathOfName(temporary), error);
    cleanup.Disarm();
    return false;
}

}  // namespace zemtool
