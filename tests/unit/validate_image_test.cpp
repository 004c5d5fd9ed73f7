// validate_image_test.cpp -- the verdicts of the validator, which the library
// acts on and zemtool reports.
#include <gtest/gtest.h>

#include <functional>

#include "data_file_builder.h"
#include "image_fixture.h"
#include "operations.h"
#include "platform.h"
#include "validate_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct VerdictCase {
    const char *name;
    std::function<void(Bytes &)> damage;
    ImageVerdict expected;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const VerdictCase &c, std::ostream *os) { *os << c.name; }

const VerdictCase kCases[] = {
    {"Valid", [](Bytes &) {}, IMAGE_USABLE},
    {"ShorterThanFixedHeader", [](Bytes &b) { b.resize(15); }, IMAGE_HEADER_TRUNCATED},
    {"TotalSizePastLoadedBytes", [](Bytes &b) { b.pop_back(); }, IMAGE_TOTAL_SIZE_OUTSIDE},
    {"BadMagic", [](Bytes &b) { b[0] = 'z'; }, IMAGE_BAD_MAGIC},
    {"NoEntries", [](Bytes &b) { zem::PutU32(b, 12, 0); }, IMAGE_NO_ENTRIES},
    {"TooManyEntries", [](Bytes &b) { zem::PutU32(b, 12, 257); }, IMAGE_TOO_MANY_ENTRIES},
    {"VersionOne", [](Bytes &b) { zem::PutU32(b, 4, 1); }, IMAGE_BAD_VERSION},
    {"TotalSizeMismatch", [](Bytes &b) { zem::PutU32(b, 8, 150 + 361); }, IMAGE_TOTAL_SIZE_MISMATCH},
    // The order of the tests: the magic is looked at before the count.
    {"BadMagicAndNoEntries",
     [](Bytes &b) {
         b[1] = 'X';
         zem::PutU32(b, 12, 0);
     },
     IMAGE_BAD_MAGIC},
};

class VerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictTest, NamesTheFirstTestThatFails)
{
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"verdicts", 2));
    GetParam().damage(bytes);
    Image image = MakeImage(bytes);

    EXPECT_EQ(ExamineImage(image.get()), GetParam().expected);
    PlatformSetLastError(0);
    EXPECT_EQ(ValidateImage(image.get()) != 0, GetParam().expected == IMAGE_USABLE);
    EXPECT_EQ(PlatformGetLastError(),
              GetParam().expected == IMAGE_USABLE ? 0u : ZEM_ERROR_INVALID_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(Cases, VerdictTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ValidateImageTest, ALoadedLengthBelowTotalSizeIsRefused)
{
    // An image whose read delivered fewer bytes than were allocated: the zeros
    // at its end are not data.
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"short", 2));
    Image image = MakeImage(bytes);
    SetImageLoadedLength(image.get(), static_cast<uint32_t>(bytes.size() - 1));
    EXPECT_EQ(ExamineImage(image.get()), IMAGE_TOTAL_SIZE_OUTSIDE);
}

TEST(ValidateImageTest, MemoryWithoutTheLiveTagIsNoImage)
{
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"copy", 1));
    Bytes lookalike(IMAGE_PREFIX_SIZE, 0);
    lookalike.insert(lookalike.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(ExamineImage(lookalike.data() + IMAGE_PREFIX_SIZE), IMAGE_NOT_LIVE);
    EXPECT_FALSE(IsLiveImageHandle(lookalike.data() + IMAGE_PREFIX_SIZE));
}

TEST(ValidateImageTest, AddressesWithoutRoomForThePrefixAreNotAccessible)
{
    // Natively a handle is judged by its tag and length, never probed, so only
    // values that cannot have a prefix below them are refused unread.
    for (uintptr_t address : {uintptr_t(0), uintptr_t(4), ~uintptr_t(0)}) {
        EXPECT_EQ(ExamineImage(reinterpret_cast<const uint8_t *>(address)), IMAGE_NOT_ACCESSIBLE)
            << "address " << address;
    }
}

TEST(ValidateImageTest, EveryVerdictHasItsOwnText)
{
    EXPECT_STREQ(DescribeImageVerdict(IMAGE_TOO_MANY_ENTRIES), "the entry count is above 256");
    EXPECT_STRNE(DescribeImageVerdict(IMAGE_BAD_MAGIC), DescribeImageVerdict(IMAGE_BAD_VERSION));
}

}  // namespace

namespace {

TEST(ValidateImageTest, QueriesRefuseAnImageOfMoreThan256Entries)
{
    // No open can produce such an image any more; a query must still refuse one.
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"big", 257);
    Image image = MakeImage(zem::BuildDataFile(spec));
    HZEMDATA handle = reinterpret_cast<HZEMDATA>(image.get());
    ZEM_DWORD needed = 0, count = 0;
    PlatformSetLastError(0);
    EXPECT_FALSE(GetDataSetInfo(handle, 1, nullptr, 0, &needed));
    EXPECT_EQ(PlatformGetLastError(), ZEM_ERROR_INVALID_HANDLE);
    EXPECT_FALSE(EnumDataEntries(handle, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(PlatformGetLastError(), ZEM_ERROR_INVALID_HANDLE);
    EXPECT_EQ(count, 0u);
}

}  // namespace
