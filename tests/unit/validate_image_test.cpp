// validate_image_test.cpp -- the verdicts of the validator, which the library
// acts on and zemtool reports.
#include <gtest/gtest.h>

#include <cstring>

#include "damaged_files.h"
#include "data_file_builder.h"
#include "format_facts.h"
#include "datafile/image_verdict.h"
#include "datafile/validate_image.h"
#include "image_copy.h"
#include "interface/operations.h"
#include "platform/platform.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every damaged file, judged as the open judges the bytes it loaded.
class VerdictTest : public ::testing::TestWithParam<damaged_files::DamageCase> {};

TEST_P(VerdictTest, NamesTheFirstTestThatFails)
{
    const damaged_files::DamageCase &c = GetParam();
    zem::OwnedImage image = support::ImageCopy(damaged_files::LoadedBytes(c));

    EXPECT_STREQ(zem::ImageVerdictName(zem::ExamineImage(image.get())), c.accepted ? "Usable" : c.failedTest);
    // A query acts on the verdict: any refusal is ERROR_INVALID_HANDLE.
    zem::platform::SetLastError(0);
    ZEM_DWORD needed = 0;
    EXPECT_EQ(zem::GetDataSetInfo(reinterpret_cast<HZEMDATA>(image.get()), 1, nullptr, 0, &needed) != 0, false);
    EXPECT_EQ(zem::platform::GetLastError(), c.accepted ? ZEM_ERROR_INSUFFICIENT_BUFFER : ZEM_ERROR_INVALID_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, VerdictTest, ::testing::ValuesIn(damaged_files::kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ValidateImageTest, ALoadedLengthBelowTotalSizeIsRefused)
{
    // An image whose read delivered fewer bytes than were allocated: the zeros
    // at its end are not data.
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"short", 2));
    zem::OwnedImage image = support::ImageCopy(bytes);
    image.SetLoadedLength(static_cast<uint32_t>(bytes.size() - 1));
    EXPECT_EQ(zem::ExamineImage(image.get()), zem::ImageVerdict::TotalSizeOutside);
}

TEST(ValidateImageTest, ALoadedLengthWrittenOverThePrefixMakesTheBlockNoImage)
{
    // A stray write over the prefix's length word (bytes 4..7 before the
    // image) that leaves the tag: whether it claims more bytes or fewer, the
    // block is no image, so no query reads by that length.
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"steered", 1));
    zem::OwnedImage image = support::ImageCopy(bytes);
    uint8_t *length = image.get() - 4;
    const uint32_t kLengths[] = {facts::FileSize(40), static_cast<uint32_t>(bytes.size()) - 1, 0xFFFFFFFFu};
    for (uint32_t claimed : kLengths) {
        uint8_t kept[4];
        std::memcpy(kept, length, sizeof kept);
        zem::WriteLittleEndian32(length, claimed);
        EXPECT_EQ(zem::ExamineImage(image.get()), zem::ImageVerdict::NotLive) << "length " << claimed;
        std::memcpy(length, kept, sizeof kept);
        EXPECT_EQ(zem::ExamineImage(image.get()), zem::ImageVerdict::Usable);
    }
}

