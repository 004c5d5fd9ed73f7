/* platform.h -- the library's only door to the operating system.
 *
 * Each function stands for one Windows service and behaves as the library relies
 * on that service behaving. win32/ passes each call to the real service; posix/
 * holds stand-ins built on POSIX calls. Exactly one of the two is built. */
#ifndef ZEM_PLATFORM_H
#define ZEM_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#include "zem.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Longest path, in bytes with its terminator, that any path buffer holds. */
#define PLATFORM_MAX_PATH 260u

/* What stands between the printer-driver directory and a bare file name:
 * "\3\" on Windows, "/3/" elsewhere. */
extern const char PLATFORM_DATA_SUBFOLDER[];

/* The calling thread's last error (SetLastError / GetLastError). */
void PlatformSetLastError(uint32_t code);
uint32_t PlatformGetLastError(void);

/* Nonzero when any of the byteCount bytes at address is not writable memory of
 * the process (IsBadWritePtr). A null address is always bad. */
int PlatformIsBadWritePtr(const void *address, size_t byteCount);

/* Nonzero when a file or directory of this name exists, relative names taken
 * from the current directory (PathFileExistsA). */
int PlatformPathExists(const char *path);

/* Writes the printer-driver directory of the local machine for the current
 * environment as a terminated string into a buffer of PLATFORM_MAX_PATH bytes
 * (GetPrinterDriverDirectoryA, level 1). Zero with the service's own last
 * error on failure. */
int PlatformGetDriverDirectory(char *buffer);

/* Nonzero when a file of exactly this path exists (FindFirstFileA, FindClose). */
int PlatformFileExists(const char *path);

/* A file opened for reading; null when the open failed, with the service's
 * last error set (CreateFileA: GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING). */
typedef struct PlatformFile PlatformFile;
PlatformFile *PlatformOpenFileForReading(const char *path);

/* The file's size in bytes; all bits set on failure (GetFileSize). */
uint32_t PlatformGetFileSize(PlatformFile *file);

/* Reads up to byteCount bytes in one request and stores how many arrived in
 * *bytesRead (ReadFile). Zero with the service's last error on failure. */
int PlatformReadFile(PlatformFile *file, void *buffer, uint32_t byteCount,
                     uint32_t *bytesRead);

void PlatformCloseFile(PlatformFile *file);

/* A zero-filled block of the process heap, or null (HeapAlloc with
 * HEAP_ZERO_MEMORY); its release, whose BOOL result is passed on (HeapFree). */
void *PlatformHeapAlloc(size_t byteCount);
int PlatformHeapFree(void *block);

/* Converts a terminated UTF-16 name to the system code page into a buffer of
 * PLATFORM_MAX_PATH bytes (WideCharToMultiByte, CP_ACP, whole string). Returns
 * the bytes written including the terminator, or 0 with the service's last
 * error: for a null name, or one that does not fit with its terminator. */
int PlatformWideToNarrow(const ZEM_WCHAR *wide, char *narrow);

#ifdef __cplusplus
}
#endif

#endif /* ZEM_PLATFORM_H */
