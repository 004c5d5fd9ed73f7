// bench_operations.h -- the files every benchmark reads, written once per run into a
// private folder: plain files of 1 and 256 entries, and 256 + 256 base and
// companion pairs sharing no keys, half of them, or all of them; and the
// operations measured on them, shared by the timing and the counting programs.
#ifndef ZEM_BENCH_FILES_H
#define ZEM_BENCH_FILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

std::string PlainFile(int entries);            // 1 or 256
std::string BaseFile(int sharedKeys);          // 0, 128 or 256: the base of a pair
std::string CompanionFile(int sharedKeys);     // its companion

// The operations measured, and their baselines.
void PlainRead(const std::string &path);   // open, size, read into a heap block, close, free
// Both files read into blocks that are alive at the same time, as a merge
// needs both contents at once, then both released.
void PlainReadBoth(const std::string &first, const std::string &second);
void OpenAndClose(const std::string &path); // through the library's table
// One query into a buffer of exactly the required size, which the caller owns.
void GetInfo(void *handle, unsigned level, std::vector<uint8_t> &buffer);
void EnumEntries(void *handle, unsigned level, std::vector<uint8_t> &buffer);
void *OpenPlain256();
void Close(void *handle);

constexpr unsigned kInfoSizes[] = {0, 118, 70};
constexpr unsigned kEntrySizes[] = {0, 252, 154, 259};

}  // namespace bench

#endif
