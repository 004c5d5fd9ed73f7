// zem_bench.cpp -- each operation of the library beside the least work its job
// needs, in the same binary and run: the plain read of the same files with
// system calls, and a memcpy of the same number of output bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_operations.h"
#include "gather_floor.h"
#include "format_facts.h"

namespace {

void BM_Open(benchmark::State &state)
{
    std::string path = bench::PlainFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bench::OpenAndClose(path);
    }
}

void BM_PlainRead(benchmark::State &state)
{
    std::string path = bench::PlainFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        bench::PlainRead(path);
    }
}

void BM_OpenMerge(benchmark::State &state)
{
    int shared = static_cast<int>(state.range(0));
    bench::CompanionFile(shared);
    std::string path = bench::BaseFile(shared);
    for (auto _ : state) {
        bench::OpenAndClose(path);
    }
}

void BM_PlainReadBoth(benchmark::State &state)
{
    int shared = static_cast<int>(state.range(0));
    std::string base = bench::BaseFile(shared), companion = bench::CompanionFile(shared);
    for (auto _ : state) {
        bench::PlainReadBoth(base, companion);
    }
}

void BM_GetInfo(benchmark::State &state)
{
    void *handle = bench::OpenPlain256();
    unsigned level = static_cast<unsigned>(state.range(0));
    std::vector<uint8_t> buffer(facts::kInfoRecordSizes[level]);
    for (auto _ : state) {
        bench::GetInfo(handle, level, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    bench::Close(handle);
}

// The same query written plainly from the format's description.
void BM_PlainInfo(benchmark::State &state)
{
    void *handle = bench::OpenPlain256();
    unsigned level = static_cast<unsigned>(state.range(0));
    std::vector<uint8_t> buffer(facts::kInfoRecordSizes[level]);
    for (auto _ : state) {
        bench::PlainInfo(handle, level, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    bench::Close(handle);
}

void BM_Enum(benchmark::State &state)
{
    void *handle = bench::OpenPlain256();
    unsigned level = static_cast<unsigned>(state.range(0));
    std::vector<uint8_t> buffer(facts::kEntryRecordSizes[level] * 256);
    for (auto _ : state) {
        bench::EnumEntries(handle, level, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    bench::Close(handle);
}

// The floor of an enumeration: every field of every record moved whole from
// its entry, in a copy of the image's entries.
void BM_GatherFloor(benchmark::State &state)
{
    unsigned level = static_cast<unsigned>(state.range(0));
    std::vector<uint8_t> entries = bench::PlainEntries256();
    std::vector<uint8_t> buffer(facts::kEntryRecordSizes[level] * 256);
    for (auto _ : state) {
        bench::GatherFloor(level, entries.data(), 256, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}

// The floor of a query: moving as many bytes as it writes.
void BM_Memcpy(benchmark::State &state)
{
    std::size_t size = static_cast<std::size_t>(state.range(0));
    std::vector<uint8_t> source(size, 0x5A), destination(size);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), size);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Open)->Arg(1)->Arg(256);
BENCHMARK(BM_PlainRead)->Arg(1)->Arg(256);
BENCHMARK(BM_OpenMerge)->Arg(0)->Arg(128)->Arg(256);
BENCHMARK(BM_PlainReadBoth)->Arg(0)->Arg(128)->Arg(256);
BENCHMARK(BM_GetInfo)->Arg(1)->Arg(2);
BENCHMARK(BM_PlainInfo)->Arg(1)->Arg(2);
BENCHMARK(BM_Enum)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_GatherFloor)->Arg(1)->Arg(2)->Arg(3);
// The records' sizes: the information levels', and each entry level's for 256 entries.
BENCHMARK(BM_Memcpy)
    ->Arg(facts::kInfoRecordSizes[1])
    ->Arg(facts::kInfoRecordSizes[2])
    ->Arg(facts::kEntryRecordSizes[1] * 256)
    ->Arg(facts::kEntryRecordSizes[2] * 256)
    ->Arg(facts::kEntryRecordSizes[3] * 256);

}  // namespace

int main(int argc, char **argv)
{
    bench::FixAllocatorThresholds();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
