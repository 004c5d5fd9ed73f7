// query_protocol_test.cpp -- the checks both queries make before they fill
// anything: handle, level, count, size, buffer, in that order.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "blackbox.h"
#include "format_facts.h"

namespace {

constexpr ZEM_DWORD kPoisonCount = 0xC0C0C0C0u;
constexpr uint8_t kPoisonByte = 0xA5;

// A query's result and every output it may write, each poisoned beforehand.
struct QueryResult {
    ZEM_BOOL ok;
    uint32_t error;
    ZEM_DWORD needed;
    ZEM_DWORD returned;
    std::vector<uint8_t> buffer;  // what the caller's buffer holds afterwards
};

struct SizeCase {
    bool enumeration;
    ZEM_DWORD level;
    ZEM_DWORD required;
};

using facts::kEntryRecordSizes;
using facts::kInfoRecordSizes;
const SizeCase kSizes[] = {
    {false, 1, kInfoRecordSizes[1]},      {false, 2, kInfoRecordSizes[2]},      {true, 1, kEntryRecordSizes[1] * 10},
    {true, 2, kEntryRecordSizes[2] * 10}, {true, 3, kEntryRecordSizes[3] * 10},
};

class QueryProtocolTest : public ::testing::Test {
protected:
    static constexpr std::size_t kEntries = 10;

    void SetUp() override
    {
        file_ = std::make_unique<blackbox::TestFile>(blackbox::InScratch("protocol.zem"),
                                                     zem::BuildDataFile(zem::MakeDataSet(1, 2, u"protocol", kEntries)));
        blackbox::OpenResult opened = blackbox::OpenNarrow(file_->path());
        ASSERT_TRUE(opened.ok);
        handle_ = opened.handle;
    }
    void TearDown() override { table_.pfnClose(handle_); }

    // cbBuf is passed as given; the buffer is `bufferSize` poisoned bytes, or
    // null when bufferSize is 0 and `buffer` is not given.
    QueryResult GetInfo(HZEMDATA handle, ZEM_DWORD level, ZEM_DWORD cbBuf, std::size_t bufferSize,
                        bool withNeeded = true, uint8_t *buffer = nullptr)
    {
        QueryResult r{0, 0, kPoisonCount, kPoisonCount, std::vector<uint8_t>(bufferSize, kPoisonByte)};
        uint8_t *target = buffer != nullptr ? buffer : (bufferSize ? r.buffer.data() : nullptr);
        host::SetLastError(host::kPoisonError);
        r.ok = table_.pfnGetInfo(handle, level, target, cbBuf, withNeeded ? &r.needed : nullptr);
        r.error = host::LastError();
        return r;
    }

    QueryResult Enum(HZEMDATA handle, ZEM_DWORD level, ZEM_DWORD cbBuf, std::size_t bufferSize, bool withNeeded = true,
                     bool withReturned = true, uint8_t *buffer = nullptr)
    {
        QueryResult r{0, 0, kPoisonCount, kPoisonCount, std::vector<uint8_t>(bufferSize, kPoisonByte)};
        uint8_t *target = buffer != nullptr ? buffer : (bufferSize ? r.buffer.data() : nullptr);
        host::SetLastError(host::kPoisonError);
        r.ok = table_.pfnEnumEntries(handle, level, target, cbBuf, withNeeded ? &r.needed : nullptr,
                                     withReturned ? &r.returned : nullptr);
        r.error = host::LastError();
        return r;
    }

    // The query of one size case: enumeration or information at its level.
    QueryResult Query(const SizeCase &c, ZEM_DWORD cbBuf, std::size_t bufferSize, uint8_t *buffer = nullptr)
    {
        return c.enumeration ? Enum(handle_, c.level, cbBuf, bufferSize, true, true, buffer)
                             : GetInfo(handle_, c.level, cbBuf, bufferSize, true, buffer);
    }

    static bool Untouched(const std::vector<uint8_t> &buffer, std::size_t from = 0)
    {
        for (std::size_t i = from; i < buffer.size(); i++) {
            if (buffer[i] != kPoisonByte) {
                return false;
            }
        }
        return true;
    }

