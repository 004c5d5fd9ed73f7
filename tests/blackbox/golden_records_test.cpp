// golden_records_test.cpp -- the golden fixture (golden_file.h), and every
// record of every level it must yield, both taken from the format's documented
// offsets (docs/FORMAT.md and the record tables of zem.h), never from the
// library's own tables or the builder: a field the library takes from the wrong
// place, even one of the same size as the right one, shows here.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "blackbox.h"
#include "golden_file.h"

namespace {

constexpr uint8_t kCallerByte = 0x5C;  // what the buffer holds before the call
using namespace golden;

// --- The records ------------------------------------------------------------

// A record written piece by piece, in record order.
class Expected {
public:
    explicit Expected(int entry) : entry_(entry) {}
    // The numeric bytes at source offsets [from, to).
    Expected &Numbers(std::size_t from, std::size_t to)
    {
        for (std::size_t offset = from; offset < to; offset++) {
            bytes_.push_back(OwnOffsetByte(offset, entry_));
        }
        return *this;
    }
    // A wide field of `units` units holding `text` (already cut): its units, a
    // terminator, and the caller's bytes after it.
    Expected &Wide(const std::u16string &text, std::size_t units) { return String(WideUnits(text), 2 * units, 2); }
    Expected &NarrowText(const std::string &text, std::size_t size) { return String(Narrow(text), size, 1); }
    const std::vector<uint8_t> &bytes() const { return bytes_; }

private:
    Expected &String(const std::vector<uint8_t> &content, std::size_t size, std::size_t unit)
    {
        std::vector<uint8_t> field(size, kCallerByte);
        std::copy(content.begin(), content.end(), field.begin());
        std::memset(field.data() + content.size(), 0, unit);
        bytes_.insert(bytes_.end(), field.begin(), field.end());
        return *this;
    }
    int entry_;
    std::vector<uint8_t> bytes_;
};

// The strings as every record must carry them: cut to the capacity less one.
const std::u16string kCutKey1[kEntryCount] = {u"alpha", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"};
const std::u16string kCutText1[kEntryCount] = {u"first text", u"0123456789abcde"};
const std::string kCutExtText1[kEntryCount] = {"ABCDEFGHIJKLMNO", "e1"};

std::vector<uint8_t> SetInfo1()
{
    // 0x20 to 0x95 of the header, setName bounded.
    return Expected(-1).Numbers(0x20, 0x22).Wide(kSetName, 32).Numbers(0x62, 0x96).bytes();
}

std::vector<uint8_t> SetInfo2()
{
    // setCode1, setCode2, setName, then setValue4 (0x6E), not setValue1.
    return Expected(-1).Numbers(0x20, 0x22).Wide(kSetName, 32).Numbers(0x6E, 0x72).bytes();
}

std::vector<uint8_t> Entry1(std::size_t k)
{
    // The base part, 0x000 to 0x0FB: word01 at 0x0C0 through dword2 ending at 0x0FC.
    return Expected(int(k))
        .Wide(kCutKey1[k], 32)
        .Wide(kKey2[k], 32)
        .Wide(kCutText1[k], 16)
        .Wide(kText2[k], 16)
        .Numbers(0x0C0, 0x0FC)
        .bytes();
}

std::vector<uint8_t> Entry2(std::size_t k)
{
    return Expected(int(k))
        .Wide(kCutKey1[k], 32)
        .Wide(kKey2[k], 32)
        .Numbers(0x0C0, 0x0C6)  // word01, word02, word03
        .Numbers(0x0CC, 0x0CE)  // word07
        .Numbers(0x0E2, 0x0E4)  // word18
        .Numbers(0x0EC, 0x0FC)  // wordQuad, dword1, dword2
        .bytes();
}

std::vector<uint8_t> Entry3(std::size_t k)
{
    return Expected(int(k))
        .Wide(kCutKey1[k], 32)
        .Wide(kKey2[k], 32)
        .Numbers(0x0C0, 0x0C6)  // word01, word02, word03
        .Numbers(0x0C8, 0x0CA)  // word05
        .Numbers(0x0CC, 0x0CE)  // word07
        .Numbers(0x0D4, 0x0D8)  // word11, word12
        .Numbers(0x0F4, 0x0FC)  // dword1, dword2
        .Numbers(0x0FC, 0x147)  // extWord through extBlock2
        .NarrowText(kCutExtText1[k], 16)
        .NarrowText(kExtText2[k], 16)
        .Numbers(0x167, 0x169)  // extWord7
        .bytes();
}

// --- The test ---------------------------------------------------------------

constexpr std::size_t kSlack = 16;  // bytes after the records, which must stay the caller's

// Names the first differing byte by record and offset within it.
void ExpectSameBytes(const std::vector<uint8_t> &actual, const std::vector<uint8_t> &expected, std::size_t recordSize)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); i++) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "record " << i / recordSize << ", offset " << i % recordSize << " (0x" << std::hex
                          << i % recordSize << "): got 0x" << int(actual[i]) << ", expected 0x" << int(expected[i]);
            return;
        }
    }
}

class GoldenRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ =
            std::make_unique<blackbox::TestFile>(blackbox::InScratch(blackbox::UniqueName("golden.zem")), GoldenFile());
        opened_ = std::make_unique<blackbox::OpenFile>(file_->path());
        ASSERT_TRUE(opened_->ok());
    }

    std::unique_ptr<blackbox::TestFile> file_;
    std::unique_ptr<blackbox::OpenFile> opened_;
    ZEM_FUNCTION_TABLE table_ = host::NarrowTable();
};

TEST_F(GoldenRecordsTest, RecordSizesAreTheDocumentedOnes)
{
    EXPECT_EQ(SetInfo1().size(), 118u);
    EXPECT_EQ(SetInfo2().size(), 70u);
    EXPECT_EQ(Entry1(0).size(), 252u);
    EXPECT_EQ(Entry2(0).size(), 154u);
    EXPECT_EQ(Entry3(0).size(), 259u);
}

TEST_F(GoldenRecordsTest, InformationLevels)
{
    const struct {
        ZEM_DWORD level;
        std::vector<uint8_t> record;
    } kLevels[] = {{1, SetInfo1()}, {2, SetInfo2()}};
    for (const auto &c : kLevels) {
        SCOPED_TRACE(testing::Message() << "information level " << c.level);
        std::vector<uint8_t> buffer(c.record.size() + kSlack, kCallerByte);
        ZEM_DWORD needed = 0;
        ASSERT_TRUE(table_.pfnGetInfo(opened_->handle(), c.level, buffer.data(), ZEM_DWORD(buffer.size()), &needed));
        EXPECT_EQ(needed, c.record.size());
        std::vector<uint8_t> expected = c.record;
        expected.resize(buffer.size(), kCallerByte);
        ExpectSameBytes(buffer, expected, c.record.size());
    }
}

TEST_F(GoldenRecordsTest, EntryLevels)
{
    const struct {
        ZEM_DWORD level;
        std::vector<uint8_t> (*record)(std::size_t);
    } kLevels[] = {{1, Entry1}, {2, Entry2}, {3, Entry3}};
    for (const auto &c : kLevels) {
        SCOPED_TRACE(testing::Message() << "entry level " << c.level);
        std::vector<uint8_t> expected;
        for (std::size_t k = 0; k < kEntryCount; k++) {
            std::vector<uint8_t> record = c.record(k);
            expected.insert(expected.end(), record.begin(), record.end());
        }
        const std::size_t recordSize = expected.size() / kEntryCount;
        std::vector<uint8_t> buffer(expected.size() + kSlack, kCallerByte);
        ZEM_DWORD needed = 0, returned = 0;
        ASSERT_TRUE(table_.pfnEnumEntries(opened_->handle(), c.level, buffer.data(), ZEM_DWORD(buffer.size()), &needed,
                                          &returned));
        EXPECT_EQ(needed, expected.size());
        EXPECT_EQ(returned, kEntryCount);
        expected.resize(buffer.size(), kCallerByte);
        ExpectSameBytes(buffer, expected, recordSize);
    }
}

}  // namespace
