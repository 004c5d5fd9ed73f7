// file_writer.cpp -- writing a whole file.
#include "file_writer.h"

#include <cstdio>
#include <stdexcept>

namespace support {

void WriteFileBytes(const std::string &path, const uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + path);
    }
    std::size_t written = size == 0 ? 0 : std::fwrite(data, 1, size, file);
    bool closed = std::fclose(file) == 0;
    if (written != size || !closed) {
        throw std::runtime_error("short write to " + path);
    }
}

void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    WriteFileBytes(path, bytes.data(), bytes.size());
}

}  // namespace support
