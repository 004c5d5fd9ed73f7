// platform.h -- the library's only door to the operating system.
//
// Each function stands for one Windows service and behaves as the library relies
// on that service behaving. win32/ passes each call to the real service; posix/
// holds stand-ins built on POSIX calls, and web/ stand-ins for a page, whose
// files are the bytes it was given (web/file_store.h). Each build of the core
// links exactly one of them. A function that fails leaves its code in the
// thread's last error, as the service it stands for does.
#ifndef ZEM_PLATFORM_H
#define ZEM_PLATFORM_H

#include <cstddef>
#include <cstdint>

#include "platform_traits.h"
#include "zem.h"

namespace zem::platform {

// Longest path, in bytes with its terminator, that any path buffer holds.
inline constexpr std::size_t kMaxPath = 260;
using PathBuffer = char[kMaxPath];

// What stands between the printer-driver directory and a bare file name:
// "\3\" on Windows, "/3/" elsewhere.
const char *DataSubfolder();

// The calling thread's last error (SetLastError / GetLastError).
void SetLastError(uint32_t code);
uint32_t GetLastError();

// IsBadWritePtr's question for the ranges of one operation: whether any of
// the byteCount bytes at address is not writable memory of the process. A
// null address is always bad, and so is a range that wraps around the
// address space; no bytes at any other address are never bad.
//
// Where the system can tell (on Windows: the protection of the pages,
// VirtualQuery, without touching them), anything else is asked of it, and
// the probe remembers the last three regions the system described as
// writable, each in full: a range, or the part of one, that lies inside one
// is answered without asking again, as the output words, a stack buffer and
// the handle's image usually share one or two regions. A probe lives for one
// call, on its stack, and is dropped before anything changes the address
// space (a heap call): what it remembers is as old as the call, and between
// any probe's answer and the write another thread may change a page's
// protection anyway.
//
// The system describes a region from the page asked about upward, so a range
// asked about first answers for the ranges above it in its region, and not
// for those below. An operation that checks several ranges in a fixed order
// tells the probe of them first (AskLowestFirst): it asks, lowest range
// first, about each one's first page that it does not know yet, and only
// remembers; the checks give the verdicts, in their order, as before.
//
// Where it cannot (the POSIX and page stand-ins), everything else is taken as writable,
// and the probe is compiled away: a wild pointer is the native host's error
// there, and images are recognised by their live tag and loaded length.
class WriteProbe {
public:
    struct Range {
        const void *address;
        std::size_t byteCount;
    };

    // The ranges the operation will check next; null, empty and wrapping ones
    // are left to the checks, and so are any past the first three that are
    // not, as the probe remembers three regions. The checks then find each
    // range known from its first byte on: when all are writable and each lies
    // in one region, the operation asks once for each region they start in,
    // never more often than the checks alone would. A range that is not
    // writable is asked about again by its check, since only writable
    // regions are remembered.
    void AskLowestFirst(const Range *ranges, unsigned count)
    {
        if constexpr (kSystemDescribesMemory) {
            LearnAsked(*this, ranges, count);
        }
    }

    bool IsBad(const void *address, std::size_t byteCount)
    {
        if constexpr (kSystemDescribesMemory) {
            return IsBadAsked(*this, address, byteCount);
        } else {
            uintptr_t first = reinterpret_cast<uintptr_t>(address);
            return address == nullptr || (byteCount != 0 && first + (byteCount - 1) < first);
        }
    }

private:
    static constexpr unsigned kSlots = 3;
    // Inclusive bounds.
    struct Region {
        uintptr_t first;
        uintptr_t last;
    };

    // The questions put to the system, by the platform's part. Static, with
    // the probe passed: a member function is thiscall on 32-bit Windows,
    // whose callers take more code in a DLL that keeps within 32 KiB.
    static bool IsBadAsked(WriteProbe &probe, const void *address, std::size_t byteCount);
    static void LearnAsked(WriteProbe &probe, const Range *ranges, unsigned count);
    // Asks about the region that holds `address` and remembers it when it is
    // writable; its last byte goes to *regionLast.
    static bool AskRegion(WriteProbe &probe, uintptr_t address, uintptr_t *regionLast);

