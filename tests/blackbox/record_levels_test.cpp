// record_levels_test.cpp -- every record of every level, byte for byte, against
// what it must hold: fields taken from the DataFileSpec the file was built from, strings
// cut to their capacity less one, and every byte not a field's left as it was.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "blackbox.h"
#include "format_facts.h"
#include "query/record_layouts.h"

namespace {

using facts::kEntryRecordSizes;
using facts::kInfoRecordSizes;

constexpr uint8_t kPattern = 0x5C;

// A record as the library must write it over a buffer of kPattern bytes, made
// from the record's layout: numbers and blocks as stored, strings cut to their
// capacity less one and terminated, and every byte after a terminator left as
// the caller had it.
template <std::size_t N> std::vector<uint8_t> ExpectedRecord(const std::array<zem::records::RecordField, N> &layout,
                                                             const std::vector<uint8_t> &source)
{
    std::vector<uint8_t> record(zem::records::RecordSize(layout), kPattern);
    for (const zem::records::RecordField &f : layout) {
        const uint8_t *from = source.data() + f.sourceOffset;
        uint8_t *to = record.data() + f.field.offset;
        if (!f.field.isString()) {
            std::memcpy(to, from, f.field.size);
            continue;
        }
        const std::size_t unit = f.field.unitSize();
        std::size_t length = 0;
        while (length + 1 < f.field.units() &&
               std::any_of(from + unit * length, from + unit * (length + 1), [](uint8_t b) { return b != 0; })) {
            length++;
        }
        std::memcpy(to, from, unit * length);
        std::memset(to + unit * length, 0, unit);
    }
    return record;
}

std::vector<uint8_t> HeaderBytes(const zem::DataFileSpec &spec)
{
    std::vector<uint8_t> file = zem::BuildDataFile(spec);
    return std::vector<uint8_t>(file.begin(), file.begin() + zem::format::kHeaderSize);
}

void Append(std::vector<uint8_t> &bytes, const std::vector<uint8_t> &record)
{
    bytes.insert(bytes.end(), record.begin(), record.end());
}

// Names the first differing byte by record and offset within it.
void ExpectSameRecords(const std::vector<uint8_t> &actual, const std::vector<uint8_t> &expected, std::size_t recordSize)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); i++) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "record " << i / recordSize << ", offset " << i % recordSize << ": got 0x" << std::hex
                          << int(actual[i]) << ", expected 0x" << int(expected[i]);
            return;
        }
    }
}

// Strings at every boundary: full fields without a terminator, 31 units, empty,
// a narrow extension text of 16 non-zero characters, and a 5-character set name.
zem::DataFileSpec EdgeDataSet()
{
    zem::DataFileSpec spec = zem::MakeDataSet(0x81, 0x7F, u"short", 3, 5);
    zem::EntrySpec &full = spec.entries[0];
    full.SetWide("keyName1", std::u16string(32, u'K'));
    full.SetWide("keyName2", u"");
    full.SetWide("text1", std::u16string(16, u'\u00E9'));
    full.SetNarrow("extText1", std::string(16, 'x'));
    full.SetNarrow("extText2", "");
    zem::EntrySpec &almost = spec.entries[1];
    almost.SetWide("keyName1", std::u16string(31, u'\u4E2D'));
    almost.SetWide("text2", std::u16string(15, u't'));
    almost.SetNarrow("extText2", std::string(15, 'y'));
    return spec;
}

class RecordLevelsTest : public ::testing::Test {
protected:
    void Open(const zem::DataFileSpec &spec)
    {
        spec_ = spec;
        file_ = std::make_unique<blackbox::TestFile>(blackbox::InScratch("records.zem"), zem::BuildDataFile(spec));
        blackbox::OpenResult opened = blackbox::OpenNarrow(file_->path());
        ASSERT_TRUE(opened.ok);
        handle_ = opened.handle;
    }
    void TearDown() override
    {
        if (handle_ != nullptr) {
            table_.pfnClose(handle_);
        }
    }

    std::vector<uint8_t> Info(ZEM_DWORD level, std::size_t size)
    {
        std::vector<uint8_t> buffer(size, kPattern);
        ZEM_DWORD needed = 0;
        EXPECT_TRUE(table_.pfnGetInfo(handle_, level, buffer.data(), ZEM_DWORD(size), &needed));
        EXPECT_EQ(needed, size);
        return buffer;
    }

