// platform_web.cpp -- the services of platform.h in the browser, where the core
// runs as WebAssembly inside a page.
//
// Files are the bytes the page was given (file_store.h); there is no driver
// folder and no probe to ask. A page runs the core on one thread, so the last
// error is one word. Heap blocks come from malloc.
#include <cstdlib>
#include <cstring>

#include "common/status.h"
#include "platform/platform.h"
#include "platform/web/file_store.h"

namespace zem::platform {
namespace {

// A plain word with a constant initial value: nothing runs at load time.
uint32_t lastError = 0;

// The name is kept whole, however long: a name longer than the library takes
// must reach it, so that the open refuses it as it refuses such a path anywhere.
struct StoredBytes {
    char *name;
    uint8_t *bytes;
    std::size_t size;
};
StoredBytes stored[web::kMaxStoredFiles];
unsigned storedCount = 0;

// An open file: which stored file, and how far it has been read. The handle is
// the slot's number plus one, so that kNone is never a handle.
struct OpenFile {
    bool inUse;
    unsigned file;
    std::size_t position;
};
OpenFile openFiles[web::kMaxOpenFiles];

int FindStored(const char *name)
{
    for (unsigned i = 0; i < storedCount; i++) {
        if (std::strcmp(stored[i].name, name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

OpenFile *OpenFileOf(FileHandle file)
{
    uintptr_t slot = static_cast<uintptr_t>(file) - 1;
    return slot < web::kMaxOpenFiles && openFiles[slot].inUse ? &openFiles[slot] : nullptr;
}

void SetLastErrorCode(ErrorCode code) { SetLastError(static_cast<uint32_t>(code)); }

}  // namespace

namespace web {

bool StoreFile(const char *name, const uint8_t *bytes, std::size_t byteCount)
{
    int existing = FindStored(name);
    if (existing < 0 && storedCount == kMaxStoredFiles) {
        return false;
    }
    uint8_t *copy = static_cast<uint8_t *>(std::malloc(byteCount == 0 ? 1 : byteCount));
    if (copy == nullptr) {
        return false;
    }
    if (byteCount != 0) {
        std::memcpy(copy, bytes, byteCount);
    }
    if (existing >= 0) {
        std::free(stored[existing].bytes);
        stored[existing].bytes = copy;
        stored[existing].size = byteCount;
        return true;
    }
    std::size_t nameSize = std::strlen(name) + 1;
    char *nameCopy = static_cast<char *>(std::malloc(nameSize));
    if (nameCopy == nullptr) {
        std::free(copy);
        return false;
    }
    std::memcpy(nameCopy, name, nameSize);
    stored[storedCount++] = StoredBytes{nameCopy, copy, byteCount};
    return true;
}

const uint8_t *StoredFile(const char *name, std::size_t *byteCount)
{
    int found = FindStored(name);
    if (found < 0) {
        return nullptr;
    }
    *byteCount = stored[found].size;
    return stored[found].bytes;
}

void ForgetFiles()
{
    for (unsigned i = 0; i < storedCount; i++) {
        std::free(stored[i].name);
        std::free(stored[i].bytes);
        stored[i] = StoredBytes{};
    }
    storedCount = 0;
}

}  // namespace web

// A bare name goes to the driver folder; the page has none, so its names must
// be the stored files' own.
const char *DataSubfolder() { return "/3/"; }

void SetLastError(uint32_t code) { lastError = code; }

uint32_t GetLastError() { return lastError; }

bool IsBadWritePtr(const void *address, std::size_t byteCount) { return WriteProbe().IsBad(address, byteCount); }

bool PathExists(const char *path)
{
    if (FindStored(path) >= 0) {
        return true;
    }
    SetLastErrorCode(ErrorCode::FileNotFound);
    return false;
}

// The browser has no printer drivers: asking for their folder fails as the
// spooler does on a machine without one.
bool GetDriverDirectory(PathBuffer &)
{
    SetLastErrorCode(ErrorCode::PathNotFound);
    return false;
}

FileHandle OpenFileForReading(const char *path)
{
    int found = FindStored(path);
    if (found < 0) {
        SetLastErrorCode(ErrorCode::FileNotFound);
        return FileHandle::kNone;
    }
    for (unsigned slot = 0; slot < web::kMaxOpenFiles; slot++) {
        if (!openFiles[slot].inUse) {
            openFiles[slot] = {true, static_cast<unsigned>(found), 0};
            return static_cast<FileHandle>(slot + 1);
        }
    }
    SetLastErrorCode(ErrorCode::NotEnoughMemory);
    return FileHandle::kNone;
}

FileFacts QueryOpenFile(FileHandle file)
{
    OpenFile *open = OpenFileOf(file);
    if (open == nullptr) {
        SetLastErrorCode(ErrorCode::InvalidHandle);
        return {FileKind::Failed, 0};
    }
    return {FileKind::Disk, stored[open->file].size};
}

bool ReadFile(FileHandle file, void *buffer, uint32_t byteCount, uint32_t *bytesRead)
{
    OpenFile *open = OpenFileOf(file);
    if (open == nullptr) {
        *bytesRead = 0;
        SetLastErrorCode(ErrorCode::InvalidHandle);
        return false;
    }
    std::size_t left = stored[open->file].size - open->position;
    std::size_t count = byteCount < left ? byteCount : left;
    std::memcpy(buffer, stored[open->file].bytes + open->position, count);
    open->position += count;
    *bytesRead = static_cast<uint32_t>(count);
    return true;
}

void CloseFile(FileHandle file)
{
    OpenFile *open = OpenFileOf(file);
    if (open != nullptr) {
        open->inUse = false;
    }
}

void *HeapAlloc(std::size_t byteCount) { return std::malloc(byteCount); }

void *HeapReAlloc(void *block, std::size_t byteCount) { return std::realloc(block, byteCount); }

bool HeapFree(void *block)
{
    std::free(block);
    return true;
}

}  // namespace zem::platform
