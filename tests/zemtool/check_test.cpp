// check_test.cpp -- zemtool check: its verdicts with the values behind them, what
// becomes of a base file's companion and which entries it replaces, the notes on
// strings that fill their field, paths the library cannot open, and -q, -v and
// --json.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "blackbox.h"
#include "damaged_files.h"
#include "datafile/image_verdict.h"
#include "format_facts.h"
#include "zemtool_fixtures.h"
#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
namespace fs = std::filesystem;

class ZemtoolCheckExampleTest : public ExampleFiles {};

// The example pair comes from the ExampleFiles fixture through built_, and check gets both paths
// in one run. Being handed the companion as a file of its own does not stop check from reporting
// the merge for the base.
TEST_F(ZemtoolCheckExampleTest, CheckSaysTheCompanionMerges)
{
    ToolRun run = Zemtool({"check", built_[0], built_[1]});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("sampad.zem: accepted, 3 entries"), std::string::npos) << run.out;
    // Four is the two companion entries plus the two base entries they leave standing; the third
    // base entry is replaced, so the total is below the plain sum of five.
    EXPECT_NE(run.out.find("merges: 2 companion entries and 2 of 3 base entries, 4 in all"), std::string::npos)
        << run.out;
}

// check's lines for a damaged file: accepted with its entries, or refused with
// its reasons, the note of a file without the magic first.
std::string CheckLines(const std::string &path, const damaged_files::DamageCase &c)
{
    if (c.accepted) {
        return path + ": accepted, " + std::to_string(c.entries) + (c.entries == 1 ? " entry\n" : " entries\n");
    }
    if (c.magicNoted()) {
        return path + ": refused: " + c.magicNote + "\n  the library's first failed test: " + c.reason + "\n";
    }
    return path + ": refused: " + c.reason + "\n";
}

// Every damaged file beside a valid one: each file gets its line, and a refused
// one makes the status 1.
class ZemtoolCheckTest : public ::testing::TestWithParam<damaged_files::DamageCase> {};

