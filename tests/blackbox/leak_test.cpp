// leak_test.cpp -- every way through the open and the merge, many times over,
// leaves the process's heap blocks and handles as it found them. On Windows it
// counts the process heap's busy blocks (HeapWalk) and the process's handles;
// natively LeakSanitizer watches the heap, and this counts open descriptors.
#include <functional>

#include "blackbox.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;
using blackbox::InScratch;
using blackbox::TestFile;

struct ResourceCount {
    std::size_t heapBlocks = 0;  // busy blocks of the process heap; 0 natively
    std::size_t handles = 0;     // handles (Windows) or file descriptors

    bool operator==(const ResourceCount &other) const
    {
        return heapBlocks == other.heapBlocks && handles == other.handles;
    }
};

std::ostream &operator<<(std::ostream &os, const ResourceCount &c)
{
    return os << c.heapBlocks << " heap blocks, " << c.handles << " handles";
}

ResourceCount Count()
{
    ResourceCount count;
#if defined(_WIN32)
    HANDLE heap = GetProcessHeap();
    HeapLock(heap);
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
            count.heapBlocks++;
        }
    }
    HeapUnlock(heap);
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles != 0) {
        count.handles = handles;
    } else {
        // Wine answers 0 here; count the handle values that are in use instead.
        DWORD flags;
        for (uintptr_t value = 4; value < 0x10000; value += 4) {
            if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
                count.handles++;
            }
        }
    }
#else
    DIR *descriptors = opendir("/proc/self/fd");
    while (readdir(descriptors) != nullptr) {
        count.handles++;
    }
    closedir(descriptors);
#endif
    return count;
}

Bytes DataSet(std::size_t entries, uint32_t seed, uint8_t code2 = 2)
{
    return zem::BuildDataFile(zem::MakeDataSet(1, code2, u"leaks", entries, seed));
}

Bytes Damaged()
{
    Bytes bytes = DataSet(2, 3);
    zem::PutU32(bytes, 12, 0);
    return bytes;
}

TEST(LeakTest, EveryPathThroughTheOpenAndTheMergeReleasesWhatItTook)
{
    // One file or pair per path; "...ad.zem" names start a merge.
    std::vector<std::unique_ptr<TestFile>> files;
    auto add = [&](const std::string &name, const Bytes &bytes) {
        files.push_back(std::make_unique<TestFile>(InScratch(name), bytes));
    };
    add("empty.zem", {});
    add("damaged.zem", Damaged());
    add("plain.zem", DataSet(3, 1));
    add("nonead.zem", DataSet(3, 1));
    add("brokenad.zem", DataSet(3, 1));
    add("broken"
        "ed.zem",
        Damaged());
    add("foreignad.zem", DataSet(3, 1));
    add("foreigned.zem", DataSet(3, 2, 9));
    add("bigad.zem", DataSet(200, 1));
    add("biged.zem", DataSet(100, 2));
    add("mergead.zem", DataSet(3, 1));
    add("mergeed.zem", DataSet(2, 2));
    add("replacead.zem", DataSet(3, 1));
    add("replaceed.zem", DataSet(3, 1));  // the same keys: every base entry is overridden
    std::vector<std::string> names = {InScratch("missing.zem"),
                                      InScratch("empty.zem"),
                                      InScratch("damaged.zem"),
                                      InScratch("plain.zem"),
                                      InScratch("nonead.zem"),
                                      InScratch("brokenad.zem"),
                                      InScratch("foreignad.zem"),
                                      InScratch("bigad.zem"),
                                      InScratch("mergead.zem"),
                                      InScratch("replacead.zem"),
                                      blackbox::UniqueName("nowhere.zem")};
    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    auto everyPath = [&] {
        for (const std::string &name : names) {
            HZEMDATA handle = nullptr;
            if (table.pfnOpen(&handle, name.c_str())) {
                table.pfnClose(handle);
                table.pfnClose(handle);  // a second close must not release anything
            }
        }
    };

    everyPath();  // the first round may set up what the system keeps for good
    ResourceCount before = Count();
    EXPECT_GT(before.handles, 0u) << "the count must see something to be worth comparing";
#if defined(_WIN32)
    EXPECT_GT(before.heapBlocks, 0u);
#endif
    for (int round = 0; round < 200; round++) {
        everyPath();
    }
    EXPECT_EQ(Count(), before);
}

}  // namespace
