// file_io.h -- whole-file reads and all-or-nothing writes for zemtool.
#ifndef ZEMTOOL_FILE_IO_H
#define ZEMTOOL_FILE_IO_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zemtool {

// The file's bytes, or nullopt with `why` set to the system's reason.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string &path, std::string &why);

// Writes the bytes to a new file beside `path`, then renames it over `path`,
// so a reader sees the old file or the whole new one, never a part. False
// with `why` set when anything fails; nothing is left behind then.
bool WriteFileAtomically(const std::string &path, const std::vector<uint8_t> &bytes, std::string &why);

}  // namespace zemtool

#endif