    ZEM_FUNCTION_TABLE table_ = host::NarrowTable();
    std::unique_ptr<blackbox::TestFile> file_;
    HZEMDATA handle_ = nullptr;
};

TEST_F(QueryProtocolTest, ASizeQueryReportsTheRequiredSizeAndCount)
{
    for (const SizeCase &c : kSizes) {
        SCOPED_TRACE(testing::Message() << (c.enumeration ? "enum" : "info") << " level " << c.level);
        QueryResult r = Query(c, 0, 0);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, ZEM_ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(r.needed, c.required);
        EXPECT_EQ(r.returned, c.enumeration ? kEntries : kPoisonCount);
    }
}

TEST_F(QueryProtocolTest, OneByteShortIsAnInsufficientBufferAndNothingIsWritten)
{
    for (const SizeCase &c : kSizes) {
        SCOPED_TRACE(testing::Message() << (c.enumeration ? "enum" : "info") << " level " << c.level);
        QueryResult r = Query(c, c.required - 1, c.required - 1);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, ZEM_ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(r.needed, c.required);
        EXPECT_TRUE(Untouched(r.buffer));
    }
}

TEST_F(QueryProtocolTest, TheSizeTestComesBeforeTheBufferTest)
{
    // Large enough but null, or (where the system can tell) large enough but
    // not writable: invalid parameter.
    std::vector<uint8_t *> refused = {nullptr};
#if defined(_WIN32)
    static const uint8_t kReadOnly[4096] = {1};
    refused.push_back(reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(0x1000)));
    refused.push_back(const_cast<uint8_t *>(kReadOnly));
#endif
    for (const SizeCase &c : kSizes) {
        SCOPED_TRACE(testing::Message() << (c.enumeration ? "enum" : "info") << " level " << c.level);
        for (uint8_t *buffer : refused) {
            QueryResult r = Query(c, c.required, 0, buffer);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, ZEM_ERROR_INVALID_PARAMETER);
            EXPECT_EQ(r.needed, c.required);
            EXPECT_EQ(r.returned, c.enumeration ? kEntries : kPoisonCount);
        }
    }
}

#if defined(_WIN32)
// The buffer test probes all cbBuf bytes of the caller's buffer, and a refused
// buffer is not written at all.
TEST_F(QueryProtocolTest, ABufferNotWritableForAllOfCbBufIsRefusedUnwritten)
{
    for (const SizeCase &c : kSizes) {
        SCOPED_TRACE(testing::Message() << (c.enumeration ? "enum" : "info") << " level " << c.level);
        {
            // Read-only memory, readable to see that nothing changed.
            blackbox::GuardedPage page;
            uint8_t *buffer = page.Before(c.required);
            std::memset(buffer, kPoisonByte, c.required);
            page.MakeReadOnly();
            QueryResult r = Query(c, c.required, 0, buffer);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, ZEM_ERROR_INVALID_PARAMETER);
            EXPECT_EQ(r.needed, c.required);
            EXPECT_TRUE(Untouched(std::vector<uint8_t>(buffer, buffer + c.required)));
        }
        {
            // Writable for the required size, but cbBuf reaches one byte further.
            blackbox::GuardedPage page;
            uint8_t *buffer = page.Before(c.required);
            std::memset(buffer, kPoisonByte, c.required);
            QueryResult r = Query(c, c.required + 1, 0, buffer);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, ZEM_ERROR_INVALID_PARAMETER);
            EXPECT_EQ(r.needed, c.required);
            EXPECT_EQ(r.returned, c.enumeration ? kEntries : kPoisonCount);
            EXPECT_TRUE(Untouched(std::vector<uint8_t>(buffer, buffer + c.required)));

            // The same buffer with cbBuf the required size is filled.
            EXPECT_TRUE(Query(c, c.required, 0, buffer).ok);
        }
    }
}
#endif

TEST_F(QueryProtocolTest, ALargerBufferIsFilledOnlyUpToTheRequiredSize)
{
    for (const SizeCase &c : kSizes) {
        SCOPED_TRACE(testing::Message() << (c.enumeration ? "enum" : "info") << " level " << c.level);
        QueryResult r = Query(c, c.required + 64, c.required + 64);
        EXPECT_TRUE(r.ok) << "error " << r.error;
        EXPECT_EQ(r.needed, c.required);
        EXPECT_TRUE(Untouched(r.buffer, c.required));
    }
}

