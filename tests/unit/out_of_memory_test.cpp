// out_of_memory_test.cpp -- the open and the merge when the heap runs out or a
// file's reads fail, are interrupted or deliver less than its size, driven by
// the stand-in services' switches.
#include <gtest/gtest.h>

#include <string>

#include "data_file_builder.h"
#include "file_writer.h"
#include "format_facts.h"
#include "interface/operations.h"
#include "platform/platform.h"
#include "platform/posix/fault_injection.h"
#include "scratch_folder.h"

namespace {

class FaultTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        zem::fault_injection::HeapFailAfter(-1);
        zem::fault_injection::LimitReadsTo(-1);
        zem::fault_injection::FailReads(false);
        zem::fault_injection::InterruptReads(0);
        zem::fault_injection::DeliverReadsInPiecesOf(0);
    }

    std::string Write(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        std::string path = folder_.Join(name);
        support::WriteFileBytes(path, bytes);
        return path;
    }

    support::TemporaryFolder folder_{"zem-fault"};
};

std::vector<uint8_t> DataSet(std::size_t entries, uint32_t seed)
{
    return zem::BuildDataFile(zem::MakeDataSet(4, 5, u"faults", entries, seed));
}

TEST_F(FaultTest, NoMemoryForTheImageFailsTheOpen)
{
    std::string path = Write("plain.zem", DataSet(2, 1));
    zem::fault_injection::HeapFailAfter(0);
    HZEMDATA handle = nullptr;
    // No defined code: the last error stays what the caller set.
    zem::platform::SetLastError(0xDEADBEEFu);
    EXPECT_FALSE(zem::OpenDataFileA(&handle, path.c_str()));
    EXPECT_EQ(zem::platform::GetLastError(), 0xDEADBEEFu);
    EXPECT_EQ(handle, ZEM_INVALID_DATA_HANDLE);
}

TEST_F(FaultTest, AShortReadCannotPassAsAWholeFile)
{
    std::vector<uint8_t> bytes = DataSet(2, 1);
    std::string path = Write("shrunk.zem", bytes);
    // Only the first entry arrives; the second would otherwise read as zeros.
    zem::fault_injection::LimitReadsTo(facts::FileSize(1));
    HZEMDATA handle = nullptr;
    zem::platform::SetLastError(0);
    EXPECT_FALSE(zem::OpenDataFileA(&handle, path.c_str()));
    EXPECT_EQ(zem::platform::GetLastError(), ZEM_ERROR_INVALID_HANDLE);
    EXPECT_EQ(handle, ZEM_INVALID_DATA_HANDLE);
}

TEST_F(FaultTest, AFailedReadFailsTheOpenWithTheReadsError)
{
    std::string path = Write("unreadable.zem", DataSet(2, 1));
    zem::fault_injection::FailReads(true);
    HZEMDATA handle = nullptr;
    zem::platform::SetLastError(0);
    EXPECT_FALSE(zem::OpenDataFileA(&handle, path.c_str()));
    EXPECT_EQ(zem::platform::GetLastError(), 30u);  // ERROR_READ_FAULT, as the read set it
    EXPECT_EQ(handle, ZEM_INVALID_DATA_HANDLE);
}

// The read loop's answers to each system call: a call that fails part way
// through fails the open with the read's code (and leaves nothing behind, as
// LeakSanitizer sees); calls interrupted by a signal are made again; calls
// that deliver a few bytes each are gathered into the whole file.
TEST_F(FaultTest, AReadThatFailsPartWayFailsTheOpenWithTheReadsError)
{
    std::string path = Write("halfway.zem", DataSet(3, 1));
    zem::fault_injection::DeliverReadsInPiecesOf(100);
    zem::fault_injection::FailReadsAfter(300);
    HZEMDATA handle = nullptr;
    zem::platform::SetLastError(0);
    EXPECT_FALSE(zem::OpenDataFileA(&handle, path.c_str()));
    EXPECT_EQ(zem::platform::GetLastError(), 30u);  // ERROR_READ_FAULT, from EIO
    EXPECT_EQ(handle, ZEM_INVALID_DATA_HANDLE);
}

