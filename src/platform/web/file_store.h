// file_store.h -- the files the browser's platform knows: bytes the page was
// given (chosen or dropped by the user), each under its name. The file
// services of platform.h find files here and nowhere else; there is no file
// system, no driver folder, and nothing is ever written.
#ifndef ZEM_FILE_STORE_H
#define ZEM_FILE_STORE_H

#include <cstddef>
#include <cstdint>

namespace zem::platform::web {

// Most files the store holds at once, and files open at once (the core holds
// one at a time, reading each file whole and closing it before the next; the
// rest are room to spare).
inline constexpr unsigned kMaxStoredFiles = 64;
inline constexpr unsigned kMaxOpenFiles = 8;

// Keeps a copy of the bytes under `name` (terminated, of any length: the open
// refuses one too long for a path as it does elsewhere), in place of any file
// of that name. False, with nothing kept, when the store is full or there is
// no memory.
bool StoreFile(const char *name, const uint8_t *bytes, std::size_t byteCount);

// The bytes stored under `name`, or null.
const uint8_t *StoredFile(const char *name, std::size_t *byteCount);

// Forgets every file. No file may be open.
void ForgetFiles();

}  // namespace zem::platform::web

#endif
