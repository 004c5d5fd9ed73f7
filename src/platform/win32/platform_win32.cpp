// platform_win32.cpp -- the library's platform calls, passed to the real Windows services.
#include <windows.h>
#include <shlwapi.h>
#include <winspool.h>

#include "platform.h"

namespace zem::platform {

const char *DataSubfolder() { return "\\3\\"; }

void SetLastError(uint32_t code) { ::SetLastError(code); }

uint32_t GetLastError() { return ::GetLastError(); }

bool IsBadWritePtr(const void *address, std::size_t byteCount)
{
    return ::IsBadWritePtr(const_cast<void *>(address), byteCount) != 0;
}

bool PathExists(const char *path) { return PathFileExistsA(path) != FALSE; }

bool GetDriverDirectory(PathBuffer &buffer)
{
    DWORD needed = 0;
    return GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer), sizeof buffer,
                                      &needed) != FALSE;
}

bool FileExists(const char *path)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(search);
    return true;
}

FileHandle OpenFileForReading(const char *path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) {
        return FileHandle::kNone;
    }
    return static_cast<FileHandle>(reinterpret_cast<uintptr_t>(file));
}

static HANDLE HandleOf(FileHandle file) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(file)); }

uint32_t GetFileSize(FileHandle file) { return ::GetFileSize(HandleOf(file), nullptr); }

bool ReadFile(FileHandle file, void *buffer, uint32_t byteCount, uint32_t *bytesRead)
{
    DWORD read = 0;
    BOOL ok = ::ReadFile(HandleOf(file), buffer, byteCount, &read, nullptr);
    *bytesRead = read;
    return ok != FALSE;
}

void CloseFile(FileHandle file) { CloseHandle(HandleOf(file)); }

void *HeapAllocZeroed(std::size_t byteCount) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, byteCount); }

bool HeapFree(void *block) { return ::HeapFree(GetProcessHeap(), 0, block) != FALSE; }

int WideToNarrow(const ZEM_WCHAR *wide, PathBuffer &narrow)
{
    return WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, static_cast<int>(sizeof narrow), nullptr, nullptr);
}

}  // namespace zem::platform
