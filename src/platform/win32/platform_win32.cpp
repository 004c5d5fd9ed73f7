// platform_win32.cpp -- the library's platform calls, passed to the real Windows services.
#include <windows.h>
#include <shlwapi.h>
#include <winspool.h>

#include "platform.h"

namespace zem::platform {

const char *DataSubfolder() { return "\\3\\"; }

void SetLastError(uint32_t code) { ::SetLastError(code); }

uint32_t GetLastError() { return ::GetLastError(); }

// The calling thread's information block, which the FS (32-bit) or GS (64-bit)
// segment points at; read directly, as NtCurrentTeb does.
static const NT_TIB *ThreadInformationBlock()
{
    const NT_TIB *tib;
#if defined(_WIN64)
    __asm__("movq %%gs:0x30, %0" : "=r"(tib));
#else
    __asm__("movl %%fs:0x18, %0" : "=r"(tib));
#endif
    return tib;
}

// The committed part of the calling thread's stack, from StackLimit up to
// StackBase, is writable memory: a range inside it (a host's local ZEM_DWORD,
// a buffer on its stack) needs no probe, which saves the system's fault
// handling on the usual output words. Anything else is probed.
bool IsBadWritePtr(const void *address, std::size_t byteCount)
{
    const NT_TIB *tib = ThreadInformationBlock();
    uintptr_t first = reinterpret_cast<uintptr_t>(address);
    uintptr_t limit = reinterpret_cast<uintptr_t>(tib->StackLimit);
    uintptr_t base = reinterpret_cast<uintptr_t>(tib->StackBase);
    if (first >= limit && first < base && byteCount <= base - first) {
        return false;
    }
    return ::IsBadWritePtr(const_cast<void *>(address), byteCount) != 0;
}

// PathFileExistsA asks GetFileAttributesA, whose code stays in the last error
// when the answer is no (2, 3, or 5 and 1921 for a name it cannot examine).
bool PathExists(const char *path) { return PathFileExistsA(path) != FALSE; }

bool GetDriverDirectory(PathBuffer &buffer)
{
    DWORD needed = 0;
    return GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer), sizeof buffer,
                                      &needed) != FALSE;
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

FileFacts QueryOpenFile(FileHandle file)
{
    HANDLE handle = HandleOf(file);
    DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        return {type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR ? FileKind::Failed : FileKind::NotDisk, 0};
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) {
        return {FileKind::Failed, 0};
    }
    return {FileKind::Disk, static_cast<uint64_t>(size.QuadPart)};
}

bool ReadFile(FileHandle file, void *buffer, uint32_t byteCount, uint32_t *bytesRead)
{
    DWORD read = 0;
    BOOL ok = ::ReadFile(HandleOf(file), buffer, byteCount, &read, nullptr);
    *bytesRead = read;
    return ok != FALSE;
}

void CloseFile(FileHandle file) { CloseHandle(HandleOf(file)); }

void *HeapAlloc(std::size_t byteCount) { return ::HeapAlloc(GetProcessHeap(), 0, byteCount); }

void *HeapReAlloc(void *block, std::size_t byteCount) { return ::HeapReAlloc(GetProcessHeap(), 0, block, byteCount); }

bool HeapFree(void *block) { return ::HeapFree(GetProcessHeap(), 0, block) != FALSE; }

// Without WC_NO_BEST_FIT_CHARS the conversion maps look-alikes onto path
// syntax (U+FF3C to '\\', U+2215 to '/') and onto other letters; with it, a
// character the code page lacks becomes the default character, which the
// conversion reports and the open refuses. A UTF-8 system code page takes
// neither the flag nor the report, and refuses invalid UTF-16 instead.
int WideToNarrow(const ZEM_WCHAR *wide, PathBuffer &narrow)
{
    constexpr int kSize = static_cast<int>(sizeof narrow);
    if (GetACP() == CP_UTF8) {
        return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, narrow, kSize, nullptr, nullptr);
    }
    BOOL usedDefault = FALSE;
    int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, narrow, kSize, nullptr, &usedDefault);
    if (written != 0 && usedDefault) {
        ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return written;
}

}  // namespace zem::platform
