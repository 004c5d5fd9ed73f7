// file_writer.h -- writing a whole file, for every test, fuzz target and benchmark.
#ifndef ZEM_SUPPORT_FILE_WRITER_H
#define ZEM_SUPPORT_FILE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace support {

// Writes the bytes as the whole file at `path`; throws std::runtime_error when
// the file cannot be written in full.
void WriteFileBytes(const std::string &path, const uint8_t *data, std::size_t size);
void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes);

}  // namespace support

#endif