TEST_F(FaultTest, ReadsInterruptedOrInPiecesStillDeliverTheWholeFile)
{
    std::vector<uint8_t> bytes = DataSet(3, 2);
    std::string path = Write("pieces.zem", bytes);
    struct Case {
        const char *name;
        int interruptions;
        int32_t piece;
    };
    for (const Case &c : {Case{"Interrupted", 3, 0}, Case{"InPieces", 0, 7}, Case{"Both", 2, 361}}) {
        SCOPED_TRACE(c.name);
        zem::fault_injection::InterruptReads(c.interruptions);
        zem::fault_injection::DeliverReadsInPiecesOf(c.piece);
        HZEMDATA handle = nullptr;
        ASSERT_TRUE(zem::OpenDataFileA(&handle, path.c_str())) << "last error " << zem::platform::GetLastError();
        EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t *>(handle),
                                       reinterpret_cast<uint8_t *>(handle) + bytes.size()),
                  bytes);
        EXPECT_TRUE(zem::CloseDataFile(handle));
    }
}

TEST_F(FaultTest, NoMemoryDuringTheMergeLeavesTheBaseImage)
{
    std::vector<uint8_t> base = DataSet(3, 1);
    std::string basePath = Write("setad.zem", base);
    Write("seted.zem", DataSet(2, 2));
    // Allocation 1 is the base image; 2 the companion's; 3 the merged image.
    for (int successes : {1, 2}) {
        zem::fault_injection::HeapFailAfter(successes);
        HZEMDATA handle = nullptr;
        ASSERT_TRUE(zem::OpenDataFileA(&handle, basePath.c_str())) << successes;
        zem::fault_injection::HeapFailAfter(-1);
        EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t *>(handle),
                                       reinterpret_cast<uint8_t *>(handle) + base.size()),
                  base)
            << "after " << successes << " allocations";
        EXPECT_TRUE(zem::CloseDataFile(handle));
    }
}

TEST_F(FaultTest, AHugeFileTakesNoMoreMemoryThanTheLargestDataFile)
{
    // 3 GiB, sparse: a valid data file at its start, nothing after it.
    std::vector<uint8_t> bytes = DataSet(1, 1);
    std::string path = Write("huge.zem", bytes);
    if (std::string why = support::ExtendSparse(path, uint64_t(3) << 30); !why.empty()) {
        GTEST_SKIP() << "no sparse file here: " << why;
    }
    zem::fault_injection::ResetLargestAllocation();
    HZEMDATA handle = nullptr;
    ASSERT_TRUE(zem::OpenDataFileA(&handle, path.c_str()));
    // The image and its 8-byte prefix, for the bytes of the largest data file.
    EXPECT_EQ(zem::fault_injection::LargestAllocation(), facts::kMaxFileSize + 8u);
    EXPECT_TRUE(zem::CloseDataFile(handle));
}

TEST_F(FaultTest, QueriesAllocateNothing)
{
    std::string path = Write("queries.zem", DataSet(256, 1));
    HZEMDATA handle = nullptr;
    ASSERT_TRUE(zem::OpenDataFileA(&handle, path.c_str()));
    std::vector<uint8_t> buffer(259 * 256);
    ZEM_DWORD needed = 0, count = 0;
    zem::fault_injection::HeapFailAfter(0);  // every allocation from here on would fail
    for (ZEM_DWORD level = 1; level <= 2; level++) {
        EXPECT_TRUE(zem::GetDataSetInfo(handle, level, buffer.data(), ZEM_DWORD(buffer.size()), &needed)) << level;
    }
    for (ZEM_DWORD level = 1; level <= 3; level++) {
        EXPECT_TRUE(zem::EnumDataEntries(handle, level, buffer.data(), ZEM_DWORD(buffer.size()), &needed, &count))
            << level;
    }
    zem::fault_injection::HeapFailAfter(-1);
    EXPECT_TRUE(zem::CloseDataFile(handle));
}

}  // namespace
