// record_levels_test.cpp -- every record of every level, byte for byte, against
// what it must hold: fields taken from the DataFileSpec the file was built from, strings
// cut to their capacity less one, and every byte not a field's left as it was.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "blackbox.h"

namespace {

constexpr uint8_t kPattern = 0x5C;

// Writes a string field as a record must hold it: at most capacity - 1 units and
// a terminator, nothing after it. Fields of packed records may stand at odd
// addresses, so units are stored byte-wise.
template <typename Unit, typename Source, std::size_t N>
void PutString(Unit *field, std::size_t capacity, const zem::StringField<Source, N> &source)
{
    std::basic_string<Source> text = zem::FieldText(source);
    if (text.size() > capacity - 1) text.resize(capacity - 1);
    text.push_back(0);
    for (std::size_t i = 0; i < text.size(); i++) {
        Unit unit = static_cast<Unit>(text[i]);
        std::memcpy(reinterpret_cast<uint8_t *>(field) + i * sizeof unit, &unit, sizeof unit);
    }
}

// Starts a record from the bytes the caller's buffer held, so that whatever
// the library must not touch is compared too.
template <typename Record> Record Prefilled()
{
    Record record;
    std::memset(&record, kPattern, sizeof record);
    return record;
}

ZEM_SET_INFO_1 ExpectedInfo1(const zem::DataFileSpec &s)
{
    auto r = Prefilled<ZEM_SET_INFO_1>();
    r.setCode1 = s.setCode1;
    r.setCode2 = s.setCode2;
    PutString(r.setName, 32, s.setName);
    r.setValue1 = s.setValues[0];
    r.setValue2 = s.setValues[1];
    r.setValue3 = s.setValues[2];
    r.setValue4 = s.setValues[3];
    r.setWord1 = s.setWordN[0];
    r.setWord2 = s.setWordN[1];
    r.setWord3 = s.setWordN[2];
    r.setWord4 = s.setWordN[3];
    r.setWord5 = s.setWordN[4];
    r.setWord6 = s.setWordN[5];
    r.setWord7 = s.setWordN[6];
    r.setWord8 = s.setWordN[7];
    for (int i = 0; i < 10; i++) r.setWords[i] = s.setWords[i];
    return r;
}

ZEM_SET_INFO_2 ExpectedInfo2(const zem::DataFileSpec &s)
{
    auto r = Prefilled<ZEM_SET_INFO_2>();
    r.setCode1 = s.setCode1;
    r.setCode2 = s.setCode2;
    PutString(r.setName, 32, s.setName);
    r.setValue4 = s.setValues[3];
    return r;
}

ZEM_ENTRY_1 ExpectedEntry1(const zem::EntrySpec &e)
{
    auto r = Prefilled<ZEM_ENTRY_1>();
    PutString(r.keyName1, 32, e.keyName1);
    PutString(r.keyName2, 32, e.keyName2);
    PutString(r.text1, 16, e.text1);
    PutString(r.text2, 16, e.text2);
    uint16_t *words[] = {&r.word01, &r.word02, &r.word03, &r.word04, &r.word05, &r.word06,
                         &r.word07, &r.word08, &r.word09, &r.word10, &r.word11, &r.word12,
                         &r.word13, &r.word14, &r.word15, &r.word16, &r.word17, &r.word18,
                         &r.word19, &r.word20, &r.word21, &r.word22};
    for (int n = 1; n <= 22; n++) {
        uint16_t value = e.Word(n);
        std::memcpy(words[n - 1], &value, sizeof value);
    }
    for (int i = 0; i < 4; i++) r.wordQuad[i] = e.wordQuad[i];
    r.dword1 = e.dword1;
    r.dword2 = e.dword2;
    return r;
}

ZEM_ENTRY_2 ExpectedEntry2(const zem::EntrySpec &e)
{
    auto r = Prefilled<ZEM_ENTRY_2>();
    PutString(r.keyName1, 32, e.keyName1);
    PutString(r.keyName2, 32, e.keyName2);
    r.word01 = e.Word(1);
    r.word02 = e.Word(2);
    r.word03 = e.Word(3);
    r.word07 = e.Word(7);
    r.word18 = e.Word(18);
    for (int i = 0; i < 4; i++) r.wordQuad[i] = e.wordQuad[i];
    r.dword1 = e.dword1;
    r.dword2 = e.dword2;
    return r;
}

ZEM_ENTRY_3 ExpectedEntry3(const zem::EntrySpec &e)
{
    auto r = Prefilled<ZEM_ENTRY_3>();
    PutString(r.keyName1, 32, e.keyName1);
    PutString(r.keyName2, 32, e.keyName2);
    r.word01 = e.Word(1);
    r.word02 = e.Word(2);
    r.word03 = e.Word(3);
    r.word05 = e.Word(5);
    r.word07 = e.Word(7);
    r.word11 = e.Word(11);
    r.word12 = e.Word(12);
    r.dword1 = e.dword1;
    r.dword2 = e.dword2;
    r.extWord = e.extWord;
    r.extByte1 = e.extByte1;
    r.extByte2 = e.extByte2;
    r.extByte3 = e.extByte3;
    r.extWord1 = e.extWord1;
    r.extWord2 = e.extWord2;
    r.extWord3 = e.extWord3;
    r.extWord4 = e.extWord4;
    r.extWord5 = e.extWord5;
    r.extDword1 = e.extDword1;
    r.extDword2 = e.extDword2;
    r.extWord6 = e.extWord6;
    std::memcpy(r.extBlock1, e.extBlock1.data(), 20);
    std::memcpy(r.extBlock2, e.extBlock2.data(), 30);
    PutString(r.extText1, 16, e.extText1);
    PutString(r.extText2, 16, e.extText2);
    r.extWord7 = e.extWord7;
    return r;
}

template <typename Record> void Append(std::vector<uint8_t> &bytes, const Record &record)
{
    const uint8_t *raw = reinterpret_cast<const uint8_t *>(&record);
    bytes.insert(bytes.end(), raw, raw + sizeof record);
}

// Names the first differing byte by record and offset within it.
void ExpectSameRecords(const std::vector<uint8_t> &actual, const std::vector<uint8_t> &expected,
                       std::size_t recordSize)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); i++) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "record " << i / recordSize << ", offset " << i % recordSize << ": got 0x"
                          << std::hex << int(actual[i]) << ", expected 0x" << int(expected[i]);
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
    full.keyName1 = zem::Wide32(std::u16string(32, u'K'));
    full.keyName2 = zem::Wide32(u"");
    full.text1 = zem::Wide16(std::u16string(16, u'\u00E9'));
    full.extText1 = zem::Narrow16(std::string(16, 'x'));
    full.extText2 = zem::Narrow16("");
    zem::EntrySpec &almost = spec.entries[1];
    almost.keyName1 = zem::Wide32(std::u16string(31, u'\u4E2D'));
    almost.text2 = zem::Wide16(std::u16string(15, u't'));
    almost.extText2 = zem::Narrow16(std::string(15, 'y'));
    return spec;
}