    std::vector<uint8_t> Entries(ZEM_DWORD level, std::size_t recordSize)
    {
        std::size_t size = recordSize * spec_.entries.size();
        std::vector<uint8_t> buffer(size, kPattern);
        ZEM_DWORD needed = 0, returned = 0;
        EXPECT_TRUE(table_.pfnEnumEntries(handle_, level, buffer.data(), ZEM_DWORD(size), &needed, &returned));
        EXPECT_EQ(needed, size);
        EXPECT_EQ(returned, spec_.entries.size());
        return buffer;
    }

    ZEM_FUNCTION_TABLE table_ = host::NarrowTable();
    zem::DataFileSpec spec_;
    std::unique_ptr<blackbox::TestFile> file_;
    HZEMDATA handle_ = nullptr;
};

TEST_F(RecordLevelsTest, SetInformationLevelsHoldTheHeaderFields)
{
    Open(EdgeDataSet());
    std::vector<uint8_t> expected1, expected2;
    Append(expected1, ExpectedRecord(zem::records::kSetInfo1, HeaderBytes(spec_)));
    Append(expected2, ExpectedRecord(zem::records::kSetInfo2, HeaderBytes(spec_)));
    ExpectSameRecords(Info(1, kInfoRecordSizes[1]), expected1, kInfoRecordSizes[1]);
    ExpectSameRecords(Info(2, kInfoRecordSizes[2]), expected2, kInfoRecordSizes[2]);
}

TEST_F(RecordLevelsTest, LevelTwoReportsTheFourthValue)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 1, u"values", 1);
    spec.header.SetNumber("setValue1", 7).SetNumber("setValue2", 8).SetNumber("setValue3", 8);
    spec.header.SetNumber("setValue4", 9);
    Open(spec);
    std::vector<uint8_t> record = Info(2, kInfoRecordSizes[2]);
    uint32_t value;
    std::memcpy(&value, record.data() + offsetof(ZEM_SET_INFO_2, setValue4), 4);
    EXPECT_EQ(value, 9u);
}

TEST_F(RecordLevelsTest, ASetNameFillingItsFieldIsCutToThirtyOneUnits)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 1, std::u16string(32, u'N'), 1);
    Open(spec);
    std::vector<uint8_t> record = Info(1, kInfoRecordSizes[1]);
    ZEM_SET_INFO_1 info;
    std::memcpy(&info, record.data(), sizeof info);
    ZEM_WCHAR last = info.setName[30], terminator = info.setName[31];
    EXPECT_EQ(last, ZEM_WCHAR('N'));
    EXPECT_EQ(terminator, ZEM_WCHAR(0));
}

TEST_F(RecordLevelsTest, EveryEntryLevelHoldsTheEntryFields)
{
    Open(EdgeDataSet());
    std::vector<uint8_t> expected1, expected2, expected3;
    for (const zem::EntrySpec &entry : spec_.entries) {
        Append(expected1, ExpectedRecord(zem::records::kEntry1, entry.bytes()));
        Append(expected2, ExpectedRecord(zem::records::kEntry2, entry.bytes()));
        Append(expected3, ExpectedRecord(zem::records::kEntry3, entry.bytes()));
    }
    for (uint32_t level : {1u, 2u, 3u}) {
        const std::vector<uint8_t> &expected = level == 1 ? expected1 : level == 2 ? expected2 : expected3;
        ExpectSameRecords(Entries(level, kEntryRecordSizes[level]), expected, kEntryRecordSizes[level]);
    }
}

TEST_F(RecordLevelsTest, OddOffsetsOfTheSecondLevelThreeRecord)
{
    Open(EdgeDataSet());
    std::vector<uint8_t> records = Entries(3, 259);
    const zem::EntrySpec &second = spec_.entries[1];
    const uint8_t *record1 = records.data() + 259;
    EXPECT_EQ(uint32_t(record1[155] | (record1[156] << 8)), second.Number("extWord1"));
    EXPECT_EQ(uint32_t(record1[257] | (record1[258] << 8)), second.Number("extWord7"));
    // The first entry's extText1 of 16 characters comes out as 15 and a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(records.data() + 225)), std::string(15, 'x'));
}

