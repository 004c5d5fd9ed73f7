// bench_operations.h -- the native operations measured on the benchmark files,
// and their baselines, shared by the timing and the counting programs.
#ifndef ZEM_BENCH_OPERATIONS_H
#define ZEM_BENCH_OPERATIONS_H

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_files.h"
#include "plain_queries.h"
#include "zem.h"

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

// The library's table, filled once before main, as a host fills its table
// once: a function-local static would add its guard's test to every
// operation measured.
extern const ZEM_FUNCTION_TABLE kTable;

// The queries are defined here, inline, so that the loop measuring one holds
// the call itself, as the loop measuring memcpy holds the copy.
// One query into a buffer of exactly the required size, which the caller owns.
inline void GetInfo(void *handle, unsigned level, std::vector<uint8_t> &buffer)
{
    ZEM_DWORD needed;
    if (!kTable.pfnGetInfo(static_cast<HZEMDATA>(handle), level, buffer.data(), ZEM_DWORD(buffer.size()), &needed)) {
        std::abort();
    }
}

// The same information query written plainly from the format (plain_queries.c).
inline void PlainInfo(void *handle, unsigned level, std::vector<uint8_t> &buffer)
{
    ZEM_DWORD needed;
    if (!PlainGetDataSetInfo(static_cast<HZEMDATA>(handle), level, buffer.data(), ZEM_DWORD(buffer.size()), &needed)) {
        std::abort();
    }
}

inline void EnumEntries(void *handle, unsigned level, std::vector<uint8_t> &buffer)
{
    ZEM_DWORD needed, count;
    if (!kTable.pfnEnumEntries(static_cast<HZEMDATA>(handle), level, buffer.data(), ZEM_DWORD(buffer.size()), &needed,
                               &count)) {
        std::abort();
    }
}

void *OpenPlain256();
void Close(void *handle);
// The 256 entries of the same file, as its bytes hold them.
std::vector<uint8_t> PlainEntries256();

}  // namespace bench

#endif
