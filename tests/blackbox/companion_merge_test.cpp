// companion_merge_test.cpp -- a base file and its companion seen as one data set,
// checked byte for byte against a model of the merge and through the queries.
#include <algorithm>
#include <filesystem>
#include <optional>

#if !defined(_WIN32)
#include <pthread.h>
#endif

#include "blackbox.h"

namespace {

using Bytes = std::vector<uint8_t>;
using blackbox::InScratch;
using blackbox::TestFile;
using zem::DataFileSpec;
using zem::EntrySpec;
using zem::MakeEntry;

constexpr uint8_t kCode1 = 0x21;
constexpr uint8_t kCode2 = 0x42;
const std::u16string kSetName = u"merge set";

DataFileSpec Set(uint32_t seed, std::vector<EntrySpec> entries)
{
    DataFileSpec spec = zem::MakeDataSet(kCode1, kCode2, kSetName, 0, seed);
    spec.entries = std::move(entries);
    return spec;
}

bool SameField(const zem::FieldRecord &a, const zem::FieldRecord &b, std::string_view name)
{
    return a.Wide(name) == b.Wide(name);
}

// The merge as a plain model: the companion's header and entries, then every
// base entry no companion entry matches by keyName1 or keyName2; no merge at
// all for another data set or more than 256 entries.
std::optional<Bytes> ModelMerge(const DataFileSpec &companion, const DataFileSpec &base)
{
    if (companion.header.Number("setCode1") != base.header.Number("setCode1") ||
        companion.header.Number("setCode2") != base.header.Number("setCode2") ||
        !SameField(companion.header, base.header, "setName")) {
        return std::nullopt;
    }
    DataFileSpec merged = companion;
    merged.trailing.clear();
    for (const EntrySpec &b : base.entries) {
        bool overridden = false;
        for (const EntrySpec &c : companion.entries) {
            overridden = overridden || SameField(c, b, "keyName1") || SameField(c, b, "keyName2");
        }
        if (!overridden) {
            merged.entries.push_back(b);
        }
    }
    if (merged.entries.size() > zem::format::kMaxEntryCount) {
        return std::nullopt;
    }
    return zem::BuildDataFile(merged);
}

std::vector<std::u16string> Keys1(const Bytes &image)
{
    std::vector<std::u16string> keys;
    const DataFileSpec spec = *zem::ParseDataFile(image);
    for (const EntrySpec &e : spec.entries) {
        keys.push_back(e.Wide("keyName1"));
    }
    return keys;
}

class CompanionMergeTest : public ::testing::Test {
protected:
    // Writes base and companion beside each other and opens the base; returns
    // the bytes the handle shows (as long as the expected image).
    Bytes OpenPair(const DataFileSpec &base, const std::optional<Bytes> &companion, std::size_t expectedSize,
                   const std::string &stem = "pair")
    {
        files_.push_back(std::make_unique<TestFile>(InScratch(stem + "ad.zem"), zem::BuildDataFile(base)));
        if (companion) {
            files_.push_back(std::make_unique<TestFile>(InScratch(stem + "ed.zem"), *companion));
        }
        return OpenAndRead(files_.front()->path(), expectedSize);
    }

    Bytes OpenAndRead(const std::string &path, std::size_t expectedSize)
    {
        blackbox::OpenResult opened = blackbox::OpenNarrow(path);
        EXPECT_TRUE(opened.ok) << "the open of a valid base succeeds, error " << opened.error;
        if (!opened.ok) {
            return {};
        }
        Bytes image = blackbox::HandleBytes(opened.handle, expectedSize);
        EXPECT_TRUE(host::NarrowTable().pfnClose(opened.handle));
        return image;
    }

    // Opens base and companion and expects exactly the model's result.
    void ExpectMerge(const DataFileSpec &base, const DataFileSpec &companion)
    {
        std::optional<Bytes> expected = ModelMerge(companion, base);
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(OpenPair(base, zem::BuildDataFile(companion), expected->size()), *expected);
    }