TEST_P(ZemtoolCheckTest, NamesTheReasonWithItsValues)
{
    const damaged_files::DamageCase &c = GetParam();
    TestFile damaged(InScratch(std::string(c.name) + ".zem"), damaged_files::BuildCase(c));
    TestFile valid(InScratch("valid.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"check", 1)));

    ToolRun run = Zemtool({"check", valid.path(), damaged.path()});
    EXPECT_EQ(run.status, c.accepted ? 0 : 1);
    EXPECT_NE(run.out.find("valid.zem: accepted, 1 entry\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(CheckLines(damaged.path(), c)), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, ZemtoolCheckTest, ::testing::ValuesIn(damaged_files::kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// An empty file never reaches the validator: check refuses it with words and a
// test of its own.
TEST(ZemtoolCheckTest, AnEmptyFileIsRefusedAsEmpty)
{
    TestFile empty(InScratch("Empty.zem"), Bytes{});
    TestFile valid(InScratch("valid.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"check", 1)));

    ToolRun run = Zemtool({"check", valid.path(), empty.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("valid.zem: accepted, 1 entry\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(empty.path() + ": refused: the file is empty\n"), std::string::npos) << run.out;
    Json record = Json::parse(Zemtool({"check", "--json", empty.path()}).out);
    EXPECT_EQ(record["reasons"], Json::array({"the file is empty"}));
    EXPECT_EQ(record["failedTests"], Json::array({Json{{"code", "Empty"}, {"offset", 0}}}));
}

// Covers the ranking of the exit statuses: 0 when the files are accepted, 1 when one is refused, 3
// when one cannot be read. The unreadable file stands in the middle of the arguments, so the
// refused one after it shows that check carries on.
TEST(ZemtoolCheckTest, AnUnreadableFileGoesToStandardErrorWithAStatusOfItsOwn)
{
    TestFile valid(InScratch("readable.zem"), ValidFile());
    Bytes refusedBytes = ValidFile();
    zem::PutU32(refusedBytes, 12, 0);
    TestFile refused(InScratch("refused-too.zem"), refusedBytes);
    std::string missing = InScratch("unreadable.zem");

    ToolRun run = Zemtool({"check", valid.path(), missing, refused.path()});
    EXPECT_EQ(run.status, 3) << "unreadable outranks refused";
    // Searching backwards from position 0 can match nowhere but at the start, so this asks whether
    // standard error begins with the text. The system's own wording after the colon is left open.
    EXPECT_EQ(run.err.rfind(About(missing) + "cannot be read: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out.find("unreadable.zem"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("readable.zem: accepted, 2 entries"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("refused-too.zem: refused: entry count is 0"), std::string::npos) << run.out;

    EXPECT_EQ(Zemtool({"check", refused.path()}).status, 1);
    EXPECT_EQ(Zemtool({"check", InScratch("folder-is-no-file")}).status, 3);
}

// check says of an accepted file which strings fill their field, in text and
// JSON; the file stays accepted.
TEST(ZemtoolCheckTest, SaysWhichStringsFillTheirField)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"full", 2);
    // The field holds 32 UTF-16 units, so a string of 32 leaves no room for a terminator and a
    // host reads 31. The 16-byte extText1 below is the narrow counterpart, read as 15.
    spec.entries[1].SetWide("keyName2", std::u16string(32, u'k'));
    spec.entries[1].SetNarrow("extText1", std::string(16, 'n'));
    std::string file = AsText(zem::BuildDataFile(spec));
    // The "-" argument makes check read the bytes passed as Zemtool's second argument from
    // standard input, and the output then uses "-" where a path would stand.
    ToolRun run = Zemtool({"check", "-"}, file);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "-: accepted, 2 entries\n"
              "  note: entries[1].keyName2: 32 UTF-16 units fill the field, so every host sees only the first 31\n"
              "  note: entries[1].extText1: 16 bytes fill the field, so every host sees only the first 15\n");
    OrderedJson record = OrderedJson::parse(Zemtool({"check", "--json", "-"}, file).out);
    EXPECT_EQ(record["fullStrings"].size(), 2u);
    // A file without full strings must still give an empty array. A missing key would read as null
    // here and fail the comparison.
    EXPECT_EQ(OrderedJson::parse(
                  Zemtool({"check", "--json", "-"}, AsText(zem::BuildDataFile(zem::MakeDataSet(1, 2, u"x", 1))))
                      .out)["fullStrings"],
              OrderedJson::array());
}

// What stands beside the base file and what check must say of it. An empty optional means no
// companion file at all, while an optional holding zero bytes means a file that exists and is
// empty; the first two rows depend on that difference. The verdict is the text right after the
// companion's path, starting with ": ".
struct CompanionCase {
    const char *name;
    std::function<std::optional<Bytes>()> companion;
    const char *verdict;
    int status;  // a companion that exists but does not merge is a fault: 1
};

void PrintTo(const CompanionCase &c, std::ostream *os) { *os << c.name; }

// Builds a companion whose set codes and name agree with the base of the test below, so it merges
// unless `change` spoils it. Being a plain function pointer, `change` takes lambdas without
// captures, or null for no change. The last argument, 7 against the base's 1, gives entries that
// replace none of the base's, as "200 of 200" in the Merges row shows.
Bytes Companion(void (*change)(zem::DataFileSpec &), std::size_t entries = 2)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"pair", entries, 7);
    if (change) {
        change(spec);
    }
    return zem::BuildDataFile(spec);
}

// The refusal rows spoil one thing apiece. TooManyMerged is a valid file by itself: its 100
// entries are within the limit of 256, and only together with the base's 200 do they pass it.
// Damaged breaks the limit in its own header instead, so it is refused before any merge is
// counted.
const CompanionCase kCompanionCases[] = {
    {"NotFound", [] { return std::optional<Bytes>(); }, ": not found", 0},
    {"Empty", [] { return std::optional<Bytes>(Bytes{}); }, ": refused, damaged: the file is empty", 1},
    // The bytes the library's loader refused give the values behind the verdict.
    {"NoDataFile", [] { return std::optional<Bytes>(Bytes(20, 'x')); },
     ": refused, damaged: not a data file: magic bytes 78 78 78 78, expected 5A 45 4D 46 (\"ZEMF\")", 1},
    {"Damaged",
     [] {
         Bytes b = Companion(nullptr);
         zem::PutU32(b, 12, 300);
         return std::optional<Bytes>(b);
     },
     ": refused, damaged: entry count 300 is above 256", 1},
    {"OtherSetCode1",
     [] { return std::optional<Bytes>(Companion([](zem::DataFileSpec &s) { s.header.SetNumber("setCode1", 9); })); },
     ": refused, different data set: setCode1 9, base 1", 1},
    {"OtherSetCode2",
     [] { return std::optional<Bytes>(Companion([](zem::DataFileSpec &s) { s.header.SetNumber("setCode2", 8); })); },
     ": refused, different data set: setCode2 8, base 2", 1},
    {"OtherSetName",
     [] {
         return std::optional<Bytes>(Companion([](zem::DataFileSpec &s) { s.header.SetWide("setName", u"other"); }));
     },
     ": refused, different data set: setName \"other\", base \"pair\"", 1},
    {"TooManyMerged", [] { return std::optional<Bytes>(Companion(nullptr, 100)); },
     ": refused, the merge would hold 300 entries, above 256", 1},
    {"Merges", [] { return std::optional<Bytes>(Companion(nullptr)); },
     ": merges: 2 companion entries and 200 of 200 base entries, 202 in all", 0},
    {"MergesOne", [] { return std::optional<Bytes>(Companion(nullptr, 1)); },
     ": merges: 1 companion entry and 200 of 200 base entries, 201 in all", 0},
};

class ZemtoolCheckCompanionTest : public ::testing::TestWithParam<CompanionCase> {};

TEST_P(ZemtoolCheckCompanionTest, SaysWhatBecomesOfTheCompanion)
{
    // The base takes up 200 of the 256 entries a merge may hold, which leaves room for the small
    // companions and none for the one of 100. The companion's name is the base's with "ad.zem"
    // turned into "ed.zem".
    TestFile base(InScratch("pairad.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"pair", 200, 1)));
    std::optional<Bytes> companion = GetParam().companion();
    // Declared outside the block so that the TestFile lives on through the four runs below. For
    // the NotFound row it stays null and no companion file is made.
    std::unique_ptr<TestFile> companionFile;
    if (companion) {
        companionFile = std::make_unique<TestFile>(InScratch("paired.zem"), *companion);
    }

    const std::string line = "  companion " + InScratch("paired.zem") + GetParam().verdict + "\n";
    ToolRun verbose = Zemtool({"check", "-v", base.path()});
    EXPECT_EQ(verbose.status, GetParam().status);
    EXPECT_NE(verbose.out.find(line), std::string::npos) << verbose.out;
    EXPECT_EQ(verbose.out.rfind(base.path() + ": accepted, 200 entries\n", 0), 0u) << "the base file itself";

    // Without -v a missing companion, the usual case, goes unsaid; every
    // other outcome is said.
    ToolRun run = Zemtool({"check", base.path()});
    EXPECT_EQ(run.status, GetParam().status);
    // Compares two truths: whether the line was printed, and whether it should have been. For
    // NotFound the right side is false, so the line must be absent; Merges also has status 0, but
    // its name makes the right side true.
    EXPECT_EQ(run.out.find(line) != std::string::npos,
              GetParam().status != 0 || std::string(GetParam().name) != "NotFound")
        << run.out;
    // Neither -q nor --json may change the status, so the row's value is checked again in both
    // modes.
    EXPECT_EQ(Zemtool({"check", "-q", base.path()}).status, GetParam().status);
    ToolRun json = Zemtool({"check", "--json", base.path()});
    EXPECT_EQ(json.status, GetParam().status);
    nlohmann::json record = nlohmann::json::parse(json.out);
    EXPECT_EQ(record["file"], base.path());
    // Dropping the first two characters removes the ": " that joins path and verdict in the text
    // output; the JSON holds the words alone.
    EXPECT_EQ(record["companion"]["words"], std::string(GetParam().verdict).substr(2));
}

INSTANTIATE_TEST_SUITE_P(Companions, ZemtoolCheckCompanionTest, ::testing::ValuesIn(kCompanionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The companion rule is case-sensitive: "AD.zem" is no base file, whatever
// stands beside it, and check names no companion for it.
TEST(ZemtoolCheckCompanionCaseTest, AnUpperCasePatternHasNoCompanion)
{
    TestFile base(InScratch("xAD.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"pair", 2, 1)));
    // Companions stand under both spellings, so a lookup that kept the case and one that lowered
    // it would each find a file. The null companion below therefore comes from the rule and not
    // from an empty folder.
    TestFile upper(InScratch("xED.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"pair", 1, 7)));
    TestFile lower(InScratch("xed.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"pair", 1, 8)));
    ToolRun json = Zemtool({"check", "--json", base.path()});
    EXPECT_EQ(json.status, 0) << json.err;
    nlohmann::json record = nlohmann::json::parse(json.out);
    EXPECT_EQ(record["verdict"], "accepted");
    EXPECT_TRUE(record["companion"].is_null()) << record["companion"];
    ToolRun verbose = Zemtool({"check", "-v", base.path()});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.out, base.path() +
                               ": accepted, 2 entries\n"
                               "  no companion is looked for: the path holds \"AD.zem\", not the lower-case \"ad.zem\" "
                               "the library looks for (case counts there, though not in Windows file names)\n");
}

class ZemtoolCheckNamesTest : public NamesFolder {};

// The library looks for "ad.zem" in lower case only; -v says so of a path that
// holds it in another case, which on Windows names the same file.
TEST_F(ZemtoolCheckNamesTest, CheckSaysTheCompanionMarkIsLowerCaseOnly)
{
    // An assertion that stops the test, because the checks below have nothing to read if the build
    // fails.
    ASSERT_EQ(Zemtool({"build", "examples/sampad.json", "-o", In("QAD.ZEM")}).status, 0);
    ToolRun verbose = Zemtool({"check", "-v", In("QAD.ZEM")});
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    // The note quotes the mark as the path spells it, "AD.ZEM" here against "AD.zem" in the test
    // above.
    EXPECT_EQ(verbose.out, In("QAD.ZEM") +
                               ": accepted, 3 entries\n"
                               "  no companion is looked for: the path holds \"AD.ZEM\", not the lower-case \"ad.zem\""
                               " the library looks for (case counts there, though not in Windows file names)\n");
    EXPECT_EQ(Zemtool({"check", In("QAD.ZEM")}).out, In("QAD.ZEM") + ": accepted, 3 entries\n") << "only with -v";
    ASSERT_EQ(Zemtool({"build", "examples/sampad.json", "-o", In("qad.zem")}).status, 0);
    EXPECT_EQ(Zemtool({"check", "-v", In("qad.zem")}).out.find("no companion is looked for"), std::string::npos);
}

// A path that holds "ad.zem" twice: the companion's path puts "ed.zem" in
// place of the first, in the folder's name here, and check names that file and
// its fate; the sibling that the last "ad.zem" would name is not it.
TEST_F(ZemtoolCheckNamesTest, APathHoldingTheMarkTwiceNamesTheFirstCompanion)
{
    fs::create_directories(In("ad.zem-data"));
    fs::create_directories(In("ed.zem-data"));
    const std::string base = In("ad.zem-data") + host::Separator() + "sampad.zem";
    const std::string companion = In("ed.zem-data") + host::Separator() + "sampad.zem";
    const std::string sibling = In("ad.zem-data") + host::Separator() + "samped.zem";
    ASSERT_EQ(Zemtool({"build", "examples/sampad.json", "-o", base}).status, 0);
    ASSERT_EQ(Zemtool({"build", "examples/samped.json", "-o", sibling}).status, 0);
    ToolRun alone = Zemtool({"check", "-v", base});
    EXPECT_EQ(alone.out, base + ": accepted, 3 entries\n  companion " + companion + ": not found\n");
    ASSERT_EQ(Zemtool({"build", "examples/samped.json", "-o", companion}).status, 0);
    ToolRun paired = Zemtool({"check", "--json", base});
    nlohmann::json record = nlohmann::json::parse(paired.out);
    EXPECT_EQ(record["companion"]["path"], companion);
    EXPECT_EQ(record["companion"]["outcome"], "merges");
}

// A base file whose path is 260 characters or more: zemtool can read it, but
// the library cannot open it by that path, and a companion path cut to 259
// characters would name neither file.
TEST(ZemtoolCheckPathTest, APathTooLongForTheLibraryIsRefusedAndNamesNoCutPath)
{
    std::string folder = InScratch("long");
    while (folder.size() < 250) {
        folder += host::Separator() + std::string(40, 'f');
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        GTEST_SKIP() << "no folder of " << folder.size() << " characters here: " << error.message();
    }
    const std::string basePath = folder + host::Separator() + std::string(20, 'b') + "ad.zem";
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"pair", 2, 1));
    TestFile base(basePath, bytes);
    TestFile companion(folder + host::Separator() + std::string(20, 'b') + "ed.zem", bytes);
    ASSERT_GE(basePath.size(), 260u);
    const std::string why = "refused: the library cannot open this path: it is " + std::to_string(basePath.size()) +
                            " characters, longer than the library takes (259)";

    ToolRun verbose = Zemtool({"check", "-v", basePath});
    EXPECT_EQ(verbose.status, 1) << verbose.err;
    EXPECT_EQ(verbose.out, basePath + ": " + why + "\n");
    EXPECT_EQ(verbose.out.find(basePath.substr(0, 259) + "\n"), std::string::npos) << "a cut path";
    ToolRun json = Zemtool({"check", "--json", basePath});
    EXPECT_EQ(json.status, 1);
    nlohmann::json record = nlohmann::json::parse(json.out);
    EXPECT_EQ(record["verdict"], "refused");
    EXPECT_EQ(record["reasons"], nlohmann::json::array({why.substr(std::string("refused: ").size())}));
    EXPECT_TRUE(record["companion"].is_null()) << record["companion"];

    // Longer than any data file as well: the path is the reason, alone, since
    // the library never gets to the bytes.
    const std::string bigPath = folder + host::Separator() + std::string(26, 'g') + ".zem";
    Bytes big = bytes;
    big.resize(facts::kMaxFileSize + 1, 0);
    TestFile bigFile(bigPath, big);
    ToolRun bigCheck = Zemtool({"check", bigPath});
    EXPECT_EQ(bigCheck.status, 1) << bigCheck.err;
    EXPECT_EQ(bigCheck.out, bigPath + ": refused: the library cannot open this path: it is " +
                                std::to_string(bigPath.size()) + " characters, longer than the library takes (259)\n");
    host::RemoveTree(InScratch("long"));
}

class ZemtoolCheckCompanionPairTest : public CompanionPair {};

TEST_F(ZemtoolCheckCompanionPairTest, CheckVerboseListsEachReplacementAndItsKey)
{
    ToolRun run = Zemtool({"check", "-v", base_->path()});
    EXPECT_EQ(run.status, 0);
    // Two of the three base entries are replaced, so one stays and the two companion entries bring
    // the total to 3. Two empty keys count as equal in this merge, whereas diff pairs no entries
    // on an empty key alone.
    EXPECT_EQ(run.out, base_->path() + ": accepted, 3 entries\n" + "  companion " + companion_->path() +
                           ": merges: 2 companion entries and 1 of 3 base entries, 3 in all\n"
                           "    companion entry 0 replaces base entry 1: equal keyName1 \"A4\"\n"
                           "    companion entry 1 replaces base entry 2: equal keyName2 \"\" (two empty keys are "
                           "equal)\n");
    EXPECT_EQ(Zemtool({"check", base_->path()}).out.find("replaces"), std::string::npos) << "only with -v";
}

TEST_F(ZemtoolCheckCompanionPairTest, CheckJsonGivesOneObjectPerFile)
{
    Bytes damaged = DataFile(u"damaged");
    damaged[0] = 'Q';
    TestFile refused(InScratch("refused-json.zem"), damaged);
    std::string missing = InScratch("missing-json.zem");
    // One file for each verdict, in an order the assertions below rely on: accepted, refused,
    // unreadable.
    ToolRun run = Zemtool({"check", "--json", base_->path(), refused.path(), missing});
    EXPECT_EQ(run.status, 3);
    std::istringstream lines(run.out);
    std::vector<Json> objects;
    // The output is one JSON object per line, not one array, so the lines are parsed singly; a
    // line that is no complete JSON value makes the parse throw.
    for (std::string line; std::getline(lines, line);) {
        objects.push_back(Json::parse(line));
    }
    ASSERT_EQ(objects.size(), 3u) << run.out;

    EXPECT_EQ(objects[0]["file"], base_->path());
    EXPECT_EQ(objects[0]["verdict"], "accepted");
    EXPECT_EQ(objects[0]["reasons"], Json::array());
    EXPECT_EQ(objects[0]["companion"]["path"], companion_->path());
    EXPECT_EQ(objects[0]["companion"]["outcome"], "merges");
    EXPECT_EQ(objects[0]["companion"]["merged"], 3);
    EXPECT_EQ(objects[0]["companion"]["replacements"].size(), 2u);
    EXPECT_EQ(objects[0]["companion"]["replacements"][1]["key"], "keyName2");

    EXPECT_EQ(objects[1]["verdict"], "refused");
    // The 51 is the hexadecimal code of the 'Q' written over the first byte.
    EXPECT_EQ(objects[1]["reasons"][0], "magic bytes 51 45 4D 46, expected 5A 45 4D 46 (\"ZEMF\")");
    EXPECT_EQ(objects[1]["companion"], nullptr);
    // With --json the unreadable file gets its object on standard output like the others, where
    // the text mode names it on standard error.
    EXPECT_EQ(objects[2]["verdict"], "unreadable");
}

TEST_F(ZemtoolCheckCompanionPairTest, CheckQuietTellsOnlyByItsStatus)
{
    TestFile refused(InScratch("refused-quiet.zem"), {1, 2, 3});
    struct {
        std::vector<std::string> files;
        int status;
    } cases[] = {{{base_->path()}, 0}, {{base_->path(), refused.path()}, 1}, {{InScratch("missing-quiet.zem")}, 3}};
    for (const auto &c : cases) {
        std::vector<std::string> arguments{"check", "-q"};
        arguments.insert(arguments.end(), c.files.begin(), c.files.end());
        ToolRun run = Zemtool(arguments);
        EXPECT_EQ(run.status, c.status);
        // Joining both streams checks in one comparison that neither holds anything, even for the
        // missing file.
        EXPECT_EQ(run.out + run.err, "");
    }
}

TEST(ZemtoolCheckCompanionListTest, AMergeTooLargeListsNoReplacements)
{
    zem::DataFileSpec base = zem::MakeDataSet(1, 2, u"large", 200, 1);
    zem::DataFileSpec companion = zem::MakeDataSet(1, 2, u"large", 100, 7);
    // Giving the companion's first entry the base's first keyName1 makes it replace that base
    // entry. The merge then holds 100 + 199 = 299 entries and not 300, which shows that
    // replacements are taken off before the total is held against 256.
    companion.entries[0].SetWide("keyName1", base.entries[0].Wide("keyName1"));
    TestFile baseFile(InScratch("largead.zem"), zem::BuildDataFile(base));
    TestFile companionFile(InScratch("largeed.zem"), zem::BuildDataFile(companion));
    ToolRun run = Zemtool({"check", "-v", baseFile.path()});
    EXPECT_NE(run.out.find(": refused, the merge would hold 299 entries, above 256\n"), std::string::npos) << run.out;
    // The shared key would earn a "replaces" line under -v if the merge went through, so its
    // absence here comes from the refusal.
    EXPECT_EQ(run.out.find("replaces"), std::string::npos) << "nothing is replaced when nothing merges";
}

// Each damaged file's reasons come with the test that failed and the byte it
// fails at, for scripts; the last is the library's own verdict, and a file
// without the magic is named no data file before it.
class ZemtoolCheckFailedTestTest : public ::testing::TestWithParam<damaged_files::DamageCase> {};

TEST_P(ZemtoolCheckFailedTestTest, NamesTheLibrarysTestAndItsByte)
{
    const damaged_files::DamageCase &c = GetParam();
    TestFile file(InScratch(std::string("failed-test-") + c.name + ".zem"), damaged_files::BuildCase(c));
    ToolRun run = Zemtool({"check", "--json", file.path()});
    EXPECT_EQ(run.status, c.accepted ? 0 : 1);
    Json record = Json::parse(run.out);
    ASSERT_EQ(record["failedTests"].size(), record["reasons"].size()) << record.dump();
    if (c.accepted) {
        EXPECT_EQ(record["verdict"], "accepted");
        EXPECT_EQ(record["entries"], c.entries);
        EXPECT_EQ(record["failedTests"], Json::array());
        return;
    }
    Json reasons = Json::array(), failedTests = Json::array();
    if (c.magicNoted()) {
        reasons.push_back(c.magicNote);
        failedTests.push_back({{"code", "BadMagic"}, {"offset", c.magicNoteOffset}});
    }
    reasons.push_back(c.reason);
    failedTests.push_back({{"code", c.failedTest}, {"offset", c.failingOffset}});
    EXPECT_EQ(record["verdict"], "refused");
    EXPECT_EQ(record["reasons"], reasons);
    EXPECT_EQ(record["failedTests"], failedTests) << record.dump();
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, ZemtoolCheckFailedTestTest, ::testing::ValuesIn(damaged_files::kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The table of damaged files holds a refused file for every verdict the
// library gives a file's bytes (the handle's own verdicts aside).
TEST(ZemtoolCheckFailedTestTest, EveryVerdictOfTheLibraryHasADamagedFile)
{
    std::set<std::string> named;
    for (const damaged_files::DamageCase &c : damaged_files::kCases) {
        named.insert(c.failedTest);
    }
#define ZEM_VERDICT_ROW(name, text)                                                                                   \
    if (std::string(#name) != "Usable" && std::string(#name) != "NotAccessible" && std::string(#name) != "NotLive") { \
        EXPECT_EQ(named.count(#name), 1u) << #name << " has no damaged file";                                         \
    }
    ZEM_IMAGE_VERDICTS(ZEM_VERDICT_ROW)
#undef ZEM_VERDICT_ROW
}

}  // namespace
