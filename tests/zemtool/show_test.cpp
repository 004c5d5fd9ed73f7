// show_test.cpp -- zemtool show: the merged data set as a table and as JSON at
// every level, the companion laid over a base file, strings escaped in a table
// that fits its columns, and what a failed open means and what to do.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "blackbox.h"
#include "record_fields.h"
#include "zemtool_fixtures.h"
#include "zemtool_run.h"

namespace {

using blackbox::InDataFolder;
using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// Runs the show command through Zemtool() and checks the exit status, standard output and standard
// error of the runs. Fixtures give the example files and a base file with its companion; other
// tests fill a DataFileSpec, change single fields or units in it and build it into a scratch file.
// Table output is searched for fragments, while JSON is parsed and compared field by field. Failed
// opens come from a table whose rows prepare their own file, or none, just before the run.
class ZemtoolShowExampleTest : public ExampleFiles {};

TEST_F(ZemtoolShowExampleTest, ShowPrintsTheMergedDataSetAsATable)
{
    ToolRun run = Zemtool({"show", built_[0]});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The two fragments pin the column the values start in: "setName" is 7 letters and 4 spaces,
    // "setValue4" 9 and 2, so both values begin 11 characters after the start of the name.
    EXPECT_NE(run.out.find("setName    \"Sample media set\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("setValue4  200"), std::string::npos) << "the companion's header";
    EXPECT_NE(run.out.find("entries at level 2: 4"), std::string::npos);
    // Companion entries first, then the base entries no companion entry overrides.
    std::size_t a4 = run.out.find("\"A4-R\""), envelope = run.out.find("\"ENV\""), letter = run.out.find("\"LTR\""),
                legal = run.out.find("\"LGL\"");
    // find gives npos, the largest std::size_t, for a missing key, so a missing A4-R, ENV or LTR
    // fails the comparison where it is the smaller side. A missing LGL would pass as the larger
    // side, hence the separate check on it.
    EXPECT_LT(a4, envelope);
    EXPECT_LT(envelope, letter);
    EXPECT_LT(letter, legal);
    EXPECT_NE(legal, std::string::npos);
}

TEST_F(ZemtoolShowExampleTest, ShowPrintsJsonAtEveryLevel)
{
    // The merge and its order must not depend on the level: the same four entries come out each
    // time, the companion's first, so index 0 is A4-R and index 3 is Legal.
    for (uint32_t level : zemtool::EntryLevels()) {
        ToolRun run = Zemtool({"show", built_[0], "--json", "--level", std::to_string(level)});
        ASSERT_EQ(run.status, 0) << run.err;
        nlohmann::json document = nlohmann::json::parse(run.out);
        EXPECT_EQ(document["level"], level);
        EXPECT_EQ(document["set"]["setValue4"], 200);
        ASSERT_EQ(document["entries"].size(), 4u);
        EXPECT_EQ(document["entries"][0]["keyName2"], "A4-R");
        EXPECT_EQ(document["entries"][3]["keyName1"], "Legal");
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

class ZemtoolShowCompanionPairTest : public CompanionPair {};

TEST_F(ZemtoolShowCompanionPairTest, ShowSaysWhichCompanionWasLaidOver)
{
    ToolRun run = Zemtool({"show", base_->path()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Two of the three base entries give way to the companion's, so 2 companion entries and 1 base
    // entry make 3 in all. The newline pins the end of the sentence.
    EXPECT_NE(run.out.find("companion " + companion_->path() +
                           " laid over it: merges: 2 companion entries and 1 of 3 base entries, 3 in all\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Json::parse(Zemtool({"show", "--json", base_->path()}).out)["companion"], companion_->path());

    // Resetting companion_ takes the companion away while the base stays, so the same command now
    // finds none: the table names the path it tried, and the JSON gives null.
    companion_.reset();
    ToolRun alone = Zemtool({"show", base_->path()});
    EXPECT_NE(alone.out.find("companion " + InScratch("checkpaired.zem") + ": not found; the file is shown alone\n"),
              std::string::npos)
        << alone.out;
    EXPECT_EQ(Json::parse(Zemtool({"show", "--json", base_->path()}).out)["companion"], nullptr);
}

TEST(ZemtoolShowTableTest, StringsAreEscapedAndTheTableFitsAHundredColumns)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"say \"\x1b[31mred\"", 2);
    // In a C++ literal \x takes as many hex digits as follow it; here a bracket or the closing
    // quote ends it. A letter from a to f straight after \x07 would be read into the number.
    spec.entries[0].SetWide("keyName1", u"\x1b]0;title\x07").SetWide("keyName2", u"two\nlines");
    spec.entries[1].SetWide("keyName1", u"back\\slash\t").SetWide("keyName2", u"\u0085next");
    TestFile file(InScratch("escapes.zem"), zem::BuildDataFile(spec));
    for (const char *level : {"1", "2", "3"}) {
        SCOPED_TRACE(level);
        ToolRun run = Zemtool({"show", "--level", level, file.path()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(run.out.find('\x07'), std::string::npos);
        // C2 85 is the UTF-8 form of U+0085, a control character outside ASCII, which a check for
        // bytes below 0x20 would let through.
        EXPECT_EQ(run.out.find("\xC2\x85"), std::string::npos);
        EXPECT_NE(run.out.find("\"say \\\"\\x1b[31mred\\\"\""), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\"\\x1b]0;title\\x07\""), std::string::npos);
        EXPECT_NE(run.out.find("\"two\\nlines\""), std::string::npos);
        EXPECT_NE(run.out.find("\"back\\\\slash\\t\""), std::string::npos);
        EXPECT_NE(run.out.find("\"\\u{0085}next\""), std::string::npos);
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 100u) << line;
        }

        ToolRun all = Zemtool({"show", "--level", level, "--all-columns", file.path()});
        // The space before the name and the newline after it make the match a whole word at the
        // end of a line, so the table is known to reach its last column.
        const char *last = std::string(level) == "1" ? "dword2" : std::string(level) == "2" ? "dword2" : "extWord7";
        EXPECT_NE(all.out.find(std::string(" ") + last + "\n"), std::string::npos) << all.out;
    }
    EXPECT_NE(Zemtool({"show", "--level", "3", file.path()}).out.find("more columns"), std::string::npos);
}

// The bidirectional controls are escaped from each end of their two ranges,
// and the code points one past either end are shown as they are.
TEST(ZemtoolShowTableTest, EachEndOfTheBidirectionalRangesIsEscapedAndNoMore)
{
    struct CodePoint {
        char16_t unit;
        const char *shown;  // in the table
    };
    // The ranges are U+202A to U+202E and U+2066 to U+2069. U+202F, U+2065 and U+206A lie just
    // outside them and are expected raw; U+2029, the paragraph separator before the first range,
    // is expected escaped as well.
    const CodePoint kCodePoints[] = {
        {u'\u2029', "\\u{2029}"}, {u'\u202A', "\\u{202a}"}, {u'\u202E', "\\u{202e}"}, {u'\u202F', "\u202F"},
        {u'\u2065', "\u2065"},    {u'\u2066', "\\u{2066}"}, {u'\u2069', "\\u{2069}"}, {u'\u206A', "\u206A"},
    };
    for (const CodePoint &c : kCodePoints) {
        zem::DataFileSpec spec = zem::MakeDataSet(1, 2, std::u16string(u"a") + c.unit + u"b", 1);
        TestFile file(InScratch("bidi-ends.zem"), zem::BuildDataFile(spec));
        ToolRun run = Zemtool({"show", "--level", "1", file.path()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("\"a") + c.shown + "b\""), std::string::npos)
            << std::hex << unsigned(c.unit) << ": " << run.out.substr(0, 300);
    }
}

// A wide field whose units are no text (a lone surrogate) is shown as its
// units in JSON, by show and by diff --merged alike, never as replaced text.
TEST(ZemtoolShowTest, ALoneSurrogateInAWideFieldIsShownAsItsUnits)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"lone", 1);
    // 0xD800 is the first half of a surrogate pair and has no valid UTF-8 form alone, so a JSON
    // string cannot carry it as text. It replaces unit 1, which is why units[1] is read back
    // below.
    spec.entries[0].SetUnit("keyName1", 1, 0xD800);
    TestFile file(InScratch("lone-surrogate.zem"), zem::BuildDataFile(spec));
    ToolRun shown = Zemtool({"show", "--json", "--level", "3", file.path()});
    ASSERT_EQ(shown.status, 0) << shown.err;
    Json key = Json::parse(shown.out)["entries"][0]["keyName1"];
    ASSERT_TRUE(key.is_object() && key.contains("units")) << key.dump();
    EXPECT_EQ(key["units"][1], 0xD800);

    // Only the set name differs, which makes diff return 1 while the entries, lone surrogate
    // included, must compare equal.
    zem::DataFileSpec other = spec;
    other.header.SetWide("setName", u"other");
    TestFile otherFile(InScratch("lone-surrogate-other.zem"), zem::BuildDataFile(other));
    ToolRun diff = Zemtool({"diff", "--merged", "--json", otherFile.path(), file.path()});
    ASSERT_EQ(diff.status, 1) << diff.err;
    Json differences = Json::parse(diff.out);
    EXPECT_TRUE(differences["changed"].empty()) << "the same entries: " << diff.out;
    zem::DataFileSpec changed = spec;
    changed.entries[0].SetUnit("keyName2", 0, 0xDC00);
    TestFile changedFile(InScratch("lone-surrogate-changed.zem"), zem::BuildDataFile(changed));
    diff = Zemtool({"diff", "--merged", "--json", file.path(), changedFile.path()});
    ASSERT_EQ(diff.status, 1) << diff.err;
    EXPECT_NE(diff.out.find("\"units\""), std::string::npos) << diff.out;
    EXPECT_EQ(diff.out.find("\xEF\xBF\xBD"), std::string::npos) << "a replacement character: " << diff.out;
}

TEST(ZemtoolShowTest, AFileTheLibraryRefusesPrintsOnlyAnError)
{
    // A path that does not exist is looked for in the data folder, where the
    // folders it names are missing.
    ToolRun run = Zemtool({"show", InScratch("missing.zem")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("missing.zem: no such file: there is no such path, and the bare name was looked up as "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("missing.zem, which does not exist (error 3)"), std::string::npos) << run.err;
}

// One failed open. prepare is called inside the test, so files are written only when the case
// runs, whereas expected is computed when the table is built, at program start. name becomes part
// of the test's name, so it must be unique and hold only letters, digits or underscores.
struct ShowFailureCase {
    const char *name;
    // Writes what the case needs and returns the name to show.
    std::function<std::string()> prepare;
    std::vector<std::string> expected;  // parts of the error line
};

// GoogleTest finds this through the argument's type, so it must stay in the struct's namespace;
// without it a failure would print raw bytes.
void PrintTo(const ShowFailureCase &c, std::ostream *os) { *os << c.name; }

const ShowFailureCase kShowFailures[] = {
    {"MissingPath",
     [] { return InScratch("nowhere/nosuch.zem"); },
     {"nosuch.zem: no such file: there is no such path"}},
    {"MissingBareName",
     [] { return std::string("nosuch-bare.zem"); },
     {"nosuch-bare.zem: no such file: there is no such path, and the bare name was looked up as ",
      InDataFolder("nosuch-bare.zem") + ", which does not exist"}},
    {"RefusedFile",
     [] {
         Bytes bytes = ValidFile();
         bytes[0] = 'X';
         host::WriteFile(InScratch("refused.zem"), bytes);
         return InScratch("refused.zem");
     },
     {"refused.zem: the library refuses it: not a data file it accepts; 'zemtool check ", "refused.zem' says why",
      "(error 6)"}},
    {"EmptyFile",
     [] {
         host::WriteFile(InScratch("empty.zem"), {});
         return InScratch("empty.zem");
     },
     {"empty.zem: the file is empty; 'zemtool check "}},
};

class ZemtoolShowFailureTest : public ::testing::TestWithParam<ShowFailureCase> {};

// Under Wine this also holds the last error across the message: a lost code
// would read "(error 0)" and no words.
TEST_P(ZemtoolShowFailureTest, SaysWhatTheCodeMeansAndWhatToDo)
{
    std::string name = GetParam().prepare();
    ToolRun run = Zemtool({"show", name});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    for (const std::string &part : GetParam().expected) {
        EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.err.find("(error 0)"), std::string::npos) << run.err;
    // The checks above are EXPECTs, so this is reached even when one fails, and no refused.zem or
    // empty.zem is left behind. The two missing cases have nothing to remove.
    if (fs::exists(name)) {
        host::RemoveFile(name);
    }
}

INSTANTIATE_TEST_SUITE_P(Opens, ZemtoolShowFailureTest, ::testing::ValuesIn(kShowFailures),
                         [](const auto &info) { return std::string(info.param.name); });

#if !defined(_WIN32)
TEST(ZemtoolShowTest, ABareNameWithoutADriverDirectorySaysWhatToSet)
{
    // The lambda bounds the life of none: the unset directory is in force for this one run, not
    // for the checks.
    ToolRun run = [] {
        blackbox::DriverDirectoryAs none(std::nullopt);
        return Zemtool({"show", "bare.zem"});
    }();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("bare.zem: no such path, and no driver directory is set to look the name up in: set "
                           "ZEM_PRINTER_DRIVER_DIR"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("(error 203)"), std::string::npos);
}
#endif

}  // namespace
