// bench_operations.h -- the native operations measured on the benchmark files,
// and their baselines, shared by the timing and the counting programs.
#ifndef ZEM_BENCH_OPERATIONS_H
#define ZEM_BENCH_OPERATIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench_files.h"

namespace bench {

// Fixes glibc's trim and mmap thresholds for the whole process, so that heap
// blocks of an image's size come from the heap and stay there for the library
// and the baselines alike: without it glibc raises the thresholds as blocks are
// freed, and whichever operation runs first pays for growing and trimming the
// heap. Call first thing in main.
void FixAllocatorThresholds();

// The operations measured, and their baselines.
void PlainRead(const std::string &path);  // open, size, read into a heap block, close, free
// Both files read into blocks that are alive at the same time, as a merge
// needs both contents at once, then both released.
void PlainReadBoth(const std::string &first, const std::string &second);
void OpenAndClose(const std::string &path);  // through the library's table
// One query into a buffer of exactly the required size, which the caller owns.
void GetInfo(void *handle, unsigned level, std::vector<uint8_t> &buffer);
// The same information query written plainly from the format (plain_queries.c).
void PlainInfo(void *handle, unsigned level, std::vector<uint8_t> &buffer);
void EnumEntries(void *handle, unsigned level, std::vector<uint8_t> &buffer);
void *OpenPlain256();
void Close(void *handle);

}  // namespace bench

#endif
