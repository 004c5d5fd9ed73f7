// dll_bench.cpp -- zem.dll, loaded as a host loads it, timed beside the least
// work each of its jobs needs on Windows, in the same process and run: the
// plain read of the same files with the system's own calls, and the copy of the
// bytes a query writes. Google Benchmark is not built for Windows here, so the
// timing is this program's own: each case and its baseline run in turns, the
// order swapped every repetition, many repetitions, and the table shows the
// median of the per-repetition ratios with their spread.
//     zem_dll_bench [--smoke] [--repetitions N]
// Exit status 1 when a median ratio misses its target, 2 when a step fails.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench_files.h"
#include "crash_report.h"
#include "library_host.h"
#include "plain_queries.h"
#include "speed_targets.h"
#include "zem.h"

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "zem_dll_bench: %s failed (last error %lu)\n", what, GetLastError());
    std::exit(2);
}

ZEM_FUNCTION_TABLE LoadTable()
{
    std::string why;
    std::optional<library_host::LoadedLibrary> library = library_host::LoadLibraryForHost(nullptr, why);
    if (!library) {
        std::fprintf(stderr, "zem_dll_bench: %s\n", why.c_str());
        std::exit(2);
    }
    ZEM_FUNCTION_TABLE table{};
    table.cbSize = sizeof table;
    if (!library->initializeA(&table)) {
        Fail("ZEM_InitializeA");
    }
    return table;
}

const ZEM_FUNCTION_TABLE &Table()
{
    static const ZEM_FUNCTION_TABLE table = LoadTable();
    return table;
}

// Keeps the compiler from dropping work whose result nothing reads.
inline void Clobber(const void *address) { asm volatile("" : : "r"(address) : "memory"); }

// ---- The library's operations ----------------------------------------------

void OpenAndClose(const std::string &path)
{
    HZEMDATA handle;
    if (!Table().pfnOpen(&handle, path.c_str())) {
        Fail("open");
    }
    if (!Table().pfnClose(handle)) {
        Fail("close");
    }
}

void GetInfo(HZEMDATA handle, unsigned level, std::vector<uint8_t> &buffer)
{
    ZEM_DWORD needed;
    if (!Table().pfnGetInfo(handle, level, buffer.data(), ZEM_DWORD(buffer.size()), &needed)) {
        Fail("info query");
    }
}

void EnumEntries(HZEMDATA handle, unsigned level, std::vector<uint8_t> &buffer)
{
    ZEM_DWORD needed, count;
    if (!Table().pfnEnumEntries(handle, level, buffer.data(), ZEM_DWORD(buffer.size()), &needed, &count)) {
        Fail("enumeration");
    }
}

// ---- The outputs on one stack ---------------------------------------------------
//
// The cases above give a query a block of the C runtime's heap beside output
// words on the stack. A host may as well query into a local array of a frame
// below the one that holds the words: every output on one stack, in one
// region, the buffer lowest. The information record goes at the start of
// 8 KiB, so that it lies below the words' page, as the entries do: in the
// same page, the page described for the words holds the record as well.

constexpr std::size_t kInfoArraySize = 8192;
constexpr std::size_t kEntriesArraySize = facts::kEntryRecordSizes[3] * 256;

// `fill(buffer, size)` into a local array of this frame, below its caller's.
template <std::size_t Size, typename Fill> [[gnu::noinline]] void IntoLocalArray(const Fill &fill)
{
    uint8_t buffer[Size];
    fill(buffer, Size);
    Clobber(buffer);
}

template <typename Query> void GetInfoOnOneStack(HZEMDATA handle, unsigned level, Query query)
{
    ZEM_DWORD needed;
    IntoLocalArray<kInfoArraySize>([&](uint8_t *buffer, std::size_t size) {
        if (!query(handle, level, buffer, ZEM_DWORD(size), &needed)) {
            Fail("info query");
        }
    });
    Clobber(&needed);
}

void EnumEntriesOnOneStack(HZEMDATA handle, unsigned level)
{
    ZEM_DWORD needed, count;
    IntoLocalArray<kEntriesArraySize>([&](uint8_t *buffer, std::size_t size) {
        if (!Table().pfnEnumEntries(handle, level, buffer, ZEM_DWORD(size), &needed, &count)) {
            Fail("enumeration");
        }
    });
    Clobber(&needed);
}

// ---- The baselines ------------------------------------------------------------

