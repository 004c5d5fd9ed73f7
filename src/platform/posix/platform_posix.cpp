// platform_posix.cpp -- stand-ins for the Windows services on POSIX systems.
//
// Each function gives the results the library relies on from the Windows service
// it stands for: files through POSIX calls, the heap through malloc, realloc and
// free, a thread-local last error, the driver directory from
// ZEM_PRINTER_DRIVER_DIR and the system code page as UTF-8.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/status.h"
#include "platform/platform.h"
#include "platform/posix/fault_injection.h"

namespace zem::platform {
namespace {

thread_local uint32_t threadLastError = 0;

void SetLastErrorCode(ErrorCode code) { SetLastError(static_cast<uint32_t>(code)); }

// errno values translated to the Windows codes a host would see for the same
// failure, so the native library reports the same numbers as zem.dll.
void SetLastErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: SetLastErrorCode(ErrorCode::FileNotFound); break;
    case EACCES:
    case EPERM:
    case EISDIR: SetLastErrorCode(ErrorCode::AccessDenied); break;
    case ENAMETOOLONG: SetLastErrorCode(ErrorCode::FileNameTooLong); break;
    // A loop of symbolic links: Windows cannot resolve a name whose reparse
    // points never end either.
    case ELOOP: SetLastErrorCode(ErrorCode::CantResolveFilename); break;
    case ENOMEM: SetLastErrorCode(ErrorCode::NotEnoughMemory); break;
    default: SetLastErrorCode(ErrorCode::ReadFault); break;
    }
}

// Windows tells a missing file (ERROR_FILE_NOT_FOUND) from a missing folder on
// the way to it (ERROR_PATH_NOT_FOUND); POSIX says ENOENT for both.
void SetLastErrorForMissing(const char *path)
{
    PathBuffer folder;
    const char *slash = std::strrchr(path, '/');
    std::size_t length = slash == nullptr ? 0 : static_cast<std::size_t>(slash - path);
    struct stat info;
    if (length == 0 || length >= sizeof folder) {
        SetLastErrorCode(ErrorCode::FileNotFound);
        return;
    }
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    SetLastErrorCode(stat(folder, &info) == 0 && S_ISDIR(info.st_mode) ? ErrorCode::FileNotFound
                                                                       : ErrorCode::PathNotFound);
}

// The descriptor is kept in the handle's own value, so opening a file takes no
// allocation and the heap is used for images alone.
int DescriptorOf(FileHandle file) { return static_cast<int>(static_cast<uintptr_t>(file) - 1); }

}  // namespace

const char *DataSubfolder() { return "/3/"; }

void SetLastError(uint32_t code) { threadLastError = code; }

uint32_t GetLastError() { return threadLastError; }

bool IsBadWritePtr(const void *address, std::size_t byteCount) { return WriteProbe().IsBad(address, byteCount); }

// Existence alone, as stat would judge it with the process's effective ids,
// without filling in a stat record. Like the attribute query behind
// PathFileExistsA, a false answer leaves why in the last error: no such file
// or folder, or what kept the test from looking (a folder that may not be
// searched, a loop of symbolic links).
bool PathExists(const char *path)
{
    if (faccessat(AT_FDCWD, path, F_OK, AT_EACCESS) == 0) {
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        SetLastErrorForMissing(path);
    } else {
        SetLastErrorFromErrno(errno);
    }
    return false;
}

bool GetDriverDirectory(PathBuffer &buffer)
{
    const char *directory = std::getenv("ZEM_PRINTER_DRIVER_DIR");
    if (directory == nullptr || directory[0] == '\0') {
        SetLastErrorCode(ErrorCode::EnvironmentVariableNotFound);
        return false;
    }
    std::size_t length = std::strlen(directory);
    if (length >= sizeof buffer) {
        SetLastErrorCode(ErrorCode::InsufficientBuffer);
        return false;
    }
    std::memcpy(buffer, directory, length + 1);
    return true;
}

FileHandle OpenFileForReading(const char *path)
{
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. Reads of a
    // regular file ignore it.
    int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            SetLastErrorForMissing(path);
        } else {
            SetLastErrorFromErrno(errno);
        }
        return FileHandle::kNone;
    }
    return static_cast<FileHandle>(static_cast<uintptr_t>(descriptor) + 1);
}

FileFacts QueryOpenFile(FileHandle file)
{
    struct stat info;
    if (fstat(DescriptorOf(file), &info) != 0) {
        SetLastErrorFromErrno(errno);
        return {FileKind::Failed, 0};
    }
    // A directory opens here, unlike with CreateFileA; it is refused now with
    // CreateFileA's ERROR_ACCESS_DENIED, which costs the open no extra system
    // call.
    if (S_ISDIR(info.st_mode)) {
        SetLastErrorCode(ErrorCode::AccessDenied);
        return {FileKind::Failed, 0};
    }
    if (!S_ISREG(info.st_mode)) {
        return {FileKind::NotDisk, 0};
    }
    return {FileKind::Disk, static_cast<uint64_t>(info.st_size)};
}

bool ReadFile(FileHandle file, void *buffer, uint32_t byteCount, uint32_t *bytesRead)
{
    // ReadFile on a disk file returns the whole request or stops at the end of
    // the file; read() may return less, so gather until one of the two.
    fault_injection::BeginRead();
    uint32_t total = 0;
    while (total < byteCount) {
        ssize_t got = fault_injection::Read(DescriptorOf(file), static_cast<char *>(buffer) + total, byteCount - total);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            *bytesRead = total;
            SetLastErrorFromErrno(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<uint32_t>(got);
    }
    *bytesRead = total;
    return true;
}

void CloseFile(FileHandle file) { close(DescriptorOf(file)); }

void *HeapAlloc(std::size_t byteCount)
{
    if (fault_injection::HeapFailureDue(byteCount)) {
        return nullptr;
    }
    return std::malloc(byteCount);
}

void *HeapReAlloc(void *block, std::size_t byteCount)
{
    if (fault_injection::HeapFailureDue(byteCount)) {
        return nullptr;
    }
    return std::realloc(block, byteCount);
}

bool HeapFree(void *block)
{
    std::free(block);
    return true;
}

}  // namespace zem::platform