TEST_F(QueryProtocolTest, ANullRequiredSizePointerIsAllowed)
{
    EXPECT_TRUE(GetInfo(handle_, 1, 118, 118, false).ok);
    EXPECT_TRUE(Enum(handle_, 3, 2590, 2590, false).ok);
}

TEST_F(QueryProtocolTest, UnknownLevelsWriteNothing)
{
    for (ZEM_DWORD level : {0u, 3u, 0xFFFFFFFFu}) {
        QueryResult r = GetInfo(handle_, level, 4096, 4096);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, ZEM_ERROR_INVALID_LEVEL) << "info level " << level;
        EXPECT_EQ(r.needed, kPoisonCount);
        EXPECT_TRUE(Untouched(r.buffer));
    }
    for (ZEM_DWORD level : {0u, 4u, 0xFFFFFFFFu}) {
        QueryResult r = Enum(handle_, level, 4096, 4096);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, ZEM_ERROR_INVALID_LEVEL) << "enum level " << level;
        EXPECT_EQ(r.needed, kPoisonCount);
        EXPECT_EQ(r.returned, kPoisonCount);
        EXPECT_TRUE(Untouched(r.buffer));
    }
}

TEST_F(QueryProtocolTest, ANullCountPointerIsRefusedAndNothingIsWritten)
{
    QueryResult r = Enum(handle_, 1, 4096, 4096, true, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ZEM_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(r.needed, kPoisonCount);
    EXPECT_TRUE(Untouched(r.buffer));
}

// ---- Output pointers into the handle's own block ----------------------------

// The image and the eight bytes before it (its live tag and loaded length) are
// writable memory, so no probe refuses a pointer into them; yet a count stored
// over entryCount, or a buffer filled over the tag, would break the handle for
// every later call and its close. Such a pointer is refused with
// ERROR_INVALID_PARAMETER where its own check stands, and the block stays as
// it was. Offsets are from the handle; the image holds kFileSize bytes.
class OutputIntoTheImageTest : public QueryProtocolTest {
protected:
    static constexpr std::ptrdiff_t kFileSize = facts::FileSize(kEntries);

    std::vector<uint8_t> Block() const
    {
        const uint8_t *image = reinterpret_cast<const uint8_t *>(handle_);
        return std::vector<uint8_t>(image - 8, image + kFileSize);
    }
    uint8_t *At(std::ptrdiff_t offset) const { return reinterpret_cast<uint8_t *>(handle_) + offset; }
};

struct WordPlace {
    const char *name;
    std::ptrdiff_t offset;
};

const WordPlace kWordPlaces[] = {
    {"AcrossTheBlocksStart", -10},
    {"LiveTag", -8},
    {"LoadedLength", -4},
    {"Magic", 0},
    {"EntryCount", 12},
    {"InAnEntry", 1001},
    {"AcrossTheEnd", facts::FileSize(10) - 2},
};

TEST_F(OutputIntoTheImageTest, ARequiredSizeWordInsideTheBlockIsRefusedBeforeAnyWrite)
{
    const std::vector<uint8_t> before = Block();
    for (const SizeCase &c : kSizes) {
        for (const WordPlace &place : kWordPlaces) {
            SCOPED_TRACE(testing::Message()
                         << (c.enumeration ? "enum" : "info") << " level " << c.level << ", " << place.name);
            std::vector<uint8_t> buffer(c.required, kPoisonByte);
            ZEM_DWORD returned = kPoisonCount;
            auto *needed = reinterpret_cast<ZEM_DWORD *>(At(place.offset));
            host::SetLastError(host::kPoisonError);
            ZEM_BOOL ok = c.enumeration
                              ? table_.pfnEnumEntries(handle_, c.level, buffer.data(), c.required, needed, &returned)
                              : table_.pfnGetInfo(handle_, c.level, buffer.data(), c.required, needed);
            EXPECT_FALSE(ok);
            EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
            EXPECT_EQ(returned, kPoisonCount);
            EXPECT_TRUE(Untouched(buffer));
            ASSERT_EQ(Block(), before);
            // The level check comes first.
            EXPECT_FALSE(table_.pfnGetInfo(handle_, 9, buffer.data(), c.required, needed));
            EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_LEVEL);
        }
    }
    QueryResult after = Enum(handle_, 3, kEntryRecordSizes[3] * kEntries, kEntryRecordSizes[3] * kEntries);
    EXPECT_TRUE(after.ok) << "error " << after.error;
}