// The least a reader of a whole file does: open, size, a block of the process
// heap, one read, close. The caller frees the block.
void *ReadIntoBlock(const std::string &path, DWORD *size = nullptr)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail("CreateFile");
    }
    DWORD length = GetFileSize(file, nullptr);
    void *block = HeapAlloc(GetProcessHeap(), 0, length);
    DWORD read = 0;
    if (block == nullptr || !ReadFile(file, block, length, &read, nullptr) || read != length) {
        Fail("ReadFile");
    }
    CloseHandle(file);
    Clobber(block);
    if (size != nullptr) {
        *size = length;
    }
    return block;
}

void PlainRead(const std::string &path) { HeapFree(GetProcessHeap(), 0, ReadIntoBlock(path)); }

// Both files in blocks alive at the same time, as a merge needs both contents
// at once, then both released.
void PlainReadBoth(const std::string &first, const std::string &second)
{
    void *a = ReadIntoBlock(first);
    void *b = ReadIntoBlock(second);
    HeapFree(GetProcessHeap(), 0, b);
    HeapFree(GetProcessHeap(), 0, a);
}

// ---- Timing --------------------------------------------------------------------

using Loop = std::function<void(int iterations)>;

template <typename Operation> Loop Repeat(Operation operation)
{
    return [operation](int iterations) {
        for (int i = 0; i < iterations; i++) {
            operation();
        }
    };
}

double Seconds(const Loop &loop, int iterations)
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    loop(iterations);
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) / frequency;
}

// The Windows column of bench/speed_targets.txt for an operation held to a
// baseline.
double Target(const char *operation, const char *baseline)
{
    const char *text = ZEM_SPEED_TARGETS;
    while (*text != '\0') {
        const char *end = std::strchr(text, '\n');
        std::string line(text, end ? end : text + std::strlen(text));
        text = end ? end + 1 : text + line.size();
        char op[32], base[32], native[16], windows[16];
        if (line.empty() || line[0] == '#' ||
            std::sscanf(line.c_str(), "%31s %31s %15s %15s", op, base, native, windows) != 4) {
            continue;
        }
        if (std::strcmp(op, operation) == 0 && std::strcmp(base, baseline) == 0 && std::strcmp(windows, "-") != 0) {
            return std::atof(windows);
        }
    }
    std::fprintf(stderr, "bench: bench/speed_targets.txt holds no Windows target of %s over %s\n", operation, baseline);
    std::exit(2);
}

struct Pair {
    std::string name;
    std::string baselineName;
    double target;  // the highest acceptable median ratio
    Loop operation;
    Loop baseline;
};

struct Measured {
    std::vector<double> operationTimes, baselineTimes, ratios;  // per iteration, per repetition
};

// Enough iterations that one measurement of the baseline takes about `slice`
// seconds, so the timer's resolution and a single interruption weigh little.
int Calibrate(const Pair &pair, double slice)
{
    pair.operation(1);
    pair.baseline(1);
    int iterations = 1;
    while (Seconds(pair.baseline, iterations) < slice / 4 && iterations < (1 << 24)) {
        iterations *= 2;
    }
    double once = Seconds(pair.baseline, iterations) / iterations;
    return std::max(1, static_cast<int>(slice / once));
}

Measured Measure(const Pair &pair, int repetitions, int iterations)
{
    Measured measured;
    for (int r = 0; r < repetitions; r++) {
        // The order alternates, so neither side always runs on caches and a
        // heap the other has just left.
        double operation, baseline;
        if (r % 2 == 0) {
            operation = Seconds(pair.operation, iterations);
            baseline = Seconds(pair.baseline, iterations);
        } else {
            baseline = Seconds(pair.baseline, iterations);
            operation = Seconds(pair.operation, iterations);
        }
        measured.operationTimes.push_back(operation / iterations);
        measured.baselineTimes.push_back(baseline / iterations);
        measured.ratios.push_back(baseline > 0 ? operation / baseline : 0);
    }
    return measured;
}

// The value at fraction q of the sorted values, interpolated.
double Quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    double position = q * static_cast<double>(values.size() - 1);
    std::size_t below = static_cast<std::size_t>(position);
    std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - static_cast<double>(below));
}

std::string Duration(double seconds)
{
    char text[32];
    if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%.2fms", seconds * 1e3);
    } else if (seconds >= 1e-6) {
        std::snprintf(text, sizeof text, "%.2fus", seconds * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.0fns", seconds * 1e9);
    }
    return text;
}

// ---- Heap use of the queries -----------------------------------------------------

