// diff_test.cpp -- zemtool diff: header fields and entries matched by their
// keys, added, removed and changed with old and new values; the merged data
// sets the library shows; the exit statuses of diff and cmp.
#include <functional>

#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
using Json = nlohmann::json;

zem::DataFileSpec ThreeEntries()
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"diff", 3, 1);
    spec.entries[0].SetWide("keyName1", u"Letter").SetWide("keyName2", u"LTR");
    spec.entries[1].SetWide("keyName1", u"A4").SetWide("keyName2", u"A4");
    spec.entries[2].SetWide("keyName1", u"Legal").SetWide("keyName2", u"LGL");
    // The values the cases below change, set here so they read as literals.
    spec.header.SetNumber("setValue1", 1001);
    spec.entries[0].SetNumber("dword1", 11001);
    spec.entries[1].SetNumber("word03", 23).SetWide("text2", u"old");
    return spec;
}

struct DiffCase {
    const char *name;
    std::function<void(zem::DataFileSpec &)> change;  // made to B, a copy of A
    int status;
    std::string text;  // the lines after "--- A\n+++ B\n"; empty when the same
};

void PrintTo(const DiffCase &c, std::ostream *os) { *os << c.name; }

const DiffCase kDiffCases[] = {
    {"Same", [](zem::DataFileSpec &) {}, 0, ""},
    {"HeaderField", [](zem::DataFileSpec &s) { s.header.SetWide("setName", u"renamed").SetNumber("setCode2", 7); }, 1,
     "header\n  setCode2: 2 -> 7\n  setName: \"diff\" -> \"renamed\"\n"},
    {"EntryField", [](zem::DataFileSpec &s) { s.entries[1].SetNumber("word03", 9).SetWide("text2", u"new"); }, 1,
     "changed: entry 1 \"A4\" / \"A4\"\n  text2: \"old\" -> \"new\"\n  word03: 23 -> 9\n"},
    // One entry inserted at the top is one entry added, not every entry changed.
    {"InsertedAtTheTop",
     [](zem::DataFileSpec &s) { s.entries.insert(s.entries.begin(), zem::MakeEntry(9, u"B5", u"B5-R")); }, 1,
     "header\n  totalSize: 1233 -> 1594\n  entryCount: 3 -> 4\nadded: entry 0 \"B5\" / \"B5-R\"\n"},
    {"Removed", [](zem::DataFileSpec &s) { s.entries.erase(s.entries.begin() + 1); }, 1,
     "header\n  totalSize: 1233 -> 872\n  entryCount: 3 -> 2\nremoved: entry 1 \"A4\" / \"A4\"\n"},
    // A changed key: the entry is found by the other one.
    {"KeyChanged", [](zem::DataFileSpec &s) { s.entries[2].SetWide("keyName2", u"LGL-2"); }, 1,
     "changed: entry 2 \"Legal\" / \"LGL\"\n  keyName2: \"LGL\" -> \"LGL-2\"\n"},
    {"Reordered", [](zem::DataFileSpec &s) { std::swap(s.entries[0], s.entries[2]); }, 1,
     "order: the entries both hold stand in another order\n"},
    {"TrailingBytes", [](zem::DataFileSpec &s) { s.trailing = {0xAB}; }, 1, "header\n  trailing: \"\" -> \"ab\"\n"},
};

class ZemtoolDiffTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(ZemtoolDiffTest, SaysWhatChangedFieldByField)
{
    const DiffCase &c = GetParam();
    zem::DataFileSpec b = ThreeEntries();
    c.change(b);
    TestFile fileA(InScratch("diff-a.zem"), zem::BuildDataFile(ThreeEntries()));
    TestFile fileB(InScratch("diff-b.zem"), zem::BuildDataFile(b));

    ToolRun run = Zemtool({"diff", fileA.path(), fileB.path()});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, "");
    std::string text = c.text;
    for (std::size_t at = text.find(" in B\n"); at != std::string::npos; at = text.find(" in B\n", at + 1)) {
        text.replace(at + 4, 1, fileB.path());
    }
    EXPECT_EQ(run.out, text.empty() ? "" : "--- " + fileA.path() + "\n+++ " + fileB.path() + "\n" + text);

    ToolRun json = Zemtool({"diff", "--json", fileA.path(), fileB.path()});
    EXPECT_EQ(json.status, c.status);
    Json document = Json::parse(json.out);
    EXPECT_EQ(document["files"], Json::array({fileA.path(), fileB.path()}));
    EXPECT_EQ(document["same"], c.status == 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, ZemtoolDiffTest, ::testing::ValuesIn(kDiffCases),
                         [](const auto &info) { return std::string(info.param.name); });

// How diff pairs entries, one row per rule. Every entry has the same fields
// but its keys, so what a row prints is the pairing alone.
struct KeyMatchCase {
    const char *name;
    std::vector<std::pair<std::u16string, std::u16string>> a, b;  // keyName1, keyName2 of each entry
    std::string text;                                             // the lines after "--- A\n+++ B\n"
};

void PrintTo(const KeyMatchCase &c, std::ostream *os) { *os << c.name; }