class RecordLevelsTest : public ::testing::Test {
protected:
    void Open(const zem::DataFileSpec &spec)
    {
        spec_ = spec;
        file_ = std::make_unique<blackbox::TestFile>(blackbox::InScratch("records.zem"),
                                                     zem::BuildDataFile(spec));
        blackbox::OpenResult opened = blackbox::OpenNarrow(file_->path());
        ASSERT_TRUE(opened.ok);
        handle_ = opened.handle;
    }
    void TearDown() override
    {
        if (handle_ != nullptr) table_.pfnClose(handle_);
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
        EXPECT_TRUE(table_.pfnEnumEntries(handle_, level, buffer.data(), ZEM_DWORD(size), &needed,
                                          &returned));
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
    Append(expected1, ExpectedInfo1(spec_));
    Append(expected2, ExpectedInfo2(spec_));
    ExpectSameRecords(Info(1, 118), expected1, 118);
    ExpectSameRecords(Info(2, 70), expected2, 70);
}

TEST_F(RecordLevelsTest, LevelTwoReportsTheFourthValue)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 1, u"values", 1);
    spec.setValues = {7, 8, 8, 9};
    Open(spec);
    std::vector<uint8_t> record = Info(2, 70);
    uint32_t value;
    std::memcpy(&value, record.data() + offsetof(ZEM_SET_INFO_2, setValue4), 4);
    EXPECT_EQ(value, 9u);
}