TEST_F(OutputIntoTheImageTest, ACountWordInsideTheBlockIsRefusedBeforeAnyWrite)
{
    const std::vector<uint8_t> before = Block();
    for (const SizeCase &c : kSizes) {
        if (!c.enumeration) {
            continue;
        }
        for (const WordPlace &place : kWordPlaces) {
            SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << place.name);
            std::vector<uint8_t> buffer(c.required, kPoisonByte);
            ZEM_DWORD needed = kPoisonCount;
            host::SetLastError(host::kPoisonError);
            EXPECT_FALSE(table_.pfnEnumEntries(handle_, c.level, buffer.data(), c.required, &needed,
                                               reinterpret_cast<ZEM_DWORD *>(At(place.offset))));
            EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
            EXPECT_EQ(needed, kPoisonCount);
            EXPECT_TRUE(Untouched(buffer));
            ASSERT_EQ(Block(), before);
        }
    }
}

// A buffer that shares a byte with the block fails where an unwritable buffer
// fails: after the size test, with the size and the count reported.
TEST_F(OutputIntoTheImageTest, ABufferOverlappingTheBlockFailsWhereAnUnwritableOneWould)
{
    const std::vector<uint8_t> before = Block();
    for (const SizeCase &c : kSizes) {
        const std::ptrdiff_t required = c.required;
        const std::ptrdiff_t kStarts[] = {-8 - required + 1, -8, -4, 0, 12, kFileSize - 1};
        for (std::ptrdiff_t start : kStarts) {
            SCOPED_TRACE(testing::Message()
                         << (c.enumeration ? "enum" : "info") << " level " << c.level << ", buffer at " << start);
            QueryResult refused = Query(c, c.required, 0, At(start));
            EXPECT_FALSE(refused.ok);
            EXPECT_EQ(refused.error, ZEM_ERROR_INVALID_PARAMETER);
            EXPECT_EQ(refused.needed, c.required);
            EXPECT_EQ(refused.returned, c.enumeration ? kEntries : kPoisonCount);
            QueryResult small = Query(c, c.required - 1, 0, At(start));
            EXPECT_FALSE(small.ok);
            EXPECT_EQ(small.error, ZEM_ERROR_INSUFFICIENT_BUFFER);
            ASSERT_EQ(Block(), before);
        }
    }
    QueryResult after = GetInfo(handle_, 1, kInfoRecordSizes[1], kInfoRecordSizes[1]);
    EXPECT_TRUE(after.ok) << "error " << after.error;
}