    // Opens base and companion and expects the base file alone.
    void ExpectBaseAlone(const DataFileSpec &base, const std::optional<Bytes> &companion)
    {
        Bytes baseBytes = zem::BuildDataFile(base);
        EXPECT_EQ(OpenPair(base, companion, baseBytes.size()), baseBytes);
    }

    std::vector<std::unique_ptr<TestFile>> files_;
};

TEST_F(CompanionMergeTest, WithoutACompanionTheBaseIsUnchanged)
{
    ExpectBaseAlone(Set(1, {MakeEntry(1, u"A", u"a")}), std::nullopt);
}

struct ForeignCase {
    const char *name;
    void (*change)(DataFileSpec &);
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const ForeignCase &c, std::ostream *os) { *os << c.name; }

const ForeignCase kForeign[] = {
    {"OtherSetCode1", [](DataFileSpec &s) { s.header.SetNumber("setCode1", s.header.Number("setCode1") + 1); }},
    {"OtherSetCode2", [](DataFileSpec &s) { s.header.SetNumber("setCode2", s.header.Number("setCode2") + 1); }},
    {"OtherSetName", [](DataFileSpec &s) { s.header.SetWide("setName", u"merge sets"); }},
    {"SetNameDiffersInCase", [](DataFileSpec &s) { s.header.SetWide("setName", u"Merge set"); }},
};

class ForeignCompanionTest : public CompanionMergeTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignCompanionTest, ACompanionOfAnotherDataSetIsIgnored)
{
    DataFileSpec companion = Set(2, {MakeEntry(2, u"A", u"a")});
    GetParam().change(companion);
    ExpectBaseAlone(Set(1, {MakeEntry(1, u"A", u"a")}), zem::BuildDataFile(companion));
}

INSTANTIATE_TEST_SUITE_P(Identity, ForeignCompanionTest, ::testing::ValuesIn(kForeign),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompanionMergeTest, ADamagedCompanionIsIgnoredAndTheOpenSucceeds)
{
    Bytes damaged = zem::BuildDataFile(Set(2, {MakeEntry(2, u"A", u"a")}));
    damaged[0] = 'X';
    ExpectBaseAlone(Set(1, {MakeEntry(1, u"A", u"a")}), damaged);
    ExpectBaseAlone(Set(1, {MakeEntry(1, u"A", u"a")}), Bytes{});
}

TEST_F(CompanionMergeTest, CompanionEntriesComeFirstThenTheSurvivingBaseEntriesInOrder)
{
    DataFileSpec base = Set(1, {MakeEntry(1, u"A", u"a"), MakeEntry(2, u"B", u"b"), MakeEntry(3, u"C", u"c")});
    DataFileSpec companion = Set(2, {MakeEntry(4, u"Z", u"z"), MakeEntry(5, u"B", u"x")});
    ExpectMerge(base, companion);
    std::optional<Bytes> expected = ModelMerge(companion, base);
    EXPECT_EQ(Keys1(*expected), (std::vector<std::u16string>{u"Z", u"B", u"A", u"C"}));
}

struct OverrideCase {
    const char *name;
    std::vector<std::pair<std::u16string, std::u16string>> base;
    std::vector<std::pair<std::u16string, std::u16string>> companion;
    std::vector<std::u16string> mergedKeys1;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const OverrideCase &c, std::ostream *os) { *os << c.name; }

