// concurrency_test.cpp -- several threads querying one handle at every level see
// exactly what one thread sees.
#include <atomic>
#include <thread>

#include "blackbox.h"

namespace {

// Every level's output for a handle, in one buffer.
std::vector<uint8_t> AllLevels(const ZEM_FUNCTION_TABLE &table, HZEMDATA handle)
{
    std::vector<uint8_t> out;
    for (ZEM_DWORD level = 1; level <= 2; level++) {
        ZEM_DWORD needed = 0;
        table.pfnGetInfo(handle, level, nullptr, 0, &needed);
        std::vector<uint8_t> buffer(needed);
        if (!table.pfnGetInfo(handle, level, buffer.data(), needed, &needed)) return {};
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    for (ZEM_DWORD level = 1; level <= 3; level++) {
        ZEM_DWORD needed = 0, count = 0;
        table.pfnEnumEntries(handle, level, nullptr, 0, &needed, &count);
        std::vector<uint8_t> buffer(needed);
        if (!table.pfnEnumEntries(handle, level, buffer.data(), needed, &needed, &count)) return {};
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    return out;
}

TEST(ConcurrencyTest, ThreadsQueryingOneHandleAgreeWithOneThread)
{
    blackbox::TestFile file(blackbox::InScratch("shared.zem"),
                            zem::BuildDataFile(zem::MakeDataSet(1, 2, u"shared", 64)));
    blackbox::OpenFile opened(file.path());
    ASSERT_TRUE(opened.ok());
    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    const std::vector<uint8_t> reference = AllLevels(table, opened.handle());
    ASSERT_FALSE(reference.empty());

    constexpr int kThreads = 8;
    constexpr int kRounds = 100;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; round++) {
                if (AllLevels(table, opened.handle()) != reference) mismatches++;
            }
        });
    }
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
