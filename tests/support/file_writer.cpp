// file_writer.cpp -- writing a whole file.
#include "file_writer.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#include <winioctl.h>
#else
#include <filesystem>
#endif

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

void WriteFileOrExit(const std::string &path, const std::vector<uint8_t> &bytes)
{
    try {
        WriteFileBytes(path, bytes);
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::exit(1);
    }
}

#if defined(_WIN32)
// The C runtime's own ways to grow a file (std::filesystem::resize_file goes
// through mingw-w64's ftruncate64) refuse a size beyond the disk's free space,
// sparse or not; the system's end-of-file call does not, once the file is
// marked sparse (a file system without holes ignores the mark and allocates).
std::string ExtendSparse(const std::string &path, uint64_t size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::system_category().message(static_cast<int>(GetLastError()));
    }
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    std::string why;
    if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
        why = std::system_category().message(static_cast<int>(GetLastError()));
    }
    CloseHandle(file);
    return why;
}
#else
std::string ExtendSparse(const std::string &path, uint64_t size)
{
    std::error_code error;
    std::filesystem::resize_file(path, size, error);
    return error ? error.message() : std::string();
}
#endif

}  // namespace support