const OverrideCase kOverrides[] = {
    {"ByKeyName1Alone", {{u"A", u"B"}}, {{u"A", u"other"}}, {u"A"}},
    {"ByKeyName2Alone", {{u"A", u"B"}}, {{u"other", u"B"}}, {u"other"}},
    {"NeverAcrossKeys", {{u"A", u"B"}}, {{u"B", u"A"}}, {u"B", u"A"}},
    {"KeysDifferInCase", {{u"A", u"B"}}, {{u"a", u"b"}}, {u"a", u"A"}},
    {"EmptyKeysAreEqual", {{u"", u"B"}, {u"C", u"D"}}, {{u"", u"X"}}, {u"", u"C"}},
    {"MatchedByTwoCompanionEntriesDroppedOnce",
     {{u"A", u"B"}, {u"C", u"D"}},
     {{u"A", u"x"}, {u"y", u"B"}},
     {u"A", u"y", u"C"}},
    {"DuplicateCompanionKeysBothKept", {{u"C", u"D"}}, {{u"A", u"x"}, {u"A", u"x"}}, {u"A", u"A", u"C"}},
    {"DuplicateBaseKeysBothKept", {{u"C", u"D"}, {u"C", u"D"}}, {{u"A", u"x"}}, {u"A", u"C", u"C"}},
    {"DuplicateBaseKeysBothOverridden", {{u"C", u"D"}, {u"C", u"D"}}, {{u"C", u"x"}}, {u"C"}},
    {"CompanionOverridesEveryBaseEntry",
     {{u"A", u"a"}, {u"B", u"b"}, {u"C", u"c"}},
     {{u"A", u"1"}, {u"2", u"b"}, {u"C", u"3"}},
     {u"A", u"2", u"C"}},
};

class OverrideTest : public CompanionMergeTest, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(OverrideTest, MergesAsTheKeysSay)
{
    const OverrideCase &c = GetParam();
    std::vector<EntrySpec> baseEntries, companionEntries;
    uint32_t seed = 10;
    for (const auto &keys : c.base) {
        baseEntries.push_back(MakeEntry(seed++, keys.first, keys.second));
    }
    for (const auto &keys : c.companion) {
        companionEntries.push_back(MakeEntry(seed++, keys.first, keys.second));
    }
    DataFileSpec base = Set(1, baseEntries);
    DataFileSpec companion = Set(2, companionEntries);

    std::optional<Bytes> expected = ModelMerge(companion, base);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(Keys1(*expected), c.mergedKeys1) << "the model itself";
    ExpectMerge(base, companion);
}

