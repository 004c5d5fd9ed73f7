// damaged_file_test.cpp -- every way a file can fail validation, one row each.
#include <functional>

#include "blackbox.h"
#include "format_facts.h"

namespace {

using namespace facts;
using Bytes = std::vector<uint8_t>;

struct DamageCase {
    const char *name;
    std::size_t entries;
    std::function<void(Bytes &)> damage;
    bool accepted;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const DamageCase &c, std::ostream *os) { *os << c.name; }

void SetByte(Bytes &b, std::size_t offset, uint8_t value) { b.at(offset) = value; }

const DamageCase kCases[] = {
    {"OneEntry", 1, [](Bytes &) {}, true},
    {"MostEntries256", kMaxEntries, [](Bytes &) {}, true},
    {"ExtraBytesAfterTotalSize", 2, [](Bytes &b) { b.insert(b.end(), 100, 0xEE); }, true},
    {"MagicInLowerCase", 1, [](Bytes &b) { b[0] = 'z'; b[1] = 'e'; b[2] = 'm'; b[3] = 'f'; }, false},
    {"MagicOtherBytes", 1, [](Bytes &b) { SetByte(b, 3, 'X'); }, false},
    {"VersionInWrongByteOrder", 1, [](Bytes &b) { zem::PutU32(b, kVersionOffset, 1); }, false},
    {"VersionZero", 1, [](Bytes &b) { zem::PutU32(b, kVersionOffset, 0); }, false},
    {"CountZeroHeaderOnly", 1,
     [](Bytes &b) {
         b.resize(kHeaderSize);
         zem::PutU32(b, kTotalSizeOffset, kHeaderSize);
         zem::PutU32(b, kEntryCountOffset, 0);
     },
     false},
    {"Count257WithMatchingTotalSize", kMaxEntries + 1, [](Bytes &) {}, false},
    {"Count257WhateverTotalSize", 2, [](Bytes &b) { zem::PutU32(b, kEntryCountOffset, kMaxEntries + 1); }, false},
    {"CountAllOnes", 2, [](Bytes &b) { zem::PutU32(b, kEntryCountOffset, 0xFFFFFFFFu); }, false},
    {"TotalSizeOneLarger", 2, [](Bytes &b) { zem::PutU32(b, kTotalSizeOffset, FileSize(2) + 1); }, false},
    {"TotalSizeOneSmaller", 2, [](Bytes &b) { zem::PutU32(b, kTotalSizeOffset, FileSize(2) - 1); }, false},
    {"TotalSizeBeyondTheFile", 2,
     [](Bytes &b) {
         zem::PutU32(b, kTotalSizeOffset, FileSize(3));
         zem::PutU32(b, kEntryCountOffset, 3);
     },
     false},
    {"FileOneByteShort", 2, [](Bytes &b) { b.pop_back(); }, false},
    {"OnlyTheFixedHeader", 1, [](Bytes &b) { b.resize(kFixedHeaderSize); }, false},
    {"ShorterThanTheFixedHeader", 1, [](Bytes &b) { b.resize(kFixedHeaderSize - 6); }, false},
    {"OneByte", 1, [](Bytes &b) { b.resize(1); }, false},
};

class DamagedFileTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFileTest, OpenAcceptsOnlyValidFiles)
{
    const DamageCase &c = GetParam();
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"damage", c.entries));
    c.damage(bytes);
    blackbox::TestFile file(blackbox::InScratch(std::string(c.name) + ".zem"), bytes);

    blackbox::OpenResult opened = blackbox::OpenNarrow(file.path());
    if (c.accepted) {
        ASSERT_TRUE(opened.ok) << "last error " << opened.error;
        EXPECT_EQ(blackbox::HandleBytes(opened.handle, bytes.size()), bytes);
        EXPECT_TRUE(host::NarrowTable().pfnClose(opened.handle));
    } else {
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, ZEM_ERROR_INVALID_HANDLE);
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, DamagedFileTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
