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

// The same for a program that makes files (the seed and fixture generators):
// a file that cannot be written ends the program, status 1, with the reason.
void WriteFileOrExit(const std::string &path, const std::vector<uint8_t> &bytes);

// Makes the file at `path` `size` bytes long without writing the bytes it
// gains, as a hole where the file system keeps holes, so that a test can have
// a file of gigabytes on a nearly full disk. Returns "" or why the system
// refused.
std::string ExtendSparse(const std::string &path, uint64_t size);

}  // namespace support

#endif
