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
        // A null buffer of size 0 only asks for the size, so the result is ignored and the second
        // call decides success.
        table.pfnGetInfo(handle, level, nullptr, 0, &needed);
        std::vector<uint8_t> buffer(needed);
        if (!table.pfnGetInfo(handle, level, buffer.data(), needed, &needed)) {
            // An empty vector stands for failure. Bytes gathered from earlier levels are dropped,
            // so a partial result cannot pass for a whole one.
            return {};
        }
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    for (ZEM_DWORD level = 1; level <= 3; level++) {
        ZEM_DWORD needed = 0, count = 0;
        table.pfnEnumEntries(handle, level, nullptr, 0, &needed, &count);
        std::vector<uint8_t> buffer(needed);
        if (!table.pfnEnumEntries(handle, level, buffer.data(), needed, &needed, &count)) {
            return {};
        }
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
    // If the queries failed here and in the threads alike, empty would equal empty and the test
    // would pass having compared nothing.
    ASSERT_FALSE(reference.empty());

    constexpr int kThreads = 8;
    constexpr int kRounds = 100;
    // Threads only count disagreements, at most 8 * 100 = 800, and the EXPECT after the joins
    // reports them.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; round++) {
                if (AllLevels(table, opened.handle()) != reference) {
                    mismatches++;
                }
            }
        });
    }
    // The threads hold references to the locals above, so they must end before those go out of
    // scope.
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ConcurrencyTest, OpeningQueryingAndClosingInManyThreadsAgreesWithOneThread)
{
    // Threads that open, query and close handles of their own, among threads
    // that query one shared handle, all of the same files.
    zem::DataFileSpec base = zem::MakeDataSet(1, 2, u"stress", 40, 1);
    zem::DataFileSpec companion = zem::MakeDataSet(1, 2, u"stress", 20, 2);
    // Entry 3 of the companion takes the key of entry 5 of the base, so the merge meets a shared
    // key at different positions.
    companion.entries[3].CopyField("keyName1", base.entries[5]);
    // The names pair the files: a stem ending in "ad" is a base, the same stem ending in "ed" its
    // companion. stress.zem holds the base's bytes without that ending, so it opens unmerged.
    blackbox::TestFile baseFile(blackbox::InScratch("stressad.zem"), zem::BuildDataFile(base));
    blackbox::TestFile companionFile(blackbox::InScratch("stressed.zem"), zem::BuildDataFile(companion));
    blackbox::TestFile plainFile(blackbox::InScratch("stress.zem"), zem::BuildDataFile(base));
    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    // The order matters: reference[i] belongs to paths[i], and the queriers rely on index 0 being
    // the file that shared opens.
    const std::vector<std::string> paths = {baseFile.path(), plainFile.path()};

    std::vector<std::vector<uint8_t>> reference;
    for (const std::string &path : paths) {
        blackbox::OpenFile opened(path);
        ASSERT_TRUE(opened.ok());
        reference.push_back(AllLevels(table, opened.handle()));
    }
    blackbox::OpenFile shared(baseFile.path());
    ASSERT_TRUE(shared.ok());

    constexpr int kOpeners = 6;
    constexpr int kQueriers = 4;
    constexpr int kRounds = 60;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kOpeners; t++) {
        // t is copied because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; round++) {
                // Each thread alternates between the files, and neighbours start on different
                // ones: thread 0 takes 0, 1, 0 and thread 1 takes 1, 0, 1.
                std::size_t which = static_cast<std::size_t>(t + round) % paths.size();
                HZEMDATA handle = nullptr;
                if (!table.pfnOpen(&handle, paths[which].c_str())) {
                    mismatches++;
                    continue;
                }
                if (AllLevels(table, handle) != reference[which]) {
                    mismatches++;
                }
                if (!table.pfnClose(handle)) {
                    mismatches++;
                }
            }
        });
    }
    for (int t = 0; t < kQueriers; t++) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; round++) {
                // shared stays open throughout, so openers closing their own handles on the same
                // file must not disturb it.
                if (AllLevels(table, shared.handle()) != reference[0]) {
                    mismatches++;
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