// The block's edges, byte for byte: a buffer that ends exactly at the block's
// first byte (the live tag at h - 8) or starts exactly at its end (h plus the
// loaded bytes) shares none of it and is filled; one byte further in at either
// edge is refused with 87, nothing written; so is a buffer whose required
// bytes stop short of the block but whose cbBuf, 8 bytes more, reaches into
// it. The memory just outside the block is the heap's: the test puts back
// what the library wrote there before anything allocates.
TEST_F(OutputIntoTheImageTest, TheBlocksEdgesAreExactToTheByte)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the buffers beside the block lie in the heap's own bytes, which AddressSanitizer reports";
#else
    const std::vector<uint8_t> before = Block();
    for (const SizeCase &c : kSizes) {
        SCOPED_TRACE(testing::Message() << (c.enumeration ? "enum" : "info") << " level " << c.level);
        const std::ptrdiff_t required = c.required;
        struct Edge {
            const char *name;
            std::ptrdiff_t start;
            ZEM_DWORD cbBuf;
            bool filled;
        };
        const Edge kEdges[] = {
            {"ending at the tag", -8 - required, c.required, true},
            {"starting at the end", kFileSize, c.required, true},
            {"one byte into the tag", -8 - required + 1, c.required, false},
            {"one byte before the end", kFileSize - 1, c.required, false},
            {"a spare tail into the tag", -8 - required - 8 + 1, c.required + 8, false},
        };
        for (const Edge &edge : kEdges) {
            SCOPED_TRACE(edge.name);
            // Copies on the stack: the heap's block next door may be one
            // the library is about to write over.
            uint8_t *buffer = At(edge.start);
            uint8_t blockCopy[8 + kFileSize];
            std::memcpy(blockCopy, At(-8), sizeof blockCopy);
            uint8_t kept[kEntryRecordSizes[3] * kEntries + 8];
            ASSERT_LE(edge.cbBuf, sizeof kept);
            std::memcpy(kept, buffer, edge.cbBuf);
            // Poisoned outside the block only: the block's own bytes are
            // compared with `before`.
            auto outside = [&](std::ptrdiff_t i) {
                std::ptrdiff_t offset = edge.start + i;
                return offset < -8 || offset >= kFileSize;
            };
            for (std::ptrdiff_t i = 0; i < edge.cbBuf; i++) {
                if (outside(i)) {
                    buffer[i] = kPoisonByte;
                }
            }
            ZEM_DWORD needed = kPoisonCount, returned = kPoisonCount;
            host::SetLastError(host::kPoisonError);
            ZEM_BOOL ok = c.enumeration
                              ? table_.pfnEnumEntries(handle_, c.level, buffer, edge.cbBuf, &needed, &returned)
                              : table_.pfnGetInfo(handle_, c.level, buffer, edge.cbBuf, &needed);
            uint32_t error = host::LastError();
            bool untouched = true;
            for (std::ptrdiff_t i = 0; i < edge.cbBuf; i++) {
                untouched = untouched && (!outside(i) || buffer[i] == kPoisonByte);
            }
            bool blockKept = std::memcmp(At(-8), blockCopy, sizeof blockCopy) == 0;
            // Put back before anything allocates; the block is compared then.
            for (std::ptrdiff_t i = 0; i < edge.cbBuf; i++) {
                if (outside(i)) {
                    buffer[i] = kept[i];
                }
            }
            EXPECT_EQ(ok != 0, edge.filled) << "error " << error;
            EXPECT_EQ(needed, c.required);
            if (!edge.filled) {
                EXPECT_EQ(error, ZEM_ERROR_INVALID_PARAMETER);
                EXPECT_TRUE(untouched);
            }
            ASSERT_TRUE(blockKept);
        }
    }
    EXPECT_EQ(Block(), before);
#endif
}

// Bytes past totalSize are loaded (the file may hold more than its data set)
// and so belong to the block: a buffer there is refused and they stay.
TEST(LoadedBytesPastTheDataSetTest, AreTheHandlesAndStayUnwritten)
{
    constexpr std::size_t kTrailing = 600;
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"trailing", 1);
    spec.trailing.assign(kTrailing, 0x5A);
    blackbox::TestFile file(blackbox::InScratch("trailing.zem"), zem::BuildDataFile(spec));
    blackbox::OpenFile opened(file.path());
    ASSERT_TRUE(opened.ok());
    uint8_t *past = reinterpret_cast<uint8_t *>(opened.handle()) + facts::FileSize(1);
    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    ZEM_DWORD needed = kPoisonCount, returned = kPoisonCount;
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table.pfnEnumEntries(opened.handle(), 3, past + 8, sizeof(ZEM_ENTRY_3), &needed, &returned));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table.pfnGetInfo(opened.handle(), 1, nullptr, 0, reinterpret_cast<ZEM_DWORD *>(past + 100)));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(blackbox::HandleBytes(opened.handle(), facts::FileSize(1) + kTrailing), zem::BuildDataFile(spec));
}

// Output words and buffers whose bytes would run past the end of the address
// space: no system has memory there, and natively that is all the check sees.
TEST_F(QueryProtocolTest, OutputsThatWrapAroundTheAddressSpaceAreRefusedUnwritten)
{
    auto *wrappingWord = reinterpret_cast<ZEM_DWORD *>(~static_cast<uintptr_t>(1));
    auto *wrappingBuffer = reinterpret_cast<uint8_t *>(~static_cast<uintptr_t>(15));
    ZEM_DWORD needed = kPoisonCount, returned = kPoisonCount;
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table_.pfnGetInfo(handle_, 1, nullptr, 0, wrappingWord));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table_.pfnEnumEntries(handle_, 1, nullptr, 0, &needed, wrappingWord));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table_.pfnEnumEntries(handle_, 1, nullptr, 0, wrappingWord, &returned));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(needed, kPoisonCount);
    EXPECT_EQ(returned, kPoisonCount);

    // The buffer is tested after the sizes are reported.
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table_.pfnGetInfo(handle_, 1, wrappingBuffer, 118, &needed));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(needed, 118u);
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table_.pfnEnumEntries(handle_, 2, wrappingBuffer, 154 * kEntries, &needed, &returned));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(needed, 154 * kEntries);
    EXPECT_EQ(returned, kEntries);
}

