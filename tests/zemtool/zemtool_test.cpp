// zemtool_test.cpp -- zemtool end to end: its command lines run in-process, with
// their standard output, standard error and exit status.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "blackbox.h"
#include "zem_version.h"
#include "format_facts.h"
#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
namespace fs = std::filesystem;

// The example pair, built from the JSON files under examples/.
class ExampleTest : public ::testing::Test {
protected:
    // ASSERT_EQ leaves SetUp at the first failed build, and GoogleTest then skips the test body
    // but still runs TearDown, which removes whatever was built until then.
    void SetUp() override
    {
        for (const char *stem : {"sampad", "samped"}) {
            std::string built = InScratch(std::string(stem) + ".zem");
            // The example path is relative, so the tests must run from the folder that holds
            // examples/.
            ToolRun run = Zemtool({"build", std::string("examples/") + stem + ".json", "-o", built});
            ASSERT_EQ(run.status, 0) << run.err;
            // The order of the stems decides the indexes the tests use: built_[0] is sampad.zem,
            // the base file, and built_[1] is samped.zem, its companion.
            built_.push_back(built);
        }
    }
    void TearDown() override
    {
        for (const std::string &path : built_) host::RemoveFile(path);
    }
    std::vector<std::string> built_;
};

// Only the base path is given to show; the companion's values must turn up because the library
// finds samped.zem beside sampad.zem by itself.
TEST_F(ExampleTest, ShowPrintsTheMergedDataSetAsATable)
{
    ToolRun run = Zemtool({"show", built_[0]});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("setName    \"Sample media set\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("setValue4  200"), std::string::npos) << "the companion's header";
    // Four entries are the two of the companion plus two of the three in the base file, whose A4
    // entry is overridden.
    EXPECT_NE(run.out.find("entries at level 2: 4"), std::string::npos);
    // Companion entries first, then the base entries no companion entry overrides.
    std::size_t a4 = run.out.find("\"A4-R\""), envelope = run.out.find("\"ENV\""),
                letter = run.out.find("\"LTR\""), legal = run.out.find("\"LGL\"");
    // These comparisons of positions prove the merge order, each one tying two neighbours in the
    // output.
    EXPECT_LT(a4, envelope);
    EXPECT_LT(envelope, letter);
    EXPECT_LT(letter, legal);
    // A string that is not found has the position npos, the largest size_t, so a table without
    // "LGL" would still pass the comparison above. Once this check holds, the chain of smaller
    // positions proves the other three strings were found too.
    EXPECT_NE(legal, std::string::npos);
}

TEST_F(ExampleTest, ShowPrintsJsonAtEveryLevel)
{
    // The merged header and the order of the entries must be the same at each level; the two
    // checks under an if look at a field at one level alone.
    for (int level : {1, 2, 3}) {
        ToolRun run = Zemtool({"show", built_[0], "--json", "--level", std::to_string(level)});
        ASSERT_EQ(run.status, 0) << run.err;
        nlohmann::json document = nlohmann::json::parse(run.out);
        EXPECT_EQ(document["level"], level);
        EXPECT_EQ(document["set"]["setValue4"], 200);
        ASSERT_EQ(document["entries"].size(), 4u);
        // Index 0 is the companion's first entry and index 3 the last base entry left, the same
        // order that the table test reads from text positions.
        EXPECT_EQ(document["entries"][0]["keyName2"], "A4-R");
        EXPECT_EQ(document["entries"][3]["keyName1"], "Legal");
        // Four entries alone would not show which A4 survived, so each entry is checked for the
        // base file's keyName2. The companion's A4 entry carries "A4-R" instead.
        for (const auto &entry : document["entries"]) {
            EXPECT_NE(entry["keyName2"], "A4") << "the base A4 is overridden by the companion's";
        }
        if (level == 3) {
            EXPECT_EQ(document["entries"][1]["extText2"], "manual");
        }
        if (level == 1) {
            EXPECT_EQ(document["entries"][2]["text2"], "8.5 x 11 in");
        }
    }
}

TEST_F(ExampleTest, CheckSaysTheCompanionMerges)
{
    // Both files are named, and the exit status is 0 only if neither is refused and the pair
    // merges.
    ToolRun run = Zemtool({"check", built_[0], built_[1]});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("sampad.zem: accepted, 3 entries"), std::string::npos) << run.out;
    // The sum is 2 companion entries + 2 base entries = 4; the third base entry is the one the
    // companion replaces.
    EXPECT_NE(run.out.find("merges: 2 companion entries and 2 of 3 base entries, 4 in all"), std::string::npos)
        << run.out;
}

