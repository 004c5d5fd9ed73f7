// platform_win32.cpp -- the library's platform calls, passed to the real Windows services.
#include <windows.h>
#include <shlwapi.h>
#include <winspool.h>

#include "platform/platform.h"

namespace zem::platform {

const char *DataSubfolder() { return "\\3\\"; }

void SetLastError(uint32_t code) { ::SetLastError(code); }

uint32_t GetLastError() { return ::GetLastError(); }

// Whether a region VirtualQuery describes may be written without a fault:
// committed, with a writable protection, and no guard page (whose first touch
// raises an exception instead of writing). A region reserved but not
// committed, such as the unused part of a stack, is not writable.
static bool IsWritableRegion(const MEMORY_BASIC_INFORMATION &region)
{
    constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return region.State == MEM_COMMIT && (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0 &&
           (region.Protect & kWritable) != 0;
}

// The probe asks the system for the protection instead of trying a write, as
// the system's IsBadWritePtr does: a tried write disarms a guard page the host
// set (under Wine its exception even escapes IsBadWritePtr and ends the
// process), and on a stack's own guard page it moves or breaks that stack's
// growth. No address is taken on trust: the host may have protected any page
// of its own stack or a fiber's.
//
// A range inside a region the system described as writable during this
// probe's life is answered from that description. Every page of such a region
// had the same writable protection when it was described, and the operation
// between the question and that answer changes no protection: it writes only
// to pages it found writable (a write turns write-copy into read-write, still
// writable) and calls nothing that maps or unmaps memory. Only another thread
// could change a page meanwhile, which it could as well between an answer
// asked afresh and the write that follows it.
bool WriteProbe::AskRegion(WriteProbe &probe, uintptr_t address, uintptr_t *regionLast)
{
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(reinterpret_cast<const void *>(address), &region, sizeof region) == 0 ||
        !IsWritableRegion(region)) {
        return false;
    }
    // The region runs from the page that holds `address` to the last page of
    // the same state and protection. Its last byte, not its end, which is 0
    // for a region that reaches the top of the address space.
    uintptr_t first = reinterpret_cast<uintptr_t>(region.BaseAddress);
    uintptr_t last = first + (region.RegionSize - 1);
    if (first > address || last < address) {
        return false;
    }
    probe.Remember(first, last);
    *regionLast = last;
    return true;
}

bool WriteProbe::IsBadAsked(WriteProbe &probe, const void *address, std::size_t byteCount)
{
    if (address == nullptr) {
        return true;
    }
    if (byteCount == 0) {
        return false;
    }
    uintptr_t first = reinterpret_cast<uintptr_t>(address);
    uintptr_t last = first + (byteCount - 1);
    if (last < first) {
        return true;
    }
    // Region by region: a part inside a remembered region is not asked again.
    for (uintptr_t next = first;;) {
        uintptr_t regionLast;
        if (!probe.KnownLast(next, &regionLast) && !AskRegion(probe, next, &regionLast)) {
            return true;
        }
        if (regionLast >= last) {
            return false;
        }
        next = regionLast + 1;
    }
}

// One question for each range whose first byte no region asked about so far
// holds, lowest range first, so that a region described from a low range's
// page answers for the ranges above it. A range the system refuses is left to
// its check; nothing here is a verdict.
void WriteProbe::LearnAsked(WriteProbe &probe, const Range *ranges, unsigned count)
{
    // The first bytes in ascending order, at most as many as are remembered.
    uintptr_t firsts[kSlots];
    unsigned sorted = 0;
    for (unsigned i = 0; i < count && sorted < kSlots; i++) {
        uintptr_t first = reinterpret_cast<uintptr_t>(ranges[i].address);
        std::size_t byteCount = ranges[i].byteCount;
        if (first == 0 || byteCount == 0 || first + (byteCount - 1) < first) {
            continue;
        }
        unsigned at = sorted++;
        for (; at > 0 && firsts[at - 1] > first; at--) {
            firsts[at] = firsts[at - 1];
        }
        firsts[at] = first;
    }
    for (unsigned i = 0; i < sorted; i++) {
        uintptr_t regionLast;
        if (!probe.KnownLast(firsts[i], &regionLast)) {
            AskRegion(probe, firsts[i], &regionLast);
        }
    }
}

bool IsBadWritePtr(const void *address, std::size_t byteCount) { return WriteProbe().IsBad(address, byteCount); }

bool PathExists(const char *path) { return PathFileExistsA(path) != FALSE; }

bool GetDriverDirectory(PathBuffer &buffer)
{
    DWORD needed = 0;
    return GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer), sizeof buffer, &needed) !=
           FALSE;
}

FileHandle OpenFileForReading(const char *path)
{
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