INSTANTIATE_TEST_SUITE_P(Keys, OverrideTest, ::testing::ValuesIn(kOverrides),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompanionMergeTest, ACompanionThatOverridesEverythingIsTheWholeResultEvenWhenLonger)
{
    // The companion file runs on past its totalSize: the merged set ends with
    // its last entry, and the queries see the companion's entries alone.
    DataFileSpec base = Set(1, {MakeEntry(1, u"A", u"a"), MakeEntry(2, u"B", u"b")});
    DataFileSpec companion = Set(2, {MakeEntry(3, u"A", u"x"), MakeEntry(4, u"y", u"b"), MakeEntry(5, u"N", u"n")});
    companion.trailing = Bytes(100, 0xEE);
    std::optional<Bytes> expected = ModelMerge(companion, base);
    EXPECT_EQ(OpenPair(base, zem::BuildDataFile(companion), expected->size()), *expected);

    blackbox::OpenFile opened(files_.front()->path());
    ASSERT_TRUE(opened.ok());
    ZEM_DWORD needed = 0, count = 0;
    EXPECT_FALSE(host::NarrowTable().pfnEnumEntries(opened.handle(), 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(needed, 3 * sizeof(ZEM_ENTRY_1));
}

TEST_F(CompanionMergeTest, KeysFillingTheirWholeFieldCompareAsAllTheirUnits)
{
    std::u16string full(32, u'k');
    std::u16string otherFull = full;
    otherFull[31] = u'K';
    DataFileSpec base = Set(1, {MakeEntry(1, full, u"a"), MakeEntry(2, otherFull, u"b")});
    DataFileSpec companion = Set(2, {MakeEntry(3, full, u"c")});
    ExpectMerge(base, companion);
    EXPECT_EQ(Keys1(*ModelMerge(companion, base)).size(), 2u);
}

TEST_F(CompanionMergeTest, TheMergedHeaderIsTheCompanionsWithTheMergedCount)
{
    // Base and companion differ in every value, word and reserved byte.
    DataFileSpec base = Set(1, {MakeEntry(1, u"A", u"a"), MakeEntry(2, u"B", u"b")});
    DataFileSpec companion = Set(7, {MakeEntry(3, u"C", u"c")});
    // Everything but the counts, which the merge sets.
    auto informationOf = [](const zem::HeaderSpec &header) {
        std::vector<uint8_t> bytes = header.bytes();
        std::fill_n(bytes.begin() + zem::format::HeaderField("totalSize").offset, 8, 0);
        return bytes;
    };
    ASSERT_NE(informationOf(base.header), informationOf(companion.header));
    for (std::string_view field : {"reserved", "setValue1", "setValue4", "setWord1", "setWord8", "setWords"}) {
        ASSERT_FALSE(std::ranges::equal(base.header.Bytes(field), companion.header.Bytes(field))) << field;
    }
    std::optional<Bytes> expected = ModelMerge(companion, base);
    Bytes image = OpenPair(base, zem::BuildDataFile(companion), expected->size());
    EXPECT_EQ(image, *expected);
    DataFileSpec merged = *zem::ParseDataFile(image);
    EXPECT_EQ(merged.entries.size(), 3u);
    EXPECT_FALSE(merged.entryCount.has_value()) << "the count matches the entries";
    EXPECT_FALSE(merged.totalSize.has_value()) << "totalSize matches the entries";
    EXPECT_EQ(informationOf(merged.header), informationOf(companion.header));
}

TEST_F(CompanionMergeTest, AMergeOfMoreThan256EntriesKeepsTheBaseAndAWorkingHandle)
{
    DataFileSpec base = zem::MakeDataSet(kCode1, kCode2, kSetName, 200, 1);
    DataFileSpec companion = zem::MakeDataSet(kCode1, kCode2, kSetName, 100, 2);
    Bytes baseBytes = zem::BuildDataFile(base);
    files_.push_back(std::make_unique<TestFile>(InScratch("bigad.zem"), baseBytes));
    files_.push_back(std::make_unique<TestFile>(InScratch("biged.zem"), zem::BuildDataFile(companion)));

    blackbox::OpenFile opened(files_.front()->path());
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(blackbox::HandleBytes(opened.handle(), baseBytes.size()), baseBytes);
    ZEM_DWORD needed = 0, count = 0;
    EXPECT_FALSE(host::NarrowTable().pfnEnumEntries(opened.handle(), 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(count, 200u);
}

// Keys of the entries MakeDataSet makes: "key one N" and "key two N", N being
// 1000 x seed + the entry's index.
std::u16string DataSetKey(const char *which, uint32_t seed, std::size_t index)
{
    return blackbox::Widen(std::string("key ") + which + " " + std::to_string(1000 * seed + index));
}

std::size_t EntriesIn(const Bytes &file) { return (file.size() - zem::format::kHeaderSize) / zem::format::kEntrySize; }

// What a handle reports of its entries: the count and every keyName1.
std::vector<std::u16string> EnumeratedKeys1(HZEMDATA handle)
{
    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    ZEM_DWORD needed = 0, count = 0;
    table.pfnEnumEntries(handle, 2, nullptr, 0, &needed, &count);
    std::vector<ZEM_ENTRY_2> records(count);
    EXPECT_TRUE(table.pfnEnumEntries(handle, 2, reinterpret_cast<uint8_t *>(records.data()), needed, &needed, &count));
    std::vector<std::u16string> keys;
    for (const ZEM_ENTRY_2 &record : records) {
        std::u16string key;
        for (std::size_t i = 0; i < 32 && record.keyName1[i] != 0; i++) {
            key.push_back(record.keyName1[i]);
        }
        keys.push_back(key);
    }
    return keys;
}

TEST_F(CompanionMergeTest, AMergeOfExactly256EntriesIsMadeAndOneOf257KeepsTheBase)
{
    // No key in common: the merged count is the sum of both counts.
    const Bytes base = zem::BuildDataFile(zem::MakeDataSet(kCode1, kCode2, kSetName, 200, 1));
    for (std::size_t companionCount : {56u, 57u}) {
        SCOPED_TRACE(testing::Message() << "companion of " << companionCount);
        const Bytes companion = zem::BuildDataFile(zem::MakeDataSet(kCode1, kCode2, kSetName, companionCount, 2));
        std::string stem = "sum" + std::to_string(companionCount);
        TestFile baseFile(InScratch(stem + "ad.zem"), base);
        TestFile companionFile(InScratch(stem + "ed.zem"), companion);

        // Merged: the companion's header with the new count and size, its
        // entries, then the base's. One entry too many: the base alone.
        const std::size_t count = companionCount + 200;
        const bool merged = count <= zem::format::kMaxEntryCount;
        Bytes expected = base;
        if (merged) {
            expected = companion;
            expected.insert(expected.end(), base.begin() + zem::format::kHeaderSize, base.end());
            zem::PutU32(expected, 8, static_cast<uint32_t>(zem::format::kHeaderSize + zem::format::kEntrySize * count));
            zem::PutU32(expected, 12, static_cast<uint32_t>(count));
        }
        blackbox::OpenFile opened(baseFile.path());
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(blackbox::HandleBytes(opened.handle(), expected.size()), expected);

        std::vector<std::u16string> keys = EnumeratedKeys1(opened.handle());
        ASSERT_EQ(keys.size(), merged ? count : 200u);
        std::size_t firstBase = merged ? companionCount : 0;
        if (merged) {
            EXPECT_EQ(keys.front(), DataSetKey("one", 2, 0));
        }
        EXPECT_EQ(keys[firstBase], DataSetKey("one", 1, 0));
        EXPECT_EQ(keys.back(), DataSetKey("one", 1, 199));
    }
}

struct FullCompanionCase {
    const char *name;
    std::vector<std::pair<std::u16string, std::u16string>> baseKeys;
    bool everyBaseEntryOverridden;
};

// Failures name the case rather than dumping its keys.
void PrintTo(const FullCompanionCase &c, std::ostream *os) { *os << c.name; }

// Against a companion of 256 entries (seed 2), base entries whose keys are
// partly or wholly absent from it: one equal key drops a base entry, so the
// merge either is the companion alone or, with a single survivor, would
// exceed 256 entries and keeps the base.
const FullCompanionCase kFullCompanion[] = {
    {"EachBaseEntryMatchesByOneKeyAlone",
     {{DataSetKey("one", 2, 0), u"absent a"},
      {u"absent b", DataSetKey("two", 2, 255)},
      {DataSetKey("one", 2, 128), u"absent c"},
      {u"absent d", DataSetKey("two", 2, 17)}},
     true},
    {"OneBaseEntryMatchesNeitherKey",
     {{DataSetKey("one", 2, 0), u"absent a"}, {u"absent b", DataSetKey("two", 2, 255)}, {u"absent e", u"absent f"}},
     false},
    {"KeysAreNotComparedAcross",
     {{DataSetKey("one", 2, 0), u"absent a"}, {DataSetKey("two", 2, 5), DataSetKey("one", 2, 6)}},
     false},
    {"BaseOf256EachMatchedByKeyName2Alone",
     [] {
         std::vector<std::pair<std::u16string, std::u16string>> keys;
         for (std::size_t i = 0; i < zem::format::kMaxEntryCount; i++) {
             keys.emplace_back(blackbox::Widen("absent " + std::to_string(i)), DataSetKey("two", 2, 255 - i));
         }
         return keys;
     }(),
     true},
};

class FullCompanionTest : public CompanionMergeTest, public ::testing::WithParamInterface<FullCompanionCase> {};

TEST_P(FullCompanionTest, DropsExactlyTheMatchingBaseEntries)
{
    const FullCompanionCase &c = GetParam();
    const Bytes companion =
        zem::BuildDataFile(zem::MakeDataSet(kCode1, kCode2, kSetName, zem::format::kMaxEntryCount, 2));
    DataFileSpec baseSpec = zem::MakeDataSet(kCode1, kCode2, kSetName, c.baseKeys.size(), 1);
    for (std::size_t k = 0; k < c.baseKeys.size(); k++) {
        baseSpec.entries[k].SetWide("keyName1", c.baseKeys[k].first).SetWide("keyName2", c.baseKeys[k].second);
    }
    const Bytes base = zem::BuildDataFile(baseSpec);
    TestFile baseFile(InScratch("fullad.zem"), base);
    TestFile companionFile(InScratch("fulled.zem"), companion);

    const Bytes &expected = c.everyBaseEntryOverridden ? companion : base;
    blackbox::OpenFile opened(baseFile.path());
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(blackbox::HandleBytes(opened.handle(), expected.size()), expected);
    EXPECT_EQ(EnumeratedKeys1(opened.handle()).size(), EntriesIn(expected));
}

INSTANTIATE_TEST_SUITE_P(AbsentKeys, FullCompanionTest, ::testing::ValuesIn(kFullCompanion),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompanionMergeTest, ThePatternTwiceInAPathChainsThreeFiles)
{
    // base:        xad.zem.d/yad.zem
    // companion:   xed.zem.d/yad.zem   (the first "ad.zem" only)
    // its own:     xed.zem.d/yed.zem
    DataFileSpec base = Set(1, {MakeEntry(1, u"A", u"a"), MakeEntry(2, u"B", u"b"), MakeEntry(3, u"C", u"c")});
    DataFileSpec middle = Set(2, {MakeEntry(4, u"B", u"x"), MakeEntry(5, u"D", u"d")});
    DataFileSpec last = Set(3, {MakeEntry(6, u"D", u"y")});
    host::MakeFolder(InScratch("xad.zem.d"));
    host::MakeFolder(InScratch("xed.zem.d"));
    std::string sep(1, host::Separator());
    TestFile baseFile(InScratch("xad.zem.d" + sep + "yad.zem"), zem::BuildDataFile(base));
    TestFile middleFile(InScratch("xed.zem.d" + sep + "yad.zem"), zem::BuildDataFile(middle));
    TestFile lastFile(InScratch("xed.zem.d" + sep + "yed.zem"), zem::BuildDataFile(last));

    Bytes inner = *ModelMerge(last, middle);
    Bytes expected = *ModelMerge(*zem::ParseDataFile(inner), base);
    EXPECT_EQ(Keys1(expected), (std::vector<std::u16string>{u"D", u"B", u"A", u"C"}));
    EXPECT_EQ(OpenAndRead(baseFile.path(), expected.size()), expected);
    host::RemoveFile(InScratch("xed.zem.d" + sep + "yed.zem"));
}

// ---- Long chains ---------------------------------------------------------------

// A file name holding "ad.zem" `length` times, and its companion `level` steps
// down the chain: the first `level` occurrences read "ed.zem".
std::string ChainName(std::size_t length, std::size_t level)
{
    std::string name;
    for (std::size_t i = 0; i < length; i++) {
        name += i < level ? "ed.zem" : "ad.zem";
    }
    return name;
}

// Every file of a chain, level 0 the base, written to the scratch folder but
// for the levels listed in `missing`. Level L holds two entries: X (keys
// "xL", "linkL") and Y (keys "yL", "linkL-1"), so that Y of each level
// overrides X of the level before it and the order in which the chain is
// merged shows in the result.
class CompanionChain {
public:
    CompanionChain(std::size_t length, const std::vector<std::size_t> &missing = {})
    {
        auto text = [](const char *stem, long level) { return blackbox::Widen(stem + std::to_string(level)); };
        for (std::size_t level = 0; level <= length; level++) {
            long l = static_cast<long>(level);
            uint32_t seed = static_cast<uint32_t>(2 * level);
            specs.push_back(Set(seed + 1, {MakeEntry(seed, text("x", l), text("link", l)),
                                           MakeEntry(seed + 1, text("y", l), text("link", l - 1))}));
            if (std::find(missing.begin(), missing.end(), level) == missing.end()) {
                files.push_back(
                    std::make_unique<TestFile>(InScratch(ChainName(length, level)), zem::BuildDataFile(specs.back())));
            }
        }
    }

    // The model, from the far end back: each level merged with what lies
    // beyond it; a missing level ends the chain before it.
    Bytes Expected(const std::vector<std::size_t> &missing = {}) const
    {
        std::optional<Bytes> beyond;
        for (std::size_t level = specs.size(); level-- > 0;) {
            if (std::find(missing.begin(), missing.end(), level) != missing.end()) {
                beyond.reset();
                continue;
            }
            std::optional<Bytes> merged =
                beyond ? ModelMerge(*zem::ParseDataFile(*beyond), specs[level]) : std::nullopt;
            beyond = merged ? merged : zem::BuildDataFile(specs[level]);
        }
        return *beyond;
    }

    std::vector<DataFileSpec> specs;
    std::vector<std::unique_ptr<TestFile>> files;
};

TEST_F(CompanionMergeTest, ALongChainMergesFromItsFarEndBackToTheBase)
{
    // Twenty levels keep the full path within the 259 characters of a Windows
    // path wherever the scratch folder is.
    constexpr std::size_t kLength = 20;
    CompanionChain chain(kLength);
    Bytes expected = chain.Expected();
    // X and Y of the far end, then Y of every level before it.
    EXPECT_EQ(zem::ParseDataFile(expected)->entries.size(), kLength + 2);
    EXPECT_EQ(OpenAndRead(chain.files.front()->path(), expected.size()), expected);
}

TEST_F(CompanionMergeTest, AChainBreaksWhereAFileIsMissing)
{
    constexpr std::size_t kLength = 6;
    for (std::vector<std::size_t> missing : {std::vector<std::size_t>{1}, {3}, {kLength}, {2, 4}}) {
        SCOPED_TRACE("missing level " + std::to_string(missing.front()));
        CompanionChain chain(kLength, missing);
        Bytes expected = chain.Expected(missing);
        EXPECT_EQ(OpenAndRead(chain.files.front()->path(), expected.size()), expected);
    }
}

#if !defined(_WIN32)
// The stack an open takes, measured on a thread whose stack is painted with a
// pattern first: the bytes from the top down to the deepest one changed.
std::size_t StackUsedToOpen(const std::string &name)
{
    constexpr std::size_t kStackSize = 1 << 20;
    constexpr uint8_t kPaint = 0xA5;
    std::vector<uint8_t> stack(kStackSize, kPaint);
    struct Job {
        std::string name;
        bool opened = false;
    } job{name};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack.data(), stack.size());
    pthread_t thread;
    auto run = [](void *argument) -> void * {
        Job &work = *static_cast<Job *>(argument);
        blackbox::OpenResult opened = blackbox::OpenNarrow(work.name);
        work.opened = opened.ok != 0;
        if (opened.ok) {
            host::NarrowTable().pfnClose(opened.handle);
        }
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_TRUE(job.opened) << name;
    std::size_t untouched = 0;
    while (untouched < stack.size() && stack[untouched] == kPaint) {
        untouched++;
    }
    return stack.size() - untouched;
}

TEST_F(CompanionMergeTest, NativeAChainTakesNoMoreStackThanOneCompanion)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's thread start writes most of a new thread's stack, so
    // the painted stack tells nothing of the open's own use there.
    GTEST_SKIP() << "stack use is not measurable under ThreadSanitizer";
#endif
    // Forty levels: a name of 240 characters, within the 255 of one name here.
    constexpr std::size_t kLength = 40;
    host::InScratchFolder inScratch;
    CompanionChain one(1);
    CompanionChain forty(kLength);
    std::size_t single = StackUsedToOpen(ChainName(1, 0));
    std::size_t chained = StackUsedToOpen(ChainName(kLength, 0));
    RecordProperty("stackOneCompanion", std::to_string(single));
    RecordProperty("stackFortyLevels", std::to_string(chained));
    // A frame per level would add some hundreds of bytes each.
    EXPECT_LE(chained, single + 1024) << "one companion " << single << " bytes, forty " << chained;
}
#endif

TEST_F(CompanionMergeTest, ThePatternInUpperCaseStartsNoMerge)
{
    DataFileSpec base = Set(1, {MakeEntry(1, u"A", u"a")});
    Bytes baseBytes = zem::BuildDataFile(base);
    TestFile baseFile(InScratch("upperAD.ZEM"), baseBytes);
    TestFile companion(InScratch("upperED.ZEM"), zem::BuildDataFile(Set(2, {MakeEntry(2, u"Z", u"z")})));
    EXPECT_EQ(OpenAndRead(baseFile.path(), baseBytes.size()), baseBytes);
}

TEST_F(CompanionMergeTest, ABareNameMergesInTheDataFolderAndTheQueriesShowTheCompanion)
{
    std::string stem = blackbox::UniqueName("installed");
    DataFileSpec base = Set(1, {MakeEntry(1, u"A", u"a"), MakeEntry(2, u"B", u"b")});
    DataFileSpec companion = Set(2, {MakeEntry(3, u"B", u"c")});
    TestFile baseFile(blackbox::InDataFolder(stem + "ad.zem"), zem::BuildDataFile(base));
    TestFile companionFile(blackbox::InDataFolder(stem + "ed.zem"), zem::BuildDataFile(companion));

    blackbox::OpenResult opened = blackbox::OpenWide(blackbox::Widen(stem + "ad.zem"));
    ASSERT_TRUE(opened.ok);
    ZEM_FUNCTION_TABLE table = host::WideTable();
    ZEM_SET_INFO_1 info;
    ZEM_DWORD needed = 0, count = 0;
    ASSERT_TRUE(table.pfnGetInfo(opened.handle, 1, reinterpret_cast<uint8_t *>(&info), sizeof info, &needed));
    uint32_t value1 = info.setValue1;  // copied out: the record is packed
    EXPECT_EQ(value1, companion.header.Number("setValue1"));
    ZEM_ENTRY_3 entries[2];
    ASSERT_TRUE(
        table.pfnEnumEntries(opened.handle, 3, reinterpret_cast<uint8_t *>(entries), sizeof entries, &needed, &count));
    EXPECT_EQ(count, 2u);
    ZEM_WCHAR first0 = entries[0].keyName1[0], first1 = entries[1].keyName1[0];
    EXPECT_EQ(first0, ZEM_WCHAR('B'));
    uint32_t dword1 = entries[0].dword1;
    EXPECT_EQ(dword1, companion.entries[0].Number("dword1"));
    EXPECT_EQ(first1, ZEM_WCHAR('A'));
    EXPECT_TRUE(table.pfnClose(opened.handle));
}

#if !defined(_WIN32)
// The pattern counts wherever the full path holds it, folders included: a
// bare name without it, found in a driver directory whose own name ends in
// "ad.zem", merges with the same name under the "ed.zem" twin of that folder.
TEST_F(CompanionMergeTest, NativeTheMergeIsDecidedOnTheFullPathFoldersIncluded)
{
    std::string drivers = InScratch(blackbox::UniqueName("driversad.zem"));
    std::string twin = InScratch(blackbox::UniqueName("driversed.zem"));
    host::MakeFolder(drivers + "/3");
    host::MakeFolder(twin + "/3");
    DataFileSpec base = Set(1, {MakeEntry(1, u"A", u"a"), MakeEntry(2, u"B", u"b")});
    DataFileSpec companion = Set(2, {MakeEntry(3, u"B", u"c")});
    std::optional<Bytes> expected = ModelMerge(companion, base);
    ASSERT_TRUE(expected.has_value());
    {
        TestFile baseFile(drivers + "/3/plain.zem", zem::BuildDataFile(base));
        TestFile companionFile(twin + "/3/plain.zem", zem::BuildDataFile(companion));
        blackbox::DriverDirectoryAs driverDirectory(drivers);
        blackbox::OpenResult opened = blackbox::OpenNarrow("plain.zem");
        ASSERT_TRUE(opened.ok) << "last error " << opened.error;
        EXPECT_EQ(blackbox::HandleBytes(opened.handle, expected->size()), *expected);
        EXPECT_TRUE(host::NarrowTable().pfnClose(opened.handle));
    }
    std::error_code ignored;
    std::filesystem::remove_all(drivers, ignored);
    std::filesystem::remove_all(twin, ignored);
}
#endif

}  // namespace