TEST_F(QueryProtocolTest, HandlesThatAreNotOpenImagesAreRefusedBeforeAnythingElse)
{
    blackbox::OpenResult closed = blackbox::OpenNarrow(file_->path());
    ASSERT_TRUE(closed.ok);
    ASSERT_TRUE(table_.pfnClose(closed.handle));
    std::vector<uint8_t> bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"copy", 1));
    blackbox::Lookalike lookalike(bytes);

    const HZEMDATA kBad[] = {nullptr, ZEM_INVALID_DATA_HANDLE, closed.handle, lookalike.handle()};
    for (HZEMDATA handle : kBad) {
        SCOPED_TRACE(testing::Message() << "handle " << handle);
        // Even an unknown level is reported as a bad handle: the handle comes first.
        for (ZEM_DWORD level : {1u, 9u}) {
            QueryResult info = GetInfo(handle, level, 4096, 4096);
            EXPECT_FALSE(info.ok);
            EXPECT_EQ(info.error, ZEM_ERROR_INVALID_HANDLE);
            EXPECT_EQ(info.needed, kPoisonCount);
            EXPECT_TRUE(Untouched(info.buffer));
            QueryResult entries = Enum(handle, level, 4096, 4096);
            EXPECT_FALSE(entries.ok);
            EXPECT_EQ(entries.error, ZEM_ERROR_INVALID_HANDLE);
            EXPECT_EQ(entries.needed, kPoisonCount);
            EXPECT_EQ(entries.returned, kPoisonCount);
            EXPECT_TRUE(Untouched(entries.buffer));
        }
    }
}

// ---- Another handle's block --------------------------------------------------

// A host's stray output for one handle can land on another handle's block: a
// level-3 record written 132 bytes before the second handle leaves its live
// tag (under the short second key's unwritten units) and puts the crafted
// file's numbers over its loaded length and header, claiming 40 entries where
// it loaded one. The second handle must then be refused with
// ERROR_INVALID_HANDLE, never read by the claimed length. The stray record also
// overwrites 124 bytes of the heap before that block, which the test puts back
// before anything allocates, so that the block can be closed.
TEST_F(QueryProtocolTest, AStrayRecordOverAnotherHandlesLengthAndHeaderMakesThatHandleRefused)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the stray record lands in the heap's bytes before the block, which AddressSanitizer rightly "
                    "reports as the host's fault";
