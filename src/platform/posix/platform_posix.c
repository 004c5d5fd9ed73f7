/* platform_posix.c -- stand-ins for the Windows services on POSIX systems.
 *
 * Each function gives the results the library relies on from the Windows service
 * it stands for: files through POSIX calls, the heap through calloc and free, a
 * thread-local last error, the driver directory from ZEM_PRINTER_DRIVER_DIR and
 * the system code page as UTF-8. */
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system_error_codes.h"
#include "fault_injection.h"
#include "platform.h"

const char PLATFORM_DATA_SUBFOLDER[] = "/3/";

static _Thread_local uint32_t threadLastError;

void PlatformSetLastError(uint32_t code)
{
    threadLastError = code;
}

uint32_t PlatformGetLastError(void)
{
    return threadLastError;
}

/* errno values translated to the Windows codes a host would see for the same
 * failure, so the native library reports the same numbers as zem.dll. */
static void SetLastErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        PlatformSetLastError(ERROR_FILE_NOT_FOUND);
        break;
    case EACCES:
    case EPERM:
    case EISDIR:
        PlatformSetLastError(ERROR_ACCESS_DENIED);
        break;
    case ENAMETOOLONG:
        PlatformSetLastError(ERROR_FILENAME_EXCED_RANGE);
        break;
    case ENOMEM:
        PlatformSetLastError(ERROR_NOT_ENOUGH_MEMORY);
        break;
    default:
        PlatformSetLastError(ERROR_READ_FAULT);
        break;
    }
}

/* POSIX has no write probe. The stand-in refuses what can be told without
 * touching memory: a null address, or a range that wraps around the address
 * space. A wild pointer is the native host's error; images are recognised by
 * their live tag and loaded length instead. */
int PlatformIsBadWritePtr(const void *address, size_t byteCount)
{
    uintptr_t first = (uintptr_t)address;
    return address == NULL || first + byteCount < first;
}

/* Existence alone, as stat would judge it with the process's effective ids,
 * without filling in a stat record: the cheaper call, on every open. */
int PlatformPathExists(const char *path)
{
    return faccessat(AT_FDCWD, path, F_OK, AT_EACCESS) == 0;
}

int PlatformGetDriverDirectory(char *buffer)
{
    const char *directory = getenv("ZEM_PRINTER_DRIVER_DIR");
    if (directory == NULL || directory[0] == '\0') {
        PlatformSetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    size_t length = strlen(directory);
    if (length >= PLATFORM_MAX_PATH) {
        PlatformSetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(buffer, directory, length + 1);
    return 1;
}

/* FindFirstFileA on a path without wildcards finds exactly what exists there. */
int PlatformFileExists(const char *path)
{
    return PlatformPathExists(path);
}

struct PlatformFile {
    int descriptor;
};

/* Windows tells a missing file (ERROR_FILE_NOT_FOUND) from a missing folder on
 * the way to it (ERROR_PATH_NOT_FOUND); POSIX says ENOENT for both. */
static void SetLastErrorForMissing(const char *path)
{
    char folder[PLATFORM_MAX_PATH];
    const char *slash = strrchr(path, '/');
    size_t length = slash == NULL ? 0 : (size_t)(slash - path);
    struct stat info;
    if (length == 0 || length >= sizeof folder) {
        PlatformSetLastError(ERROR_FILE_NOT_FOUND);
        return;
    }
    memcpy(folder, path, length);
    folder[length] = '\0';
    PlatformSetLastError(stat(folder, &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                           : ERROR_PATH_NOT_FOUND);
}

PlatformFile *PlatformOpenFileForReading(const char *path)
{
    int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            SetLastErrorForMissing(path);
        } else {
            SetLastErrorFromErrno(errno);
        }
        return NULL;
    }
    /* The descriptor is stored in the handle's own value, so opening a file
     * takes no allocation and the heap is used for images alone. */
    return (PlatformFile *)(intptr_t)(descriptor + 1);
}

static int DescriptorOf(PlatformFile *file)
{
    return (int)((intptr_t)file - 1);
}

uint32_t PlatformGetFileSize(PlatformFile *file)
{
    struct stat info;
    if (fstat(DescriptorOf(file), &info) != 0) {
        SetLastErrorFromErrno(errno);
        return UINT32_MAX;
    }
    /* A directory opens here, unlike with CreateFileA; it is refused now, as
     * an empty file with CreateFileA's ERROR_ACCESS_DENIED, which costs the
     * open no extra system call. */
    if (S_ISDIR(info.st_mode)) {
        PlatformSetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    /* GetFileSize without a high word reports the low 32 bits. */
    return (uint32_t)info.st_size;
}

int PlatformReadFile(PlatformFile *file, void *buffer, uint32_t byteCount,
                     uint32_t *bytesRead)
{
    /* ReadFile on a disk file returns the whole request or stops at the end of
     * the file; read() may return less, so gather until one of the two. */
    if (ReadFailureDue()) {
        *bytesRead = 0;
        PlatformSetLastError(ERROR_READ_FAULT);
        return 0;
    }
    byteCount = LimitedReadSize(byteCount);
    uint32_t total = 0;
    while (total < byteCount) {
        ssize_t got = read(DescriptorOf(file), (char *)buffer + total, byteCount - total);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            *bytesRead = total;
            SetLastErrorFromErrno(errno);
            return 0;
        }
        if (got == 0) {
            break;
        }
        total += (uint32_t)got;
    }
    *bytesRead = total;
    return 1;
}

void PlatformCloseFile(PlatformFile *file)
{
    close(DescriptorOf(file));
}

void *PlatformHeapAlloc(size_t byteCount)
{
    if (HeapFailureDue()) {
        return NULL;
    }
    return calloc(1, byteCount);
}

int PlatformHeapFree(void *block)
{
    free(block);
    return 1;
}