TEST(ValidateImageTest, TheBlockEndsAtTheLoadedBytesNotAtTheAllocation)
{
    // A read that delivered fewer bytes than were allocated (the file shrank
    // under it): the allocation's tail after the loaded bytes is no part of
    // the handle's block, so a buffer there is the caller's to fill.
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"shrunk", 1));
    constexpr uint32_t kSpare = sizeof(ZEM_SET_INFO_1) + 16;
    Bytes allocated = bytes;
    allocated.resize(bytes.size() + kSpare, 0xA5);
    zem::OwnedImage image = support::ImageCopy(allocated);
    image.SetLoadedLength(static_cast<uint32_t>(bytes.size()));
    uint8_t *after = image.get() + bytes.size();
    ZEM_DWORD needed = 0;
    ASSERT_TRUE(
        zem::GetDataSetInfo(reinterpret_cast<HZEMDATA>(image.get()), 1, after, sizeof(ZEM_SET_INFO_1), &needed));
    EXPECT_NE(std::memcmp(after, allocated.data() + bytes.size(), sizeof(ZEM_SET_INFO_1)), 0) << "nothing written";
    // One byte earlier, the buffer shares the last loaded byte and is refused.
    zem::platform::SetLastError(0);
    EXPECT_FALSE(
        zem::GetDataSetInfo(reinterpret_cast<HZEMDATA>(image.get()), 1, after - 1, sizeof(ZEM_SET_INFO_1), &needed));
    EXPECT_EQ(zem::platform::GetLastError(), ZEM_ERROR_INVALID_PARAMETER);
}

TEST(ValidateImageTest, MemoryWithoutTheLiveTagIsNoImage)
{
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"copy", 1));
    Bytes lookalike(zem::kImagePrefixSize, 0);
    lookalike.insert(lookalike.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(zem::ExamineImage(lookalike.data() + zem::kImagePrefixSize), zem::ImageVerdict::NotLive);
    EXPECT_FALSE(zem::IsLiveImageHandle(lookalike.data() + zem::kImagePrefixSize));
}

TEST(ValidateImageTest, AddressesWithoutRoomForThePrefixAreNotAccessible)
{
    // Natively a handle is judged by its tag and length, never probed, so only
    // values that cannot have a prefix below them are refused unread.
    for (uintptr_t address : {uintptr_t(0), uintptr_t(4), ~uintptr_t(0)}) {
        EXPECT_EQ(zem::ExamineImage(reinterpret_cast<const uint8_t *>(address)), zem::ImageVerdict::NotAccessible)
            << "address " << address;
    }
}

TEST(ValidateImageTest, EveryVerdictHasItsOwnText)
{
    // The texts that name the format's numbers, made from its constants.
    EXPECT_STREQ(zem::DescribeImageVerdict(zem::ImageVerdict::TooManyEntries), "the entry count is above 256");
    EXPECT_STREQ(zem::DescribeImageVerdict(zem::ImageVerdict::HeaderTruncated),
                 "shorter than the 16 bytes of the fixed header");
    EXPECT_STREQ(zem::DescribeImageVerdict(zem::ImageVerdict::BadMagic), "the magic is not \"ZEMF\"");
    EXPECT_STREQ(zem::DescribeImageVerdict(zem::ImageVerdict::BadVersion),
                 "the version is not 0x01000000 (bytes 00 00 00 01)");
    EXPECT_STREQ(zem::DescribeImageVerdict(zem::ImageVerdict::TotalSizeMismatch),
                 "totalSize is not 150 + 361 x the entry count");
    EXPECT_STRNE(zem::DescribeImageVerdict(zem::ImageVerdict::BadMagic),
                 zem::DescribeImageVerdict(zem::ImageVerdict::BadVersion));
}

}  // namespace

namespace {

TEST(ValidateImageTest, QueriesRefuseAnImageOfMoreThan256Entries)
{
    // No open can produce such an image any more; a query must still refuse one.
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"big", 257);
    zem::OwnedImage image = support::ImageCopy(zem::BuildDataFile(spec));
    HZEMDATA handle = reinterpret_cast<HZEMDATA>(image.get());
    ZEM_DWORD needed = 0, count = 0;
    zem::platform::SetLastError(0);
    EXPECT_FALSE(zem::GetDataSetInfo(handle, 1, nullptr, 0, &needed));
    EXPECT_EQ(zem::platform::GetLastError(), ZEM_ERROR_INVALID_HANDLE);
    EXPECT_FALSE(zem::EnumDataEntries(handle, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(zem::platform::GetLastError(), ZEM_ERROR_INVALID_HANDLE);
    EXPECT_EQ(count, 0u);
}

}  // namespace