    // The last byte of a remembered region that holds `address`.
    bool KnownLast(uintptr_t address, uintptr_t *regionLast) const
    {
        for (unsigned i = 0; i < remembered_ && i < kSlots; i++) {
            if (address >= known_[i].first && address <= known_[i].last) {
                *regionLast = known_[i].last;
                return true;
            }
        }
        return false;
    }

    // The newest region takes the place of the oldest.
    void Remember(uintptr_t first, uintptr_t last)
    {
        known_[remembered_ % kSlots] = {first, last};
        remembered_++;
    }

    // Only the first `remembered_` (at most kSlots) hold a region; the count
    // alone is set when a probe starts. A platform whose system cannot say
    // remembers nothing.
    Region known_[kSlots];
    unsigned remembered_ = 0;
};

// One range asked about alone, as WriteProbe().IsBad(address, byteCount).
bool IsBadWritePtr(const void *address, std::size_t byteCount);

// Whether a file or directory of this name exists, relative names taken from
// the current directory (PathFileExistsA). When it does not, the last error
// holds the code of the attribute query behind the test: no such file (2) or
// folder (3), or what kept it from examining the name.
bool PathExists(const char *path);

// The printer-driver directory of the local machine for the current
// environment, as a terminated string (GetPrinterDriverDirectoryA, level 1).
bool GetDriverDirectory(PathBuffer &buffer);

// A file opened for reading (CreateFileA: GENERIC_READ, FILE_SHARE_READ,
// OPEN_EXISTING); kNone when the open failed. The open itself never waits,
// also for a FIFO with no writer.
enum class FileHandle : uintptr_t { kNone = 0 };
FileHandle OpenFileForReading(const char *path);

// What an open file is, and its full size when it is a disk file
// (GetFileType, GetFileSizeEx). Failed leaves the service's code in the last
// error; a pipe, a FIFO or a device is NotDisk.
enum class FileKind { Disk, NotDisk, Failed };
struct FileFacts {
    FileKind kind;
    uint64_t size;
};
FileFacts QueryOpenFile(FileHandle file);

// Reads up to byteCount bytes in one request and stores how many arrived in
// *bytesRead (ReadFile).
bool ReadFile(FileHandle file, void *buffer, uint32_t byteCount, uint32_t *bytesRead);

void CloseFile(FileHandle file);

// Closes the file it holds when it goes out of scope or takes another.
class ScopedFile {
public:
    ScopedFile() = default;
    explicit ScopedFile(FileHandle file) : file_(file) {}
    ~ScopedFile() { Reset(FileHandle::kNone); }
    ScopedFile(const ScopedFile &) = delete;
    ScopedFile &operator=(const ScopedFile &) = delete;

    void Reset(FileHandle file)
    {
        if (file_ != FileHandle::kNone) {
            CloseFile(file_);
        }
        file_ = file;
    }
    FileHandle get() const { return file_; }
    bool isOpen() const { return file_ != FileHandle::kNone; }

private:
    FileHandle file_ = FileHandle::kNone;
};

// A block of the process heap, its bytes not cleared, or null (HeapAlloc); the
// same block grown or shrunk, or null with the block left as it was
// (HeapReAlloc); its release, whose BOOL result is passed on (HeapFree).
void *HeapAlloc(std::size_t byteCount);
void *HeapReAlloc(void *block, std::size_t byteCount);
bool HeapFree(void *block);

// Converts a terminated UTF-16 name to the system code page exactly
// (WideCharToMultiByte, CP_ACP, whole string, no best-fit mapping). The bytes
// written including the terminator, or 0: for a null name, one that does not
// fit with its terminator, or one holding a character that has no exact
// equivalent in the code page or is no valid UTF-16
// (ERROR_NO_UNICODE_TRANSLATION).
int WideToNarrow(const ZEM_WCHAR *wide, PathBuffer &narrow);

}  // namespace zem::platform

#endif