#else
    constexpr std::ptrdiff_t kBefore = 132;
    constexpr std::size_t kRecord = sizeof(ZEM_ENTRY_3);
    constexpr uint32_t kClaimed = 40;
    blackbox::TestFile victimFile(blackbox::InScratch("victim.zem"),
                                  zem::BuildDataFile(zem::MakeDataSet(3, 4, u"victim", 1)));
    blackbox::OpenFile victim(victimFile.path());
    ASSERT_TRUE(victim.ok());
    uint8_t *target = reinterpret_cast<uint8_t *>(victim.handle()) - kBefore;

    // The bytes the record must put from offset 128 on: a loaded length and a
    // header (the victim's own, with the claimed count and its size) that pass
    // every test of the header.
    std::vector<uint8_t> header = blackbox::HandleBytes(victim.handle(), 18);
    zem::PutU32(header, facts::kTotalSizeOffset, facts::FileSize(kClaimed));
    zem::PutU32(header, facts::kEntryCountOffset, kClaimed);
    std::vector<uint8_t> wanted(kRecord, 0);
    zem::PutU32(wanted, kBefore - 4, facts::FileSize(kClaimed));
    std::copy(header.begin(), header.end(), wanted.begin() + kBefore);
    // The record's number members there, filled from the entry's fields of
    // the same names (ZEM_ENTRY_3's layout, zem.h).
    struct Member {
        const char *name;
        std::size_t offset, size;
    };
    const Member kMembers[] = {
        {"word01", offsetof(ZEM_ENTRY_3, word01), 2}, {"word02", offsetof(ZEM_ENTRY_3, word02), 2},
        {"word03", offsetof(ZEM_ENTRY_3, word03), 2}, {"word05", offsetof(ZEM_ENTRY_3, word05), 2},
        {"word07", offsetof(ZEM_ENTRY_3, word07), 2}, {"word11", offsetof(ZEM_ENTRY_3, word11), 2},
        {"word12", offsetof(ZEM_ENTRY_3, word12), 2}, {"dword1", offsetof(ZEM_ENTRY_3, dword1), 4},
        {"dword2", offsetof(ZEM_ENTRY_3, dword2), 4},
    };
    zem::DataFileSpec crafted = zem::MakeDataSet(5, 6, u"crafted", 1);
    crafted.entries[0] = zem::MakeEntry(7, u"k", u"s");
    for (const Member &m : kMembers) {
        uint32_t value = 0;
        for (std::size_t i = 0; i < m.size; i++) {
            value |= static_cast<uint32_t>(wanted[m.offset + i]) << (8 * i);
        }
        crafted.entries[0].SetNumber(m.name, value);
    }
    blackbox::TestFile craftedFile(blackbox::InScratch("crafted.zem"), zem::BuildDataFile(crafted));
    blackbox::OpenFile attacker(craftedFile.path());
    ASSERT_TRUE(attacker.ok());
    const uintptr_t attackerBlock = reinterpret_cast<uintptr_t>(attacker.handle()) - 8;
    const uintptr_t from = reinterpret_cast<uintptr_t>(target);
    if (from < attackerBlock + 8 + facts::FileSize(1) && attackerBlock < from + kRecord) {
        GTEST_SKIP() << "the heap placed the crafted file's block where the stray record would land";
    }

    // Nothing below allocates until the heap's bytes are back, and what it
    // reads is on the stack: the heap's bytes next door may be the ones the
    // stray record lands on.
    uint8_t kept[kRecord];
    std::memcpy(kept, target, kRecord);
    uint8_t landing[4 + 18];
    std::memcpy(landing, &wanted[kBefore - 4], sizeof landing);
    ZEM_DWORD needed = kPoisonCount, returned = kPoisonCount;
    ZEM_BOOL strayOk = table_.pfnEnumEntries(attacker.handle(), 3, target, kRecord, &needed, &returned);
    const bool lengthWritten = std::memcmp(target + kBefore - 4, landing, sizeof landing) == 0;
    ZEM_DWORD victimNeeded = kPoisonCount, victimReturned = kPoisonCount;
    uint8_t info[sizeof(ZEM_SET_INFO_1)];
    host::SetLastError(host::kPoisonError);
    ZEM_BOOL infoOk = table_.pfnGetInfo(victim.handle(), 1, info, sizeof info, &victimNeeded);
    uint32_t infoError = host::LastError();
    host::SetLastError(host::kPoisonError);
    ZEM_BOOL enumOk = table_.pfnEnumEntries(victim.handle(), 1, nullptr, 0, &victimNeeded, &victimReturned);
    uint32_t enumError = host::LastError();
    std::memcpy(target, kept, kRecord);

    ASSERT_TRUE(strayOk) << "the stray output was refused (error " << host::LastError() << ")";
    ASSERT_TRUE(lengthWritten) << "the crafted record did not land as planned";
    EXPECT_FALSE(infoOk);
    EXPECT_EQ(infoError, ZEM_ERROR_INVALID_HANDLE);
    EXPECT_FALSE(enumOk);
    EXPECT_EQ(enumError, ZEM_ERROR_INVALID_HANDLE);
    EXPECT_EQ(victimReturned, kPoisonCount) << "the victim reported its count from the stray header";
    // Its own bytes back, the victim is an image again.
    QueryResult after = Enum(victim.handle(), 1, 0, 0);
    EXPECT_EQ(after.error, ZEM_ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(after.returned, 1u);
#endif
}

}  // namespace