const KeyMatchCase kKeyMatches[] = {
    // Two empty keyName1 are equal, yet pair nothing when keyName2 differs.
    {"AnEmptyKeyMatchesNothingOnItsOwn",
     {{u"", u"X"}},
     {{u"", u"Y"}},
     "removed: entry 0 \"\" / \"X\"\nadded: entry 0 \"\" / \"Y\"\n"},
    // B's entry shares keyName1 with A's first and keyName2 with A's second.
    {"KeyName1PairsBeforeKeyName2",
     {{u"P", u"Q"}, {u"R", u"S"}},
     {{u"P", u"S"}, {u"Z", u"Z"}},
     "removed: entry 1 \"R\" / \"S\"\nadded: entry 1 \"Z\" / \"Z\"\n"
     "changed: entry 0 \"P\" / \"Q\"\n  keyName2: \"Q\" -> \"S\"\n"},
    // B's entry shares keyName1 with both of A's, both keys with the second.
    {"TheFirstPassPairsOnBothKeys",
     {{u"P", u"Q"}, {u"P", u"R"}},
     {{u"P", u"R"}, {u"Z", u"Z"}},
     "removed: entry 0 \"P\" / \"Q\"\nadded: entry 1 \"Z\" / \"Z\"\n"},
};

class ZemtoolDiffKeyTest : public ::testing::TestWithParam<KeyMatchCase> {};

TEST_P(ZemtoolDiffKeyTest, PairsEntriesByTheirKeys)
{
    auto build = [](const std::vector<std::pair<std::u16string, std::u16string>> &keys) {
        zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"keys", 0, 1);
        for (const auto &[key1, key2] : keys) {
            spec.entries.push_back(zem::MakeEntry(5, key1, key2));
        }
        return zem::BuildDataFile(spec);
    };
    TestFile fileA(InScratch("keys-a.zem"), build(GetParam().a));
    TestFile fileB(InScratch("keys-b.zem"), build(GetParam().b));
    ToolRun run = Zemtool({"diff", fileA.path(), fileB.path()});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "--- " + fileA.path() + "\n+++ " + fileB.path() + "\n" + GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rules, ZemtoolDiffKeyTest, ::testing::ValuesIn(kKeyMatches),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ZemtoolDiffJsonTest, GivesEachChangeWithItsOldAndNewValue)
{
    zem::DataFileSpec b = ThreeEntries();
    b.header.SetNumber("setValue1", 77);
    b.entries[0].SetNumber("dword1", 5);
    b.entries.erase(b.entries.begin() + 2);
    b.entries.push_back(zem::MakeEntry(9, u"B5", u""));
    TestFile fileA(InScratch("json-a.zem"), zem::BuildDataFile(ThreeEntries()));
    TestFile fileB(InScratch("json-b.zem"), zem::BuildDataFile(b));

    ToolRun run = Zemtool({"diff", "--json", fileA.path(), fileB.path()});
    EXPECT_EQ(run.status, 1);
    Json d = Json::parse(run.out);
    EXPECT_EQ(d["merged"], false);
    EXPECT_EQ(d["header"], Json::parse(R"([{"field": "setValue1", "old": 1001, "new": 77}])"));
    ASSERT_EQ(d["removed"].size(), 1u);
    EXPECT_EQ(d["removed"][0]["entry"], 2);
    EXPECT_EQ(d["removed"][0]["keyName1"], "Legal");
    EXPECT_EQ(d["removed"][0]["fields"]["keyName2"], "LGL");
    ASSERT_EQ(d["added"].size(), 1u);
    EXPECT_EQ(d["added"][0]["entry"], 2);
    EXPECT_EQ(d["added"][0]["keyName1"], "B5");
    ASSERT_EQ(d["changed"].size(), 1u);
    EXPECT_EQ(d["changed"][0]["entry"], 0);
    EXPECT_EQ(d["changed"][0]["newEntry"], 0);
    EXPECT_EQ(d["changed"][0]["fields"], Json::parse(R"([{"field": "dword1", "old": 11001, "new": 5}])"));
    EXPECT_EQ(d["reordered"], false);
}

// An entry matched by one key whose other key changed: the JSON names both
// entries' keys, so a reader need not rebuild B's from the changes.
TEST(ZemtoolDiffJsonTest, AChangedEntryGivesTheKeysOfBoth)
{
    zem::DataFileSpec b = ThreeEntries();
    b.entries[1].SetWide("keyName2", u"A4-R");
    TestFile fileA(InScratch("keys-a.zem"), zem::BuildDataFile(ThreeEntries()));
    TestFile fileB(InScratch("keys-b.zem"), zem::BuildDataFile(b));

    ToolRun run = Zemtool({"diff", "--json", fileA.path(), fileB.path()});
    EXPECT_EQ(run.status, 1);
    Json changed = Json::parse(run.out)["changed"];
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]["entry"], 1);
    EXPECT_EQ(changed[0]["keyName1"], "A4");
    EXPECT_EQ(changed[0]["keyName2"], "A4");
    EXPECT_EQ(changed[0]["newKeyName1"], "A4");
    EXPECT_EQ(changed[0]["newKeyName2"], "A4-R");
}

