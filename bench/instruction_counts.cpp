// instruction_counts.cpp -- one operation, repeated, with callgrind counting
// only the repetitions: instruction counts do not move with the machine's load.
//     valgrind --tool=callgrind --instr-atstart=no zem_instructions CASE
// CASE: open1 open256 read1 read256 merge0 merge128 merge256 readboth
//       info1 info2 plaininfo1 plaininfo2 enum1 enum2 enum3 memcpyN (N bytes)
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_operations.h"

// Runs one named benchmark case under callgrind so that setup stays out of the counts. The case
// name selects a closure over shared buffers and an open handle; one uncounted call is followed by
// kRepetitions counted ones. The dumped totals therefore cover 100 calls plus the loop and
// std::function dispatch: 1,200,000 instructions means about 12,000 per call.
constexpr int kRepetitions = 100;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zem_instructions CASE\n");
        return 2;
    }
    bench::FixAllocatorThresholds();
    std::string name = argv[1];
    // Opened for every case, even those that never use the handle, so the function table is
    // already initialised before counting begins.
    void *handle = bench::OpenPlain256();
    std::vector<uint8_t> buffer(259 * 256), source(259 * 256, 0x5A);
    std::function<void()> operation;
    // Skips as many characters as the prefix has without comparing them, so the branch must have
    // matched the name first: "merge128" with "merge" gives 128.
    auto shared = [&](const std::string &prefix) { return std::atoi(name.c_str() + prefix.size()); };

    if (name == "open1" || name == "open256") {
        std::string path = bench::PlainFile(shared("open"));
        operation = [path] { bench::OpenAndClose(path); };
    } else if (name == "read1" || name == "read256") {
        std::string path = bench::PlainFile(shared("read"));
        operation = [path] { bench::PlainRead(path); };
    } else if (name.rfind("merge", 0) == 0) {
        // Called for its side effect: the companion must be on disk before the base is opened,
        // since the operation passes only the base's path.
        bench::CompanionFile(shared("merge"));
        std::string path = bench::BaseFile(shared("merge"));
        operation = [path] { bench::OpenAndClose(path); };
    } else if (name == "readboth") {
        std::string base = bench::BaseFile(0), companion = bench::CompanionFile(0);
        operation = [base, companion] { bench::PlainReadBoth(base, companion); };
    } else if (name == "info1" || name == "info2") {
        unsigned level = static_cast<unsigned>(shared("info"));
        buffer.resize(facts::kInfoRecordSizes[level]);
        // The level is copied because it dies with this branch; handle and buffer are main's own
        // and outlive the closure.
        operation = [&, level] { bench::GetInfo(handle, level, buffer); };
    } else if (name == "plaininfo1" || name == "plaininfo2") {
        unsigned level = static_cast<unsigned>(shared("plaininfo"));
        buffer.resize(facts::kInfoRecordSizes[level]);
        operation = [&, level] { bench::PlainInfo(handle, level, buffer); };
    } else if (name == "enum1" || name == "enum2" || name == "enum3") {
        unsigned level = static_cast<unsigned>(shared("enum"));
        // The query is told buffer.size() as its capacity, so this is one level's record size
        // times the file's 256 entries.
        buffer.resize(facts::kEntryRecordSizes[level] * 256);
        operation = [&, level] { bench::EnumEntries(handle, level, buffer); };
    } else if (name.rfind("memcpy", 0) == 0) {
        std::size_t size = static_cast<std::size_t>(shared("memcpy"));
        operation = [&, size] {
            std::memcpy(buffer.data(), source.data(), size);
            // Makes the compiler assume the copied bytes are read, so the memcpy is not dropped.
            asm volatile("" : : "r"(buffer.data()) : "memory");
        };
    } else {
        std::fprintf(stderr, "zem_instructions: unknown case %s\n", name.c_str());
        return 2;
    }

    operation();  // warm: files written, caches filled
    // Discards anything counted during setup, in case instrumentation was already on at start.
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < kRepetitions; i++) {
        operation();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(name.c_str());
    bench::Close(handle);
    return 0;
}
