// image_blocks.cpp -- how much of the heap the library holds at once: the
// whole-image blocks a merge keeps alive at its peak, and the allocations a
// query makes. This program defines malloc, calloc, realloc and free itself,
// passing each call on to glibc's own functions and counting it; the library's
// heap stand-in is linked in statically and calls them like any other code.
//     zem_image_blocks
// Exit status 1 when a count misses its target.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_operations.h"

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void __libc_free(void *block);
}

namespace {

// Counting is off except around the operation measured. Large blocks are those
// of at least `largeSize` bytes: whole images, when it is the smallest file's
// size. Fixed storage, since an allocator cannot allocate.
struct Census {
    bool counting = false;
    std::size_t largeSize = 0;
    int allocations = 0;
    int liveLarge = 0, peakLarge = 0;
    void *large[64] = {};
};
Census census;

void Allocated(void *block, std::size_t size)
{
    if (!census.counting || block == nullptr) {
        return;
    }
    census.allocations++;
    if (size < census.largeSize) {
        return;
    }
    for (void *&slot : census.large) {
        if (slot == nullptr) {
            slot = block;
            census.liveLarge++;
            if (census.liveLarge > census.peakLarge) {
                census.peakLarge = census.liveLarge;
            }
            return;
        }
    }
    std::abort();
}

void Freed(void *block)
{
    if (block == nullptr) {
        return;
    }
    for (void *&slot : census.large) {
        if (slot == block) {
            slot = nullptr;
            census.liveLarge--;
            return;
        }
    }
}

}  // namespace

extern "C" {

void *malloc(std::size_t size)
{
    void *block = __libc_malloc(size);
    Allocated(block, size);
    return block;
}

void *calloc(std::size_t count, std::size_t size)
{
    void *block = __libc_calloc(count, size);
    Allocated(block, count * size);
    return block;
}

void *realloc(void *block, std::size_t size)
{
    Freed(block);
    void *moved = __libc_realloc(block, size);
    Allocated(moved, size);
    return moved;
}

void free(void *block)
{
    Freed(block);
    __libc_free(block);
}

}  // extern "C"

namespace {

template <typename Operation> Census Count(std::size_t largeSize, Operation operation)
{
    census = Census{};
    census.largeSize = largeSize;
    census.counting = true;
    operation();
    census.counting = false;
    return census;
}

std::size_t SizeOf(const std::string &path) { return static_cast<std::size_t>(std::filesystem::file_size(path)); }

}  // namespace

int main()
{
    bench::FixAllocatorThresholds();
    int missed = 0;
    std::printf("%-34s %18s %12s %7s\n", "case", "image blocks alive", "allocations", "target");
    auto report = [&](const std::string &name, const Census &counted, int peakTarget) {
        bool met = counted.peakLarge <= peakTarget;
        missed += !met;
        std::printf("%-34s %18d %12d %7s %s\n", name.c_str(), counted.peakLarge, counted.allocations,
                    ("<= " + std::to_string(peakTarget)).c_str(), met ? "ok" : "MISSED");
    };

    std::string plain = bench::PlainFile(256);
    report("open + close, 256 entries", Count(SizeOf(plain), [&] { bench::OpenAndClose(plain); }), 1);
    for (int shared : {0, 128, 256}) {
        std::string base = bench::BaseFile(shared), companion = bench::CompanionFile(shared);
        std::size_t smaller = std::min(SizeOf(base), SizeOf(companion));
        report("merge 256 + 256, " + std::to_string(shared) + " keys shared",
               Count(smaller, [&] { bench::OpenAndClose(base); }), 2);
    }
    std::string base = bench::BuiltMergeBaseFile(), companion = bench::BuiltMergeCompanionFile();
    std::size_t smaller = std::min(SizeOf(base), SizeOf(companion));
    report("merge 128 + 128 into 256 entries", Count(smaller, [&] { bench::OpenAndClose(base); }), 2);

    void *handle = bench::OpenPlain256();
    std::vector<uint8_t> buffer(facts::kEntryRecordSizes[3] * 256);
    Census queries = Count(0, [&] {
        for (unsigned level = 1; level <= 2; level++) {
            bench::GetInfo(handle, level, buffer);
        }
        for (unsigned level = 1; level <= 3; level++) {
            bench::EnumEntries(handle, level, buffer);
        }
    });
    bool clean = queries.allocations == 0;
    missed += !clean;
    std::printf("%-34s %18s %12d %7s %s\n", "every query level once", "-", queries.allocations, "0",
                clean ? "ok" : "MISSED");
    bench::Close(handle);
    return missed == 0 ? 0 : 1;
}