// Whether `work`, run on a thread of its own, finishes while this thread holds
// the process heap's lock. Every HeapAlloc and HeapFree on that heap takes the
// lock, so work that finishes made no such call; work that calls the heap
// waits, and is let go when the lock is released. No hook into the library.
struct LockedWork {
    const std::function<void()> *work;
    HANDLE ready, go, done;
};

DWORD WINAPI RunWhenLet(void *parameter)
{
    auto *shared = static_cast<LockedWork *>(parameter);
    SetEvent(shared->ready);
    WaitForSingleObject(shared->go, INFINITE);
    (*shared->work)();
    SetEvent(shared->done);
    return 0;
}

bool FinishesWithHeapLocked(const std::function<void()> &work, DWORD patienceMs)
{
    LockedWork shared{&work, CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr),
                      CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    if (shared.ready == nullptr || shared.go == nullptr || shared.done == nullptr) {
        Fail("CreateEvent");
    }
    HANDLE thread = CreateThread(nullptr, 0, RunWhenLet, &shared, 0, nullptr);
    if (thread == nullptr) {
        Fail("CreateThread");
    }
    // A new thread's start (its runtime data, the DLLs' thread notices) uses
    // the heap; the lock is taken only once that is over.
    WaitForSingleObject(shared.ready, INFINITE);
    HANDLE heap = GetProcessHeap();
    if (!HeapLock(heap)) {
        Fail("HeapLock");
    }
    SetEvent(shared.go);
    bool finished = WaitForSingleObject(shared.done, patienceMs) == WAIT_OBJECT_0;
    HeapUnlock(heap);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(shared.ready);
    CloseHandle(shared.go);
    CloseHandle(shared.done);
    return finished;
}

// Runs every query level; says whether any of them called the process heap,
// after checking that the lock test catches a small and an image-sized
// allocation on this system at all.
void ReportQueryHeapUse(HZEMDATA handle, std::vector<uint8_t> &buffer, DWORD imageSize)
{
    auto allocates = [](SIZE_T size) {
        return [size] { HeapFree(GetProcessHeap(), 0, HeapAlloc(GetProcessHeap(), 0, size)); };
    };
    bool detects = !FinishesWithHeapLocked(allocates(32), 500) && !FinishesWithHeapLocked(allocates(imageSize), 500);
    if (!detects) {
        std::printf("heap calls in queries: not measured (an allocation does not wait for the heap lock here)\n");
        return;
    }
    bool clean = FinishesWithHeapLocked(
        [&] {
            for (int i = 0; i < 100; i++) {
                for (unsigned level = 1; level <= 2; level++) {
                    GetInfo(handle, level, buffer);
                }
                for (unsigned level = 1; level <= 3; level++) {
                    EnumEntries(handle, level, buffer);
                }
            }
        },
        10000);
    std::printf("heap calls in queries (100 x every level, process heap locked): %s\n",
                clean ? "none, target 0 met" : "SOME, target 0 MISSED");
}

}  // namespace

