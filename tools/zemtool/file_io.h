// file_io.h -- whole-file reads and all-or-nothing writes for zemtool.
#ifndef ZEMTOOL_FILE_IO_H
#define ZEMTOOL_FILE_IO_H

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace zemtool {

// The file's bytes, or nullopt with `why` set to the system's reason.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string &path, std::string &why);

// The name that stands for standard input (or output) where a file is expected.
inline constexpr const char *kStandardStream = "-";

// ReadWholeFile, or all of `in` when path is "-".
std::optional<std::vector<uint8_t>> ReadInput(const std::string &path, std::istream &in, std::string &why);

// Whether two paths name one existing file (links and different spellings
// included).
bool SameFile(const std::string &a, const std::string &b);

// Writes the bytes to a new file beside `path`, then renames it over `path`,
// so a reader sees the old file or the whole new one, never a part. False
// with `why` set when anything fails; nothing is left behind then.
bool WriteFileAtomically(const std::string &path, const std::vector<uint8_t> &bytes, std::string &why);

}  // namespace zemtool

#endif