TEST_F(RecordLevelsTest, ASetNameFillingItsFieldIsCutToThirtyOneUnits)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 1, std::u16string(32, u'N'), 1);
    Open(spec);
    std::vector<uint8_t> record = Info(1, 118);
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
        Append(expected1, ExpectedEntry1(entry));
        Append(expected2, ExpectedEntry2(entry));
        Append(expected3, ExpectedEntry3(entry));
    }
    ExpectSameRecords(Entries(1, 252), expected1, 252);
    ExpectSameRecords(Entries(2, 154), expected2, 154);
    ExpectSameRecords(Entries(3, 259), expected3, 259);
}

TEST_F(RecordLevelsTest, OddOffsetsOfTheSecondLevelThreeRecord)
{
    Open(EdgeDataSet());
    std::vector<uint8_t> records = Entries(3, 259);
    const zem::EntrySpec &second = spec_.entries[1];
    const uint8_t *record1 = records.data() + 259;
    EXPECT_EQ(record1[155] | (record1[156] << 8), second.extWord1);
    EXPECT_EQ(record1[257] | (record1[258] << 8), second.extWord7);
    // The first entry's extText1 of 16 characters comes out as 15 and a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(records.data() + 225)),
              std::string(15, 'x'));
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
    for (char16_t i = 0; i < 16; i++) full.push_back(static_cast<char16_t>(0x4E00 + 0x101 * i));
    const std::u16string shortText = u"ab";
    const std::pair<std::u16string, std::u16string> kTexts[] = {
        {full, full}, {full, shortText}, {shortText, full}};
    constexpr std::size_t kCount = std::size(kTexts);

    std::vector<uint8_t> file = zem::BuildDataFile(zem::MakeDataSet(3, 4, u"texts", kCount, 6));
    for (std::size_t k = 0; k < kCount; k++) {
        blackbox::PutEntryText(file, k, offsetof(ZEM_ENTRY_1, text1), 16, kTexts[k].first);
        blackbox::PutEntryText(file, k, offsetof(ZEM_ENTRY_1, text2), 16, kTexts[k].second);
    }
    blackbox::TestFile stored(blackbox::InScratch("texts.zem"), file);
    blackbox::OpenFile opened(stored.path());
    ASSERT_TRUE(opened.ok());

    // Room for one more record, which must stay as the caller left it.
    std::vector<uint8_t> buffer((kCount + 1) * sizeof(ZEM_ENTRY_1), kPattern);
    ZEM_DWORD needed = 0, returned = 0;
    ASSERT_TRUE(host::NarrowTable().pfnEnumEntries(opened.handle(), 1, buffer.data(), ZEM_DWORD(buffer.size()),
                                                   &needed, &returned));
    ASSERT_EQ(returned, kCount);
    for (std::size_t k = 0; k < kCount; k++) {
        SCOPED_TRACE(testing::Message() << "record " << k);
        const uint8_t *record = buffer.data() + k * sizeof(ZEM_ENTRY_1);
        const uint8_t *entry = file.data() + blackbox::EntryOffset(k);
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
    for (const zem::EntrySpec &entry : spec_.entries) Append(expected, ExpectedEntry3(entry));
    ExpectSameRecords(Entries(3, 259), expected, 259);
}

}  // namespace