int main(int argc, char **argv)
{
    support::ReportCrashes();
    bool smoke = false;
    int repetitions = 101;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
        } else if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
            repetitions = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: zem_dll_bench [--smoke] [--repetitions N]\n");
            return 2;
        }
    }
    if (smoke) {
        repetitions = 1;
    }

    HZEMDATA handle;
    if (!Table().pfnOpen(&handle, bench::PlainFile(256).c_str())) {
        Fail("open of the query file");
    }
    // The probe a query makes of the image: the bytes of its totalSize, which is
    // the file's size.
    DWORD imageSize = 0;
    void *image = ReadIntoBlock(bench::PlainFile(256), &imageSize);
    std::vector<uint8_t> buffer(facts::kEntryRecordSizes[3] * 256), source(buffer.size(), 0x5A);

    std::vector<Pair> pairs;
    for (int entries : {1, 256}) {
        std::string path = bench::PlainFile(entries);
        pairs.push_back({"open/" + std::to_string(entries), "read/" + std::to_string(entries),
                         Target("open", "plain-read"), Repeat([path] { OpenAndClose(path); }),
                         Repeat([path] { PlainRead(path); })});
    }
    for (int shared : {0, 128, 256}) {
        std::string base = bench::BaseFile(shared), companion = bench::CompanionFile(shared);
        pairs.push_back({"merge/" + std::to_string(shared), "readboth/" + std::to_string(shared),
                         Target("merge", "plain-read-both"), Repeat([base] { OpenAndClose(base); }),
                         Repeat([base, companion] { PlainReadBoth(base, companion); })});
    }
    for (unsigned level : {1u, 2u}) {
        std::size_t size = facts::kInfoRecordSizes[level];
        pairs.push_back({"info/" + std::to_string(level), "probe+memcpy/" + std::to_string(size),
                         Target("info", "probe+memcpy"), Repeat([&, level] {
                             GetInfo(handle, level, buffer);
                             Clobber(buffer.data());
                         }),
                         Repeat([&, size] {
                             if (IsBadWritePtr(image, imageSize)) {
                                 Fail("IsBadWritePtr");
                             }
                             std::memcpy(buffer.data(), image, size);
                             Clobber(buffer.data());
                         })});
    }
    // The same query written plainly, into the same buffer.
    for (unsigned level : {1u, 2u}) {
        pairs.push_back(
            {"info/" + std::to_string(level), "plain info/" + std::to_string(level), Target("info", "plain-info"),
             Repeat([&, level] {
                 GetInfo(handle, level, buffer);
                 Clobber(buffer.data());
             }),
             Repeat([&, level] {
                 ZEM_DWORD needed;
                 if (!PlainGetDataSetInfo(handle, level, buffer.data(), ZEM_DWORD(buffer.size()), &needed)) {
                     Fail("PlainGetDataSetInfo");
                 }
                 Clobber(buffer.data());
             })});
    }
    for (unsigned level : {1u, 2u, 3u}) {
        std::size_t size = facts::kEntryRecordSizes[level] * 256;
        pairs.push_back({"enum/" + std::to_string(level), "memcpy/" + std::to_string(size), Target("enum", "memcpy"),
                         Repeat([&, level] {
                             EnumEntries(handle, level, buffer);
                             Clobber(buffer.data());
                         }),
                         Repeat([&, size] {
                             std::memcpy(buffer.data(), source.data(), size);
                             Clobber(buffer.data());
                         })});
    }
    // Every output on one stack, the buffer lowest, beside the same baselines
    // in the same place.
    for (unsigned level : {1u, 2u}) {
        pairs.push_back(
            {"info/" + std::to_string(level) + " stack", "plain info/" + std::to_string(level) + " stack",
             Target("info", "plain-info"), Repeat([&, level] {
                 GetInfoOnOneStack(handle, level, [](auto... arguments) { return Table().pfnGetInfo(arguments...); });
             }),
             Repeat([&, level] {
                 GetInfoOnOneStack(handle, level, [](auto... arguments) { return PlainGetDataSetInfo(arguments...); });
             })});
    }
    for (unsigned level : {1u, 2u, 3u}) {
        std::size_t size = facts::kEntryRecordSizes[level] * 256;
        pairs.push_back({"enum/" + std::to_string(level) + " stack", "memcpy/" + std::to_string(size) + " stack",
                         Target("enum", "memcpy"), Repeat([&, level] { EnumEntriesOnOneStack(handle, level); }),
                         Repeat([&, size] {
                             IntoLocalArray<kEntriesArraySize>(
                                 [&](uint8_t *into, std::size_t) { std::memcpy(into, source.data(), size); });
                         })});
    }

    int missed = 0;
    if (!smoke) {
        std::printf("%d repetitions per case, each timing the case and its baseline in turn over as many\n"
                    "iterations as make about 5 ms of the baseline; ratios are per repetition\n",
                    repetitions);
    }
    std::printf("%-14s %9s  %-18s %9s  %6s  %-11s  %-11s %6s\n", "case", "median", "baseline", "median", "ratio",
                "quartiles", "min-max", "target");
    for (const Pair &pair : pairs) {
        int iterations = smoke ? 1 : Calibrate(pair, 0.005);
        Measured m = Measure(pair, repetitions, iterations);
        double ratio = Quantile(m.ratios, 0.5);
        bool met = ratio <= pair.target;
        missed += !met;
        std::printf("%-14s %9s  %-18s %9s  %6.2f  %4.2f-%-6.2f %4.2f-%-6.2f %6.2f %s\n", pair.name.c_str(),
                    Duration(Quantile(m.operationTimes, 0.5)).c_str(), pair.baselineName.c_str(),
                    Duration(Quantile(m.baselineTimes, 0.5)).c_str(), ratio, Quantile(m.ratios, 0.25),
                    Quantile(m.ratios, 0.75), Quantile(m.ratios, 0), Quantile(m.ratios, 1), pair.target,
                    smoke ? "" : (met ? "ok" : "MISSED"));
    }
    ReportQueryHeapUse(handle, buffer, imageSize);

    HeapFree(GetProcessHeap(), 0, image);
    Table().pfnClose(handle);
    return smoke || missed == 0 ? 0 : 1;
}
