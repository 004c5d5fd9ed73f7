// bench_operations.cpp -- the native operations and their baselines.
#include "bench_operations.h"

#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include "format_facts.h"

namespace bench {

void FixAllocatorThresholds()
{
    // Far above the largest block here (92 KB images, three at most alive at
    // once), so every block comes from the heap and freeing never returns
    // pages; 16 MiB is within what glibc accepts for the mmap threshold.
    constexpr int kThreshold = 16 << 20;
    if (mallopt(M_TRIM_THRESHOLD, kThreshold) != 1 || mallopt(M_MMAP_THRESHOLD, kThreshold) != 1) {
        std::abort();
    }
}

namespace {

ZEM_FUNCTION_TABLE MakeTable()
{
    ZEM_FUNCTION_TABLE table{};
    table.cbSize = sizeof table;
    if (!ZEM_InitializeA(&table)) {
        std::abort();
    }
    return table;
}

}  // namespace

const ZEM_FUNCTION_TABLE kTable = MakeTable();

namespace {

void *ReadIntoBlock(const std::string &path)
{
    int descriptor = open(path.c_str(), O_RDONLY);
    struct stat info;
    fstat(descriptor, &info);
    void *block = std::malloc(static_cast<std::size_t>(info.st_size));
    if (read(descriptor, block, static_cast<std::size_t>(info.st_size)) != info.st_size) {
        std::abort();
    }
    close(descriptor);
    // Keeps the compiler from dropping the block unread.
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

}  // namespace

void PlainRead(const std::string &path) { std::free(ReadIntoBlock(path)); }

void PlainReadBoth(const std::string &first, const std::string &second)
{
    void *a = ReadIntoBlock(first);
    void *b = ReadIntoBlock(second);
    std::free(b);
    std::free(a);
}

void OpenAndClose(const std::string &path)
{
    HZEMDATA handle;
    if (!kTable.pfnOpen(&handle, path.c_str())) {
        std::abort();
    }
    kTable.pfnClose(handle);
}

void *OpenPlain256()
{
    HZEMDATA handle;
    if (!kTable.pfnOpen(&handle, PlainFile(256).c_str())) {
        std::abort();
    }
    return handle;
}

void Close(void *handle) { kTable.pfnClose(static_cast<HZEMDATA>(handle)); }

std::vector<uint8_t> PlainEntries256()
{
    std::string path = PlainFile(256);
    void *block = ReadIntoBlock(path);
    const uint8_t *entries = static_cast<const uint8_t *>(block) + facts::kHeaderSize;
    std::vector<uint8_t> copy(entries, entries + 256 * facts::kEntrySize);
    std::free(block);
    return copy;
}

}  // namespace bench