TEST(ZemtoolShowTest, AFileTheLibraryRefusesPrintsOnlyAnError)
{
    // A path that does not exist is looked for in the data folder, where the
    // folders it names are missing.
    ToolRun run = Zemtool({"show", InScratch("missing.zem")});
    // Status 1 stands for a file that is refused or cannot be read, as against 2 for a wrong
    // command line.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // The message is matched in two pieces because the full path of the looked-up name stands
    // between them, and that depends on the data folder of the system the test runs on.
    EXPECT_NE(run.err.find("missing.zem: no such file: there is no such path, and the bare name was looked up as "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("missing.zem, which does not exist (error 3)"), std::string::npos) << run.err;
}

// One way to damage a valid file. The damage function edits the bytes in place, and reason is the
// text expected right after the path and ": ". The name also becomes part of a file name and of
// the test's name, so it must be unique and hold letters, digits or underscores only.
struct CheckCase {
    const char *name;
    std::function<void(Bytes &)> damage;
    const char *reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CheckCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

// Each case starts from a file of one entry, 150 + 361 = 511 bytes, with the version at offset 4,
// totalSize at 8 and entryCount at 12. Two entries would make 150 + 2 * 361 = 872. A count of 0 or
// 257 also disagrees with totalSize, yet the expected reason is the count, so the limits must be
// judged before the sizes are compared. PutU32 writes the low byte first, which is why a version
// of 1 appears as 01 00 00 00.
const CheckCase kCheckCases[] = {
    {"TooManyEntries", [](Bytes &b) { zem::PutU32(b, 12, 257); }, "refused: entry count 257 is above 256"},
    {"NoEntries", [](Bytes &b) { zem::PutU32(b, 12, 0); }, "refused: entry count is 0"},
    {"TotalSizeOffByOne",
     [](Bytes &b) {
         // 512 - 150 leaves 362 bytes, one more than an entry.
         zem::PutU32(b, 8, 512);
         // The added byte makes the file as long as its totalSize claims. Otherwise the file would
         // be shorter than totalSize and be refused for that reason instead, as in the Truncated
         // case.
         b.push_back(0);
     },
     "refused: totalSize 512 holds no whole number of entries (361 bytes each after the 150-byte header), "
     "entryCount says 1 (totalSize 511); the file's 512 bytes agree with totalSize"},
    {"CountSaysMore", [](Bytes &b) { zem::PutU32(b, 12, 2); },
     "refused: totalSize 511 says 1 entry, entryCount says 2 (totalSize 872); the file's 511 bytes agree with "
     "totalSize"},
    {"TotalSizeSaysNone", [](Bytes &b) { zem::PutU32(b, 8, 150); },
     "refused: totalSize 150 says 0 entries, entryCount says 1 (totalSize 511); the file's 511 bytes agree with "
     "entryCount"},
    {"VersionByteOrder", [](Bytes &b) { zem::PutU32(b, 4, 1); },
     "refused: version bytes 01 00 00 00, expected 00 00 00 01"},
    {"Magic", [](Bytes &b) { b[0] = 'z'; }, "refused: magic bytes 7A 45 4D 46, expected 5A 45 4D 46 (\"ZEMF\")"},
    {"Truncated", [](Bytes &b) { b.pop_back(); }, "refused: totalSize 511 is beyond the file size 510"},
    {"TinyFile", [](Bytes &b) { b.resize(9); }, "refused: file size 9 is below the 16 bytes of the fixed header"},
    {"Empty", [](Bytes &b) { b.clear(); }, "refused: the file is empty"},
};

class ZemtoolCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ZemtoolCheckTest, NamesTheReasonWithItsValues)
{
    // The same data set is built twice, once to be damaged and once left as it is, so the damage
    // is the one difference between the two files.
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"check", 1));
    GetParam().damage(bytes);
    TestFile damaged(InScratch(std::string(GetParam().name) + ".zem"), bytes);
    TestFile valid(InScratch("valid.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"check", 1)));

    // The valid file comes first in the same run, which shows that each file gets its own line and
    // that one refusal is enough to make the status 1.
    ToolRun run = Zemtool({"check", valid.path(), damaged.path()});
    EXPECT_EQ(run.status, 1);
    // The newline in the searched text pins the singular "entry" and the end of the line.
    EXPECT_NE(run.out.find("valid.zem: accepted, 1 entry\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(damaged.path() + ": " + GetParam().reason), std::string::npos) << run.out;
}

// The suffix of each test is the name of its case, so a single case can be picked with a filter
// such as Damage/ZemtoolCheckTest.Magic.
INSTANTIATE_TEST_SUITE_P(Damage, ZemtoolCheckTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto &info) { return std::string(info.param.name); });

// What may stand beside a base file, and what check says of it. An empty optional means that no
// companion file is written, while an optional holding no bytes means a file of length 0. The
// verdict starts with ": " because it follows the companion's path on the output line; the test
// cuts those two characters off to compare it with the JSON.
struct CompanionCase {
    const char *name;
    std::function<std::optional<Bytes>()> companion;
    const char *verdict;
    int status;  // a companion that exists but does not merge is a fault: 1
};

void PrintTo(const CompanionCase &c, std::ostream *os) { *os << c.name; }

Bytes Companion(void (*change)(zem::DataFileSpec &), std::size_t entries = 2)
{
    // Seed 7 gives the entries keys numbered from 7000, while the base file of seed 1 has keys
    // from 1000. No companion entry overrides a base entry, so the verdicts speak of "200 of 200
    // base entries".
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"pair", entries, 7);
    // A null change leaves a companion that matches the base file in both set codes and in the set
    // name.
    if (change) change(spec);
    return zem::BuildDataFile(spec);
}

// The base file has 200 entries and a merge may hold 256. A companion of 100 distinct entries
// would make 300 and is refused, while 2 make 202 and 1 makes 201. Each of the three cases with
// another code or name changes a single header field, so the verdict must name that field with the
// values of both files. The expected status is 0 when the companion merges or is not there.
const CompanionCase kCompanionCases[] = {
    {"NotFound", [] { return std::optional<Bytes>(); }, ": not found", 0},
    {"Empty", [] { return std::optional<Bytes>(Bytes{}); }, ": refused, damaged: the file is empty", 1},
    // The bytes the library's loader refused give the values behind the verdict.
    {"NoDataFile", [] { return std::optional<Bytes>(Bytes(20, 'x')); },
     ": refused, damaged: not a data file: magic bytes 78 78 78 78, expected 5A 45 4D 46 (\"ZEMF\")", 1},
    {"Damaged",
     [] {
         Bytes b = Companion(nullptr);
         // Offset 12 is entryCount; 300 is above the limit of 256 although the file still holds 2
         // entries.
         zem::PutU32(b, 12, 300);
         return std::optional<Bytes>(b);
     },
     ": refused, damaged: entry count 300 is above 256", 1},
    {"OtherSetCode1", [] { return std::optional<Bytes>(Companion([](zem::DataFileSpec &s) { s.header.SetNumber("setCode1", 9); })); },
     ": refused, different data set: setCode1 9, base 1", 1},
    {"OtherSetCode2", [] { return std::optional<Bytes>(Companion([](zem::DataFileSpec &s) { s.header.SetNumber("setCode2", 8); })); },
     ": refused, different data set: setCode2 8, base 2", 1},
    {"OtherSetName",
     [] { return std::optional<Bytes>(Companion([](zem::DataFileSpec &s) { s.header.SetWide("setName", u"other"); })); },
     ": refused, different data set: setName \"other\", base \"pair\"", 1},
    {"TooManyMerged", [] { return std::optional<Bytes>(Companion(nullptr, 100)); },
     ": refused, the merge would hold 300 entries, above 256", 1},
    {"Merges", [] { return std::optional<Bytes>(Companion(nullptr)); },
     ": merges: 2 companion entries and 200 of 200 base entries, 202 in all", 0},
    {"MergesOne", [] { return std::optional<Bytes>(Companion(nullptr, 1)); },
     ": merges: 1 companion entry and 200 of 200 base entries, 201 in all", 0},
};

class ZemtoolCompanionTest : public ::testing::TestWithParam<CompanionCase> {};

TEST_P(ZemtoolCompanionTest, SaysWhatBecomesOfTheCompanion)
{
    // The names pairad.zem and paired.zem form the pair: the companion's name is the base name
    // with "ad.zem" turned into "ed.zem".
    TestFile base(InScratch("pairad.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"pair", 200, 1)));
    std::optional<Bytes> companion = GetParam().companion();
    std::unique_ptr<TestFile> companionFile;
    // For the NotFound case the pointer stays null and no file is written. It is declared outside
    // the if so that the file object outlives the runs of check below.
    if (companion) companionFile = std::make_unique<TestFile>(InScratch("paired.zem"), *companion);

    // The leading spaces and the final newline make this the whole output line, so extra words
    // after the verdict would fail the search.
    const std::string line = "  companion " + InScratch("paired.zem") + GetParam().verdict + "\n";
    ToolRun verbose = Zemtool({"check", "-v", base.path()});
    EXPECT_EQ(verbose.status, GetParam().status);
    EXPECT_NE(verbose.out.find(line), std::string::npos) << verbose.out;
    // Calling rfind with position 0 tests for a prefix: the base file's own line must be the first
    // one and say accepted, even if the companion is refused.
    EXPECT_EQ(verbose.out.rfind(base.path() + ": accepted, 200 entries\n", 0), 0u) << "the base file itself";

    // Without -v a missing companion, the usual case, goes unsaid; every
    // other outcome is said.
    ToolRun run = Zemtool({"check", base.path()});
    EXPECT_EQ(run.status, GetParam().status);
    // Both sides are booleans. The right side is false for NotFound alone: Merges has status 0
    // too, but its name differs, so its line is expected even without -v.
    EXPECT_EQ(run.out.find(line) != std::string::npos, GetParam().status != 0 || std::string(GetParam().name) != "NotFound")
        << run.out;
    // The -q run is compared by status alone: a fault in the companion must still reach the exit
    // status.
    EXPECT_EQ(Zemtool({"check", "-q", base.path()}).status, GetParam().status);
    ToolRun json = Zemtool({"check", "--json", base.path()});
    EXPECT_EQ(json.status, GetParam().status);
    nlohmann::json record = nlohmann::json::parse(json.out);
    EXPECT_EQ(record["file"], base.path());
    // Dropping the first two characters turns ": not found" into "not found", the form the JSON
    // record holds.
    EXPECT_EQ(record["companion"]["words"], std::string(GetParam().verdict).substr(2));
}

INSTANTIATE_TEST_SUITE_P(Companions, ZemtoolCompanionTest, ::testing::ValuesIn(kCompanionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The companion rule is case-sensitive: "AD.zem" is no base file, whatever
// stands beside it, and check names no companion for it.
TEST(ZemtoolCompanionCaseTest, AnUpperCasePatternHasNoCompanion)
{
    // The companions are given different seeds and stand under both spellings, xED.zem and
    // xed.zem. Where file names ignore case these are one file; the expected result is the same in
    // both situations.
    TestFile base(InScratch("xAD.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"pair", 2, 1)));
    TestFile upper(InScratch("xED.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"pair", 1, 7)));
    TestFile lower(InScratch("xed.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"pair", 1, 8)));
    ToolRun json = Zemtool({"check", "--json", base.path()});
    EXPECT_EQ(json.status, 0) << json.err;
    nlohmann::json record = nlohmann::json::parse(json.out);
    EXPECT_EQ(record["verdict"], "accepted");
    // The record keeps its "companion" member as null, which differs from the NotFound case, where
    // a companion was looked for and the member has words.
    EXPECT_TRUE(record["companion"].is_null()) << record["companion"];
    ToolRun verbose = Zemtool({"check", "-v", base.path()});
    EXPECT_EQ(verbose.status, 0);
    // The whole output is compared, so a line about either of the files beside the base would fail
    // the test.
    EXPECT_EQ(verbose.out, base.path() +
                               ": accepted, 2 entries\n"
                               "  no companion is looked for: the path holds \"AD.zem\", not the lower-case \"ad.zem\" "
                               "the library looks for (case counts there, though not in Windows file names)\n");
}

// A base file whose path is 260 characters or more: zemtool can read it, but
// the library cannot open it by that path, and a companion path cut to 259
// characters would name neither file.
TEST(ZemtoolCheckPathTest, APathTooLongForTheLibraryIsRefusedAndNamesNoCutPath)
{
    // Folders of 40 characters are added until the path has at least 250. The separator, 20
    // letters and "ad.zem" then bring the base path above 260, however short the scratch folder's
    // own path is.
    std::string folder = InScratch("long");
    while (folder.size() < 250) folder += host::Separator() + std::string(40, 'f');
    std::error_code error;
    fs::create_directories(folder, error);
    // A system may refuse to create so long a path. That says nothing about zemtool, so the test
    // is skipped rather than failed.
    if (error) GTEST_SKIP() << "no folder of " << folder.size() << " characters here: " << error.message();
    const std::string basePath = folder + host::Separator() + std::string(20, 'b') + "ad.zem";
    // Both files get the same valid bytes, so the refusal can only come from the length of the
    // path.
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"pair", 2, 1));
    TestFile base(basePath, bytes);
    TestFile companion(folder + host::Separator() + std::string(20, 'b') + "ed.zem", bytes);
    // The expected message makes sense only for a path above the limit of 259, so the test stops
    // here if the path was built too short.
    ASSERT_GE(basePath.size(), 260u);
    const std::string why = "refused: the library cannot open this path: it is " + std::to_string(basePath.size()) +
                            " characters, longer than the library takes (259)";

    ToolRun verbose = Zemtool({"check", "-v", basePath});
    EXPECT_EQ(verbose.status, 1) << verbose.err;
    EXPECT_EQ(verbose.out, basePath + ": " + why + "\n");
    // A path cut to 259 characters and printed at the end of a line would match this search; the
    // full path would not, because it continues.
    EXPECT_EQ(verbose.out.find(basePath.substr(0, 259) + "\n"), std::string::npos) << "a cut path";
    ToolRun json = Zemtool({"check", "--json", basePath});
    EXPECT_EQ(json.status, 1);
    nlohmann::json record = nlohmann::json::parse(json.out);
    EXPECT_EQ(record["verdict"], "refused");
    // The JSON lists bare reasons under a separate verdict, so the "refused: " that opens the text
    // line is cut off before comparing.
    EXPECT_EQ(record["reasons"], nlohmann::json::array({why.substr(std::string("refused: ").size())}));
    EXPECT_TRUE(record["companion"].is_null()) << record["companion"];
    // The error_code overload keeps a failed removal from throwing out of the test.
    fs::remove_all(InScratch("long"), error);
}

TEST(ZemtoolUsageTest, UsageErrorsExitWithTwo)
{
    // The cases are no command, an unknown command, show and check without a file, a level outside
    // 1 to 3, and build without -o. The file names in them need not exist: a status of 2 rather
    // than 1 shows that the command line is judged before a file is opened.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{}, {"frobnicate"}, {"show"}, {"show", "x.zem", "--level", "4"},
          {"build", "in.json"}, {"check"}}) {
        ToolRun run = Zemtool(arguments);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
    ToolRun version = Zemtool({"--version"});
    EXPECT_EQ(version.status, 0);
    // The text is joined from adjacent string literals, so ZEM_VERSION_STRING must be a macro that
    // expands to a literal.
    EXPECT_EQ(version.out, "zemtool " ZEM_VERSION_STRING "\n");
    ToolRun help = Zemtool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("show"), std::string::npos);
}

// Files whose every byte must come back: unterminated strings, bytes after a
// terminator, counts and sizes that disagree with the entries, trailing bytes.
std::vector<Bytes> RoundTripFiles()
{
    std::vector<Bytes> files;
    files.push_back(zem::BuildDataFile(zem::MakeDataSet(1, 2, u"plain", 3)));
    // 32 units fill the set name to its end and leave no room for a terminator, so the reader has
    // to stop at the end of the field.
    zem::DataFileSpec odd = zem::MakeDataSet(0xFF, 0, std::u16string(32, u'\u00FC'), 2, 3);
    odd.entries[0].SetWide("keyName1", std::u16string(32, u'k'));
    odd.entries[0].SetUnit("keyName2", 5, u'x');  // after the terminator
    odd.entries[1].SetUnit("text1", 0, 0xD800);   // an unpaired surrogate
    // A run of 0xE9 bytes is not valid UTF-8, so these bytes cannot pass through the JSON as plain
    // UTF-8 text.
    odd.entries[1].SetNarrow("extText1", std::string(16, '\xE9'));
    odd.entries[1].SetUnit("extText2", 10, 'z');  // after the terminator
    // The fourth byte of the magic becomes 0, so the library would not take this as a data file at
    // all.
    odd.header.Bytes("magic")[3] = 0;
    odd.trailing = {1, 2, 3};
    files.push_back(zem::BuildDataFile(odd));
    zem::DataFileSpec mismatched = zem::MakeDataSet(1, 2, u"mismatch", 2);
    // Two entries would give a count of 2 and a totalSize of 150 + 2 * 361 = 872. Setting both
    // values makes BuildDataFile write them instead of the computed ones.
    mismatched.entryCount = 257;
    mismatched.totalSize = 12345;
    files.push_back(zem::BuildDataFile(mismatched));
    return files;
}

TEST(ZemtoolDumpBuildTest, DumpThenBuildGivesTheSameBytes)
{
    int index = 0;
    for (const Bytes &original : RoundTripFiles()) {
        SCOPED_TRACE(index);
        // The index is raised only here, after the trace above has taken it, so the trace and the
        // file name carry the same number.
        TestFile file(InScratch("round" + std::to_string(index++) + ".zem"), original);
        ToolRun dump = Zemtool({"dump", file.path(), "--json", "--force"});
        ASSERT_EQ(dump.status, 0) << dump.err;
        TestFile json(file.path() + ".json", Bytes(dump.out.begin(), dump.out.end()));
        // The result goes to a name of its own; writing over the source would leave the comparison
        // below with no untouched file behind it.
        std::string rebuilt = file.path() + ".rebuilt";
        // Damaged files among them: --force writes what the library refuses.
        ToolRun build = Zemtool({"build", "--force", json.path(), "-o", rebuilt});
        ASSERT_EQ(build.status, 0) << build.err;
        // The comparison is with the bytes in memory and covers the whole file, including padding
        // after terminators and trailing bytes.
        EXPECT_EQ(ReadBytes(rebuilt), original);
        host::RemoveFile(rebuilt);
    }
}

TEST(ZemtoolDumpBuildTest, AnEditChangesOnlyTheEditedField)
{
    Bytes original = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"edit", 2));
    TestFile file(InScratch("edit.zem"), original);
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(Zemtool({"dump", file.path()}).out);
    // 0xBEEF has two different bytes, so a swapped byte order would show in the comparison.
    json["entries"][1]["extWord7"] = 0xBEEF;
    TestFile edited(InScratch("edit.json"), [&] {
        std::string text = json.dump();
        return Bytes(text.begin(), text.end());
    }());
    ASSERT_EQ(Zemtool({"build", edited.path(), "-o", InScratch("edited.zem")}).status, 0);
    Bytes expected = original;
    // Entry 1 starts at 150 + 361 = 511, so the field lies at 870 and 871, the last two bytes of
    // the 872-byte file.
    std::size_t at = facts::EntryOffset(1) + 359;  // entry 1, extWord7
    // Numbers are stored with the low byte first: EF, then BE.
    expected[at] = 0xEF;
    expected[at + 1] = 0xBE;
    EXPECT_EQ(ReadBytes(InScratch("edited.zem")), expected);
    host::RemoveFile(InScratch("edited.zem"));
}

// One change to the JSON of a valid file of two entries, and the message build must answer with.
// The message starts at the name of the field; the test handles the file name and position in
// front of it.
struct BadInputCase {
    const char *name;
    std::function<void(nlohmann::ordered_json &)> spoil;
    const char *message;
};

void PrintTo(const BadInputCase &c, std::ostream *os) { *os << c.name; }

// The limits are tested one step beyond: 33 units for a field of 32, 17 bytes for 16, 257 entries
// for 256, 11 set words for 10. The field's full size is the limit for build, even though a host
// sees one unit less. The key with U+0000 is made with an explicit length of 3, since a plain
// literal would end at the zero and leave just "A".
const BadInputCase kBadInputs[] = {
    {"KeyTooLong", [](auto &j) { j["entries"][0]["keyName1"] = std::string(33, 'k'); },
     "entries[0].keyName1: is 33 UTF-16 units, longer than its field of 32 (a host sees at most 31)"},
    {"NarrowTooLong", [](auto &j) { j["entries"][1]["extText2"] = std::string(17, 'n'); },
     "entries[1].extText2: is 17 bytes in utf-8, longer than its field of 16 (a host sees at most 15)"},
    {"NoEntries", [](auto &j) { j["entries"] = nlohmann::ordered_json::array(); },
     "entries: 0 entries; a data file holds 1 to 256"},
    {"TooManyEntries",
     [](auto &j) {
         while (j["entries"].size() < 257) j["entries"].push_back(j["entries"][0]);
     },
     "entries: 257 entries; a data file holds 1 to 256"},
    {"WordOutOfRange", [](auto &j) { j["setWord3"] = 70000; }, "setWord3: 70000 is out of range 0 to 65535"},
    {"NegativeNumber", [](auto &j) { j["entries"][0]["dword2"] = -1; },
     "entries[0].dword2: -1 is out of range 0 to 4294967295"},
    {"NotAWholeNumber", [](auto &j) { j["setCode1"] = 1.5; },
     "setCode1: must be a whole number from 0 to 255"},
    {"MissingField", [](auto &j) { j["entries"][1].erase("keyName1"); },
     "entries[1].keyName1: missing from entry 1; string fields have no default"},
    {"UnknownField", [](auto &j) { j["entries"][0]["dword3"] = 1; },
     "entries[0].dword3: is not a field of a data file; did you mean \"dword1\"?"},
    {"BlockOfWrongSize", [](auto &j) { j["entries"][0]["extBlock1"] = "00ff"; },
     "entries[0].extBlock1: must hold 20 bytes, not 2"},
    {"BlockNotHex", [](auto &j) { j["reserved"] = std::string(32, 'g'); },
     "reserved: must be a string of hexadecimal digit pairs"},
    {"NulInAKey", [](auto &j) { j["entries"][0]["keyName1"] = std::string("A\0B", 3); },
     "entries[0].keyName1: must not hold U+0000"},
    {"ElevenSetWords", [](auto &j) { j["setWords"].push_back(0); }, "setWords: must be an array of 10 numbers"},
};

class ZemtoolBuildTest : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(ZemtoolBuildTest, RefusesBadInputAndWritesNothing)
{
    // Each case has a folder of its own, so the listing at the end shows exactly what build left
    // behind.
    std::string folder = InScratch(std::string("bad-") + GetParam().name);
    host::MakeFolder(folder);
    TestFile source(host::JoinPath(folder, "source.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"bad", 2)));
    // The input starts as a dump of a valid file, which makes the change by spoil the one thing
    // build can object to.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(Zemtool({"dump", source.path()}).out);
    GetParam().spoil(json);
    std::string text = json.dump();
    TestFile input(host::JoinPath(folder, "input.json"), Bytes(text.begin(), text.end()));
    std::string output = host::JoinPath(folder, "output.zem");

    ToolRun run = Zemtool({"build", input.path(), "-o", output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // WithoutPosition removes the line and column, so the table of cases does not depend on where
    // in the text a field happens to stand.
    EXPECT_EQ(WithoutPosition(run.err, input.path()), About(input.path()) + GetParam().message + "\n");
    EXPECT_EQ(run.err.rfind("zemtool: " + input.path() + ":1:", 0), 0u) << "the line of the field: " << run.err;
    std::vector<std::string> left;
    for (const auto &item : fs::directory_iterator(folder)) left.push_back(item.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"input.json", "source.zem"})) << "no output, no temporary file";
}

INSTANTIATE_TEST_SUITE_P(Inputs, ZemtoolBuildTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto &info) { return std::string(info.param.name); });

// The parameterized tests above are registered as Inputs/ZemtoolBuildTest, so this plain test
// forms a separate suite that shares only the last part of the name.
TEST(ZemtoolBuildTest, RefusesInputThatIsNoJson)
{
    // The two characters open an object and a string that never ends, so the parser fails just
    // past them, at column 3.
    TestFile input(InScratch("broken.json"), {'{', '"'});
    ToolRun run = Zemtool({"build", input.path(), "-o", InScratch("broken.zem")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("zemtool: " + input.path() + ":1:3: not valid JSON: syntax error", 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(InScratch("broken.zem")));
}

}  // namespace