// As diff and cmp: 2 for trouble, whatever the other file holds.
TEST(ZemtoolDiffTroubleTest, AFileThatCannotBeComparedIsTwo)
{
    TestFile valid(InScratch("trouble-valid.zem"), zem::BuildDataFile(ThreeEntries()));
    TestFile text(InScratch("trouble.txt"), AsBytes(std::string(200, 'x')));
    TestFile tiny(InScratch("trouble-tiny.zem"), AsBytes("ZEMF"));
    std::string missing = InScratch("trouble-missing.zem");

    ToolRun run = Zemtool({"diff", valid.path(), missing});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(About(missing) + "cannot be read: ", 0), 0u) << run.err;

    run = Zemtool({"diff", text.path(), valid.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, About(text.path()) +
                           "not a data file: magic bytes 78 78 78 78, expected 5A 45 4D 46 (\"ZEMF\"); there is "
                           "nothing to compare\n");
    // A wrong magic alone makes no data file either, in text and JSON alike.
    Bytes wrongMagic = zem::BuildDataFile(ThreeEntries());
    wrongMagic[3] = 'X';
    TestFile zemx(InScratch("trouble-zemx.zem"), wrongMagic);
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"diff", valid.path(), zemx.path()},
          std::vector<std::string>{"diff", "--json", zemx.path(), valid.path()}}) {
        run = Zemtool(arguments);
        EXPECT_EQ(run.status, 2) << arguments[1];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, About(zemx.path()) +
                               "not a data file: magic bytes 5A 45 4D 58, expected 5A 45 4D 46 (\"ZEMF\"); there is "
                               "nothing to compare\n");
    }
    run = Zemtool({"diff", valid.path(), tiny.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              About(tiny.path()) + "4 bytes is shorter than the 150-byte header; there is nothing to compare\n");
    EXPECT_EQ(Zemtool({"diff", "-", "-"}).status, 2);
    EXPECT_EQ(Zemtool({"diff", "--merged", valid.path(), "-"}).status, 2);

    // A file the library refuses is compared all the same, with a warning.
    Bytes damaged = zem::BuildDataFile(ThreeEntries());
    zem::PutU32(damaged, 12, 0);
    TestFile refused(InScratch("trouble-refused.zem"), damaged);
    run = Zemtool({"diff", valid.path(), refused.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, About(refused.path()) + "warning: the library refuses this file: entry count is 0\n");
    EXPECT_NE(run.out.find("  entryCount: 3 -> 0\n"), std::string::npos) << run.out;
    EXPECT_EQ(Zemtool({"diff", "--merged", valid.path(), missing}).status, 2);

    // Standard input as one of the two.
    EXPECT_EQ(Zemtool({"diff", valid.path(), "-"}, AsText(zem::BuildDataFile(ThreeEntries()))).status, 0);
}

// --merged compares what the library shows: a base file with its companion is
// the same as one file holding the merge (the companion's header, its entries,
// then the base entries none overrides), and differs from the base file alone.
TEST(ZemtoolDiffMergedTest, ComparesTheDataSetsAsTheLibraryShowsThem)
{
    zem::DataFileSpec base = ThreeEntries();
    zem::DataFileSpec companion = zem::MakeDataSet(1, 2, u"diff", 1, 7);
    companion.entries[0].SetWide("keyName1", u"A4").SetWide("keyName2", u"A4-R");
    zem::DataFileSpec merged = base;
    merged.header = companion.header;
    merged.entries = {companion.entries[0], base.entries[0], base.entries[2]};
    TestFile baseFile(InScratch("mergead.zem"), zem::BuildDataFile(base));
    TestFile companionFile(InScratch("mergeed.zem"), zem::BuildDataFile(companion));
    TestFile mergedFile(InScratch("merged-by-hand.zem"), zem::BuildDataFile(merged));
    TestFile aloneFile(InScratch("base-alone.zem"), zem::BuildDataFile(base));

    ToolRun same = Zemtool({"diff", "--merged", baseFile.path(), mergedFile.path()});
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_EQ(same.out, "");

    ToolRun alone = Zemtool({"diff", "--merged", aloneFile.path(), baseFile.path()});
    EXPECT_EQ(alone.status, 1) << alone.err;
    EXPECT_NE(alone.out.find("changed: entry 1 \"A4\" / \"A4\", entry 0 in " + baseFile.path() +
                             "\n  keyName2: \"A4\" -> \"A4-R\"\n"),
              std::string::npos)
        << alone.out;
    EXPECT_NE(alone.out.find("set information\n  setValue1: 1001 -> "), std::string::npos) << "the companion's header";

    // Without --merged, the files' own fields: the companion is not read.
    EXPECT_EQ(Zemtool({"diff", aloneFile.path(), baseFile.path()}).status, 0);
    ToolRun json = Zemtool({"diff", "--merged", "--json", aloneFile.path(), baseFile.path()});
    EXPECT_EQ(Json::parse(json.out)["merged"], true);
}

}  // namespace
