// file_io.h -- whole-file reads of regular files and all-or-nothing writes for
// zemtool.
#ifndef ZEMTOOL_FILE_IO_H
#define ZEMTOOL_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace zemtool {

// The file's bytes, at most `limit` of them, or nullopt with `why` set to the
// reason. Only a regular file is read: a directory, a FIFO or a device is
// refused before any read, so none can keep the tool waiting.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string &path, std::string &why,
                                                  std::size_t limit = SIZE_MAX);

// The name that stands for standard input (or output) where a file is expected.
inline constexpr const char *kStandardStream = "-";

// ReadWholeFile, or all of `in` (at most `limit` bytes) when path is "-".
std::optional<std::vector<uint8_t>> ReadInput(const std::string &path, std::istream &in, std::string &why,
                                              std::size_t limit = SIZE_MAX);

// What the library reads of a file: its first 92,566 bytes, the most any data
// file holds; `longer` says the file goes on past them.
struct DataFileBytes {
    std::vector<uint8_t> bytes;
    bool longer = false;
};
inline constexpr const char *kLongerNote =
    "the file is longer than any data file; only its first 92,566 bytes are read, as the library reads them";
std::optional<DataFileBytes> ReadDataFileInput(const std::string &path, std::istream &in, std::string &why);

// Whether two paths name one existing file (links and different spellings
// included).
bool SameFile(const std::string &a, const std::string &b);

// Writes the bytes to a new file beside `path`, flushes it to the disk, then
// renames it over `path`, so a reader (and a crash) sees the old file or the
// whole new one, never a part. A symbolic link is written through: the file it
// names is replaced. A replaced file keeps its permission bits. False with
// `why` set when anything fails; nothing is left behind then.
bool WriteFileAtomically(const std::string &path, const std::vector<uint8_t> &bytes, std::string &why);

}  // namespace zemtool

#endif
