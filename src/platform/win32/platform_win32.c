/* platform_win32.c -- the library's platform calls, passed to the real Windows services. */
#include <windows.h>
#include <shlwapi.h>
#include <winspool.h>

#include "platform.h"

/* Forwards the library's platform calls to Win32 and reduces BOOL results to 0 or 1. An open file
   travels as its raw HANDLE cast to a PlatformFile pointer, which is never dereferenced here; the
   caller passes it to the size and read calls and finally to PlatformCloseFile. */
const char PLATFORM_DATA_SUBFOLDER[] = "\\3\\";

void PlatformSetLastError(uint32_t code)
{
    SetLastError(code);
}

uint32_t PlatformGetLastError(void)
{
    return GetLastError();
}

int PlatformIsBadWritePtr(const void *address, size_t byteCount)
{
    return IsBadWritePtr((LPVOID)address, byteCount) != 0;
}

int PlatformPathExists(const char *path)
{
    return PathFileExistsA(path) != FALSE;
}

int PlatformGetDriverDirectory(char *buffer)
{
    DWORD needed = 0;
    /* The buffer must hold PLATFORM_MAX_PATH bytes, because that capacity is what the system is
       told. */
    return GetPrinterDriverDirectoryA(NULL, NULL, 1, (LPBYTE)buffer, PLATFORM_MAX_PATH,
                                      &needed) != FALSE;
}

int PlatformFileExists(const char *path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    FindClose(search);
    return 1;
}

PlatformFile *PlatformOpenFileForReading(const char *path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    /* CreateFileA signals failure with INVALID_HANDLE_VALUE, not null, so it is translated for
       callers that test for NULL. */
    if (file == INVALID_HANDLE_VALUE) {
        return NULL;
    }
    return (PlatformFile *)file;
}

uint32_t PlatformGetFileSize(PlatformFile *file)
{
    return GetFileSize((HANDLE)file, NULL);
}

int PlatformReadFile(PlatformFile *file, void *buffer, uint32_t byteCount,
                     uint32_t *bytesRead)
{
    DWORD read = 0;
    /* At end of file ReadFile succeeds with a count of 0, so success alone does not mean byteCount
       bytes arrived. */
    BOOL ok = ReadFile((HANDLE)file, buffer, byteCount, &read, NULL);
    *bytesRead = read;
    return ok != FALSE;
}

void PlatformCloseFile(PlatformFile *file)
{
    CloseHandle((HANDLE)file);
}

void *PlatformHeapAlloc(size_t byteCount)
{
    return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, byteCount);
}

int PlatformHeapFree(void *block)
{
    return HeapFree(GetProcessHeap(), 0, block) != FALSE;
}

int PlatformWideToNarrow(const ZEM_WCHAR *wide, char *narrow)
{
    /* Length -1 converts the terminator too and counts it: "abc" returns 4, while 0 means failure. */
    return WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, (int)PLATFORM_MAX_PATH, NULL,
                               NULL);
}