// A wide field of a record as it must come out of `text`: at most units - 1
// units and a terminator, then the caller's bytes.
std::vector<uint8_t> ExpectedWideField(const std::u16string &text, std::size_t units)
{
    std::vector<uint8_t> field(2 * units, kPattern);
    std::size_t kept = std::min(text.size(), units - 1);
    for (std::size_t i = 0; i <= kept; i++) {
        char16_t unit = i < kept ? text[i] : u'\0';
        field[2 * i] = static_cast<uint8_t>(unit);
        field[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
    return field;
}

// An entry's base part has the arrangement of ZEM_ENTRY_1, so the record's
// offsets serve for the entry's fields too.
TEST(EntryTextTest, TextsFillingTheirSixteenUnitsComeOutAsFifteenAndATerminator)
{
    // Sixteen distinct units, the first with a zero low byte: no terminator.
    std::u16string full;
    for (char16_t i = 0; i < 16; i++) {
        full.push_back(static_cast<char16_t>(0x4E00 + 0x101 * i));
    }
    const std::u16string shortText = u"ab";
    const std::pair<std::u16string, std::u16string> kTexts[] = {{full, full}, {full, shortText}, {shortText, full}};
    constexpr std::size_t kCount = std::size(kTexts);

    zem::DataFileSpec spec = zem::MakeDataSet(3, 4, u"texts", kCount, 6);
    for (std::size_t k = 0; k < kCount; k++) {
        spec.entries[k].SetWide("text1", kTexts[k].first).SetWide("text2", kTexts[k].second);
    }
    const std::vector<uint8_t> file = zem::BuildDataFile(spec);
    blackbox::TestFile stored(blackbox::InScratch("texts.zem"), file);
    blackbox::OpenFile opened(stored.path());
    ASSERT_TRUE(opened.ok());

    // Room for one more record, which must stay as the caller left it.
    std::vector<uint8_t> buffer((kCount + 1) * sizeof(ZEM_ENTRY_1), kPattern);
    ZEM_DWORD needed = 0, returned = 0;
    ASSERT_TRUE(host::NarrowTable().pfnEnumEntries(opened.handle(), 1, buffer.data(), ZEM_DWORD(buffer.size()), &needed,
                                                   &returned));
    ASSERT_EQ(returned, kCount);
    for (std::size_t k = 0; k < kCount; k++) {
        SCOPED_TRACE(testing::Message() << "record " << k);
        const uint8_t *record = buffer.data() + k * sizeof(ZEM_ENTRY_1);
        const uint8_t *entry = file.data() + facts::EntryOffset(k);
        auto bytes = [](const uint8_t *at, std::size_t from, std::size_t to) {
            return std::vector<uint8_t>(at + from, at + to);
        };
        EXPECT_EQ(bytes(record, offsetof(ZEM_ENTRY_1, text1), offsetof(ZEM_ENTRY_1, text2)),
                  ExpectedWideField(kTexts[k].first, 16));
        EXPECT_EQ(bytes(record, offsetof(ZEM_ENTRY_1, text2), offsetof(ZEM_ENTRY_1, word01)),
                  ExpectedWideField(kTexts[k].second, 16));
        EXPECT_EQ(bytes(record, offsetof(ZEM_ENTRY_1, word01), sizeof(ZEM_ENTRY_1)),
                  bytes(entry, offsetof(ZEM_ENTRY_1, word01), sizeof(ZEM_ENTRY_1)));
    }
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + kCount * sizeof(ZEM_ENTRY_1), buffer.end()),
              std::vector<uint8_t>(sizeof(ZEM_ENTRY_1), kPattern));
}

TEST_F(RecordLevelsTest, LargestDataSetFillsTheLargestBuffer)
{
    Open(zem::MakeDataSet(2, 2, u"full", 256, 9));
    std::vector<uint8_t> expected;
    for (const zem::EntrySpec &entry : spec_.entries) {
        Append(expected, ExpectedRecord(zem::records::kEntry3, entry.bytes()));
    }
    ExpectSameRecords(Entries(3, 259), expected, 259);
}

}  // namespace
