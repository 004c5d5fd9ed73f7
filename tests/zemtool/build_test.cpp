// build_test.cpp -- zemtool build: bad input refused with its place and nothing
// written, JSON errors and hostile input, long tokens, UTF-16 input, the narrow
// strings' encodings, warnings of strings every host sees cut, left-out numbers,
// and the outputs it writes, replaces, refuses or keeps off a terminal.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "datafile/format.h"
#include "format_facts.h"
#include "zemtool_fixtures.h"
#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// One way to damage a good file's JSON and the error it must bring. The rest of the JSON stays
// valid, so the message can only come from the fault that spoil put in.
struct BadInputCase {
    const char *name;
    // Edits the parsed dump in place. Some cases reach into entries[1], so the source file must
    // hold at least two entries.
    std::function<void(nlohmann::ordered_json &)> spoil;
    // The text after the path and position, without the newline. It opens with the field's path,
    // as in "entries[0].dword2", which is how the test knows the right element was blamed.
    const char *message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failing case would be shown as a dump of the struct's bytes. The same holds
// for the other PrintTo functions below.
void PrintTo(const BadInputCase &c, std::ostream *os) { *os << c.name; }

// Lengths here are one past what the field stores: 33 units for a field of 32, 17 bytes for one of
// 16. A string that fills its field exactly is accepted with a warning and belongs in kCutCases.
// The numbers are likewise just outside or well outside their range, such as 70000 for a field
// that ends at 65535.
const BadInputCase kBadInputs[] = {
    {"KeyTooLong", [](auto &j) { j["entries"][0]["keyName1"] = std::string(33, 'k'); },
     "entries[0].keyName1: is 33 UTF-16 units, longer than its field of 32 (a host sees at most 31)"},
    {"NarrowTooLong", [](auto &j) { j["entries"][1]["extText2"] = std::string(17, 'n'); },
     "entries[1].extText2: is 17 bytes in utf-8, longer than its field of 16 (a host sees at most 15)"},
    {"NoEntries", [](auto &j) { j["entries"] = nlohmann::ordered_json::array(); },
     "entries: 0 entries; a data file holds 1 to 256"},
    {"TooManyEntries",
     [](auto &j) {
         // Copies entry 0 until there are 257 entries, one more than the limit of 256. Every copy
         // is valid by itself, so the count is the sole fault.
         while (j["entries"].size() < 257) {
             j["entries"].push_back(j["entries"][0]);
         }
     },
     "entries: 257 entries; a data file holds 1 to 256"},
    {"WordOutOfRange", [](auto &j) { j["setWord3"] = 70000; }, "setWord3: 70000 is out of range 0 to 65535"},
    {"NegativeNumber", [](auto &j) { j["entries"][0]["dword2"] = -1; },
     "entries[0].dword2: -1 is out of range 0 to 4294967295"},
    {"NotAWholeNumber", [](auto &j) { j["setCode1"] = 1.5; }, "setCode1: must be a whole number from 0 to 255"},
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

// The plain TESTs below use this suite name too. That works because GoogleTest runs the
// parameterised cases under "Inputs/ZemtoolBuildTest", so the two kinds never meet in one suite.
class ZemtoolBuildTest : public ::testing::TestWithParam<BadInputCase> {};

// Makes a valid file, dumps it to JSON, spoils one thing and builds from the result. Starting from
// a real dump keeps the cases short and means that a new field needs no change here.
TEST_P(ZemtoolBuildTest, RefusesBadInputAndWritesNothing)
{
    // A folder for each case, named after it, so that the listing at the end sees this case's
    // files and no others.
    std::string folder = InScratch(std::string("bad-") + GetParam().name);
    host::MakeFolder(folder);
    TestFile source(host::JoinPath(folder, "source.zem"), zem::BuildDataFile(zem::MakeDataSet(1, 2, u"bad", 2)));
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(Zemtool({"dump", source.path()}).out);
    GetParam().spoil(json);
    // dump() without an indent writes the JSON on a single line. The check for ":1:" below depends
    // on that.
    TestFile input(host::JoinPath(folder, "input.json"), AsBytes(json.dump()));
    std::string output = host::JoinPath(folder, "output.zem");

    ToolRun run = Zemtool({"build", input.path(), "-o", output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // The column depends on how long the dump's earlier fields are, so it is taken out before
    // comparing. The tables further down check exact columns on short texts.
    EXPECT_EQ(WithoutPosition(run.err, input.path()), About(input.path()) + GetParam().message + "\n");
    // rfind with a start of 0 can match only at the beginning, so comparing it with 0 asks whether
    // the text starts with this prefix.
    EXPECT_EQ(run.err.rfind("zemtool: " + input.path() + ":1:", 0), 0u) << "the line of the field: " << run.err;
    std::vector<std::string> left;
    for (const auto &item : fs::directory_iterator(folder)) {
        left.push_back(item.path().filename().string());
    }
    // A directory iterator gives names in no set order, so they are sorted before being compared
    // with a fixed list.
    std::sort(left.begin(), left.end());
    // Comparing the whole listing catches a leftover under any name, which a check for output.zem
    // alone would miss.
    EXPECT_EQ(left, (std::vector<std::string>{"input.json", "source.zem"})) << "no output, no temporary file";
}

// The last argument names each test after its case. GoogleTest wants these names unique and made
// of letters, digits and underscores, so the name fields in the tables must keep to that.
INSTANTIATE_TEST_SUITE_P(Inputs, ZemtoolBuildTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ZemtoolBuildTest, RefusesInputThatIsNoJson)
{
    // Two bytes: an opened object and a string that is never closed. The parser runs out of text
    // after column 2, so the error is placed at column 3.
    TestFile input(InScratch("broken.json"), {'{', '"'});
    ToolRun run = Zemtool({"build", input.path(), "-o", InScratch("broken.zem")});
    EXPECT_EQ(run.status, 1);
    // Only the start is compared; the wording after "syntax error" is left to the table of JSON
    // errors.
    EXPECT_EQ(run.err.rfind("zemtool: " + input.path() + ":1:3: not valid JSON: syntax error", 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(InScratch("broken.zem")));
}

TEST(ZemtoolBuildTest, BuildNeverWritesOverItsOwnInput)
{
    TestFile source(InScratch("own.zem"), DataFile(u"own"));
    std::string json = Zemtool({"dump", source.path()}).out;
    TestFile input(InScratch("own.json"), AsBytes(json));
    // The same file under two spellings, the second going through the folder's "." entry.
    // Comparing the two path strings would catch the first and miss the second, and the input
    // would be lost.
    for (const std::string &output : {input.path(), InScratch(".") + host::Separator() + "own.json"}) {
        ToolRun run = Zemtool({"build", input.path(), "-o", output});
        EXPECT_EQ(run.status, 1);
        // The message gives the output path as the user spelled it, not a normalised form.
        EXPECT_EQ(run.err, About(output) + "is the input file; build never writes over its own input\n");
        // The refusal must come before the file is opened for writing, since opening it could
        // already have emptied it.
        EXPECT_EQ(ReadText(input.path()), json);
    }
}

// No entry and no count stays a mistake.
TEST(ZemtoolBuildTest, NoEntryWithoutACountIsRefused)
{
    // Starts from the JSON that "new" prints, so the emptied array is the only thing wrong with
    // it.
    Json json = Json::parse(Zemtool({"new"}).out);
    json["entries"] = Json::array();
    ToolRun run = Zemtool({"build", "-", "-o", "-"}, json.dump());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(WithoutPosition(run.err, "-"), About("-") + "entries: 0 entries; a data file holds 1 to 256\n");
}

// A text with one mistake and the exact error for it. Unlike BadInputCase, the message holds the
// line and column and the closing newline, so a shift of one column fails the test.
struct JsonErrorCase {
    const char *name;
    const char *text;
    const char *message;  // what follows "PATH"
};

void PrintTo(const JsonErrorCase &c, std::ostream *os) { *os << c.name; }

// Far deeper than any data file's JSON, inside a member: a parser or a walk
// that recurses would run out of stack.
const std::string kDeepText = "{\"setName\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
// The prefix {"setName":  is 12 characters long with its trailing space, so the first bracket is
// at column 13 and the 64th at column 76. That bracket opens level 65, and the error points at it.
const std::string k65Levels = "{\"setName\": " + std::string(64, '[') + std::string(64, ']') + "}";
// One array fewer: the object and 63 arrays make 64 levels, which the limit lets through. The
// error then moves to the key at column 2, because setName holds an array and not a string.
const std::string k64Levels = "{\"setName\": " + std::string(63, '[') + std::string(63, ']') + "}";

const JsonErrorCase kJsonErrors[] = {
    {"NestedTooDeep", kDeepText.c_str(), ":1:76: nested deeper than 64 levels; a data file's JSON needs five\n"},
    // The limit exactly: the object and 64 arrays are 65 levels, one too many;
    // 64 levels are parsed, and refused for what they hold.
    {"Nested65", k65Levels.c_str(), ":1:76: nested deeper than 64 levels; a data file's JSON needs five\n"},
    {"Nested64", k64Levels.c_str(), ":1:2: setName: must be a string or {\"units\": [...]}\n"},
    {"MissingColon", "{\n  \"magic\": \"ZEMF\",\n  \"entries\" []\n}",
     ":3:13: not valid JSON: syntax error while parsing object separator - unexpected '['; expected ':'\n"},
    {"TrailingComma", "{\"entries\": [1,]}",
     ":1:16: not valid JSON: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal\n"},
    {"FieldOnLine3", "{\n  \"setName\": \"x\",\n  \"setWord3\": 70000,\n  \"entries\": []\n}",
     ":3:3: setWord3: 70000 is out of range 0 to 65535\n"},
    {"ElementOnLine2", "{\"setName\": \"x\", \"setWords\":\n [0, 1, 2, 3, -4, 5, 6, 7, 8, 9]}",
     ":2:15: setWords[4]: -4 is out of range 0 to 65535\n"},
    {"SwappedLetters", "{\"setNmae\": \"x\"}",
     ":1:2: setNmae: is not a field of a data file; did you mean \"setName\"?\n"},
    {"MissingLetter", "{\"setName\": \"x\", \"entris\": []}",
     ":1:18: entris: is not a field of a data file; did you mean \"entries\"?\n"},
    {"NothingClose", "{\"setName\": \"x\", \"colour\": 1}", ":1:18: colour: is not a field of a data file\n"},
    {"MissingString",
     "{\"setName\": \"x\", \"entries\": [{\"keyName1\": \"A4\", \"keyName2\": \"A4\", \"text1\": \"\", \"text2\": "
     "\"\", "
     "\"extText1\": \"\"}]}",
     ":1:30: entries[0].extText2: missing from entry 0 (keyName1 \"A4\"); string fields have no default\n"},
    {"MissingHeaderString", "{\"entries\": []}",
     ":1:1: setName: missing from the header; string fields have no default\n"},
    // The top-level value itself, placed at its first character.
    {"TopLevelArray", "\n  [1, 2]", ":2:3: (top level): must be an object\n"},
    {"AnEntryThatIsNoObject", "{\"setName\": \"x\",\n \"entries\": [7]}", ":2:14: entries[0]: must be an object\n"},
};

class ZemtoolBuildJsonErrorTest : public ::testing::TestWithParam<JsonErrorCase> {};

// Compares the whole of standard error, so a second message or a lost newline fails as well.
TEST_P(ZemtoolBuildJsonErrorTest, SaysWhereAndWhat)
{
    TestFile input(InScratch(std::string(GetParam().name) + ".json"), AsBytes(GetParam().text));
    ToolRun run = Zemtool({"build", input.path(), "-o", InScratch("never.zem")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zemtool: " + input.path() + GetParam().message);
    EXPECT_FALSE(fs::exists(InScratch("never.zem")));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ZemtoolBuildJsonErrorTest, ::testing::ValuesIn(kJsonErrors),
                         [](const auto &info) { return std::string(info.param.name); });

// A million members in one object: a parser that searches the members it has
// for every key it reads takes hours, so this finishes only when parsing grows
// with the text. The text comes on standard input and takes no disk.
TEST(ZemtoolBuildJsonErrorTest, AnObjectOfAMillionMembersIsReadAtOnce)
{
    // A valid setName comes first. It takes columns 1 to 15 and the comma column 16, so the key k0
    // stands at column 17, the place expected below.
    std::string text = "{\"setName\": \"x\"";
    // The keys are all different, so none replaces another and the object really grows to a
    // million members and one.
    for (int i = 0; i < 1000000; i++) {
        text += ",\"k" + std::to_string(i) + "\":0";
    }
    text += "}";
    ToolRun run = Zemtool({"build", "-", "-o", InScratch("never.zem")}, text);
    EXPECT_EQ(run.status, 1);
    // One message for the first unknown key, not a million of them.
    EXPECT_EQ(run.err, "zemtool: -:1:17: k0: is not a field of a data file\n");
    EXPECT_FALSE(fs::exists(InScratch("never.zem")));
}

// A member given twice keeps its last value, as it always did.
TEST(ZemtoolBuildJsonErrorTest, AMemberGivenTwiceKeepsItsLastValue)
{
    TestFile file(InScratch("twice.zem"), ValidFile());
    std::string dump = Zemtool({"dump", file.path()}).out;
    // The next step cuts off exactly these two characters, so the test stops here if the dump ever
    // begins in another way.
    ASSERT_EQ(dump.rfind("{\n", 0), 0u);
    // Puts a second setName and an empty entries array ahead of the dump's own. If the first value
    // won, the build would be refused for having no entries; if the values were merged, the bytes
    // would differ from the valid file's.
    std::string twice = "{\"setName\": \"overwritten\", \"entries\": [],\n" + dump.substr(2);
    ToolRun built = Zemtool({"build", "-", "-o", "-"}, twice);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(AsBytes(built.out), ValidFile());
}

// A long token: what a dumped file's block holds, and more than any stack
// holds of a backtracking match over it.
constexpr std::size_t kLong = 100000;

// A text with one very long token. The place is kept as an offset and not written into the
// message, because it is worked out from the text itself.
struct LongTokenCase {
    const char *name;
    std::string text;
    std::string message;  // after "zemtool: PATH:LINE:COLUMN: "
    std::size_t at;       // where the error is, as an offset into the text
};

void PrintTo(const LongTokenCase &c, std::ostream *os) { *os << c.name; }

// A raw line feed inside a string, which JSON forbids. 30 characters come before the run of
// letters, so the break is at offset 100030 and is reported at column 100031.
const std::string kBlockWithALineBreak = "{\"setName\": \"x\", \"trailing\": \"" + std::string(kLong, 'a') + "\nbb\"}";
// 30 characters come before the digits, so the number starts at offset 30, column 31.
const std::string kLongNumber = "{\"setName\": \"x\", \"setValue1\": " + std::string(kLong, '1') + "}";

// Both excerpts come to 40 characters: "...", 29 letters and the 8 of "<U+000A>" in the first,
// "..." and 37 digits in the second. The first error is placed at the line break, the second at
// the number's first digit, which is the text's size less the closing brace and the digits.
const LongTokenCase kLongTokens[] = {
    {"LineBreakInAHexString", kBlockWithALineBreak,
     "not valid JSON: syntax error while parsing value - invalid string: control character U+000A (LF) must be "
     "escaped to \\u000A or \\n; last read: '..." +
         std::string(29, 'a') + "<U+000A>'",
     kBlockWithALineBreak.find('\n')},
    {"NumberOfAHundredThousandDigits", kLongNumber,
     "the number ..." + std::string(37, '1') +
         " is out of range; a data file's numbers are whole numbers from 0 to 4294967295",
     kLongNumber.size() - 1 - kLong},
};

class ZemtoolBuildLongTokenTest : public ::testing::TestWithParam<LongTokenCase> {};

// The message names the file, the line and the column, and quotes the token's
// end, where the parser stopped, never all of it.
TEST_P(ZemtoolBuildLongTokenTest, TheErrorNamesThePlaceAndQuotesAShortExcerpt)
{
    const LongTokenCase &c = GetParam();
    TestFile input(InScratch(std::string(c.name) + ".json"), AsBytes(c.text));
    ToolRun run = Zemtool({"build", input.path(), "-o", InScratch("never.zem")});
    EXPECT_EQ(run.status, 1);
    // Adding 1 turns the offset into a column. The line is 1 in both cases, because the only line
    // feed in either text is the one being reported.
    EXPECT_EQ(run.err, "zemtool: " + input.path() + ":1:" + std::to_string(c.at + 1) + ": " + c.message + "\n");
    EXPECT_FALSE(fs::exists(InScratch("never.zem")));
}

INSTANTIATE_TEST_SUITE_P(Tokens, ZemtoolBuildLongTokenTest, ::testing::ValuesIn(kLongTokens),
                         [](const auto &info) { return std::string(info.param.name); });

// The text is a std::string and not a char pointer, because some cases hold NUL bytes, at which a
// C string would end.
struct HostileJsonCase {
    const char *name;
    std::string text;
    std::string message;  // standard error after "zemtool: ", input "-"
};

void PrintTo(const HostileJsonCase &c, std::ostream *os) { *os << c.name; }

// The whole literal, the NUL bytes within it included.
template <std::size_t Size> std::string Literal(const char (&text)[Size]) { return std::string(text, Size - 1); }

// Begins with a space and ends with the newline, so that a case adds only the place and the number
// as written.
const char kOutOfRange[] = " is out of range; a data file's numbers are whole numbers from 0 to 4294967295\n";

// A number is quoted as it stands in the text, "1e400", since no double can hold it and printing a
// parsed value would lose it. An unknown key is quoted in full even at 1000 characters, unlike the
// long tokens above. The lone surrogate is reported at column 20, the closing quote, where the
// parser learns that no second half follows.
const HostileJsonCase kHostileJson[] = {
    {"NumberBeyondADouble", "{\"setName\": \"x\", \"setValue1\": 1e400, \"entries\": []}",
     std::string("-:1:31: the number 1e400") + kOutOfRange},
    {"NegativeBeyondADouble", "{\"setName\": \"x\",\n \"entries\": [{\"dword1\": -1e400}]}",
     std::string("-:2:25: the number -1e400") + kOutOfRange},
    {"Empty", "",
     "-:1:1: not valid JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
     "literal\n"},
    {"LoneSurrogate", "{\"setName\": \"\\ud800\"}",
     "-:1:20: not valid JSON: syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be "
     "followed by U+DC00..U+DFFF; last read: '\"\\ud800\"'\n"},
    // The parser would take a NUL byte for the end of the text and drop the
    // rest, after a whole value too (found by fuzz_zemtool_build).
    {"NulByte", Literal("{\"setName\"\0: 1}"), "-:1:11: not valid JSON: a NUL byte, which JSON allows nowhere\n"},
    {"NulAfterAValue", Literal("6\0{\"magic\": ]"), "-:1:2: not valid JSON: a NUL byte, which JSON allows nowhere\n"},
    // Keys are matched as the parser reads them, escapes decoded.
    {"EscapedKey", "{\"setName\": \"x\", \"s\\u00e9t\": 1}", "-:1:18: s\u00e9t: is not a field of a data file\n"},
    // Of a member given twice, the last one is the one build reads.
    {"KeyGivenTwice", "{\"setName\": \"x\", \"colour\": 1,\n \"colour\": 2}",
     "-:2:2: colour: is not a field of a data file\n"},
    {"LongKeyInAnEntry", "{\"setName\": \"x\", \"entries\": [{\"" + std::string(1000, 'k') + "\": [1, 2]}]}",
     "-:1:31: entries[0]." + std::string(1000, 'k') + ": is not a field of a data file\n"},
};

class ZemtoolBuildHostileJsonTest : public ::testing::TestWithParam<HostileJsonCase> {};

// Every input gets a status and zemtool's own words with a place; none gets
// the JSON library's text or an exception out of RunZemtool.
TEST_P(ZemtoolBuildHostileJsonTest, EveryInputGetsAStatusAndItsPlace)
{
    // Declared outside the macro because the assignment runs inside a block that EXPECT_NO_THROW
    // opens, and the checks after it need the result.
    ToolRun run{};
    EXPECT_NO_THROW(run = Zemtool({"build", "-", "-o", "-"}, GetParam().text));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zemtool: " + GetParam().message);
    // The JSON library's exception texts carry "json.exception" in their prefix, so finding it
    // shows that one of them was passed on to the user.
    EXPECT_EQ(run.err.find("json.exception"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Inputs, ZemtoolBuildHostileJsonTest, ::testing::ValuesIn(kHostileJson),
                         [](const auto &info) { return std::string(info.param.name); });

// These files are read in place from the source tree. Tests must not write to them; output goes to
// the scratch folder or to standard output.
std::string Fixture(const std::string &name) { return std::string(ZEM_SOURCE_DIR) + "/tests/zemtool/fixtures/" + name; }

// PowerShell 5's ">" writes UTF-16 LE with a byte order mark; such JSON builds
// the very bytes its UTF-8 twin builds, and -v says what was read.
TEST(ZemtoolBuildJsonEncodingTest, Utf16WithAByteOrderMarkBuildsAsItsUtf8Twin)
{
    // The reference build. It must succeed without a word, or the comparisons below would measure
    // against a bad result.
    ToolRun twin = Zemtool({"build", Fixture("encodings-utf8.json"), "-o", "-"});
    ASSERT_EQ(twin.status, 0) << twin.err;
    ASSERT_EQ(twin.err, "");
    // The UTF-8 file is in the list as well, to check what -v says of text that has no byte order
    // mark.
    const struct {
        const char *fixture;
        const char *read;
    } kCases[] = {
        {"encodings-utf8.json", "UTF-8"},
        {"encodings-utf16le-bom.json", "UTF-16 LE with a byte order mark"},
        {"encodings-utf16be-bom.json", "UTF-16 BE with a byte order mark"},
    };
    for (const auto &c : kCases) {
        // Each file is built twice, without and with -v. The option may add a line to standard
        // error but must not change a byte of the output.
        ToolRun quiet = Zemtool({"build", Fixture(c.fixture), "-o", "-"});
        EXPECT_EQ(quiet.status, 0) << c.fixture << ": " << quiet.err;
        EXPECT_EQ(quiet.err, "") << "only -v says what was read";
        EXPECT_EQ(quiet.out, twin.out) << c.fixture;
        ToolRun verbose = Zemtool({"build", "-v", Fixture(c.fixture), "-o", "-"});
        EXPECT_EQ(verbose.out, twin.out) << c.fixture;
        EXPECT_EQ(verbose.err, About(Fixture(c.fixture)) + "read as " + c.read + "\n");
    }
    // The text came through: the set's name, a character beyond the BMP too.
    ToolRun dump = Zemtool({"dump", "-"}, twin.out);
    ASSERT_EQ(dump.status, 0) << dump.err;
    // The last character, U+1D11E, is a surrogate pair in UTF-16. A decoder that took each 16-bit
    // unit by itself would pass the first two symbols and fail on this one.
    EXPECT_EQ(nlohmann::json::parse(dump.out)["setName"], "M\u00e9dias \u2713 \U0001D11E");
    // A UTF-8 mark is read as before.
    ToolRun marked =
        Zemtool({"build", "-v", "-", "-o", "-"}, "\xEF\xBB\xBF" + ReadText(Fixture("encodings-utf8.json")));
    EXPECT_EQ(marked.out, twin.out);
    EXPECT_EQ(marked.err, About("-") + "read as UTF-8 with a byte order mark\n");
}

// Covers an odd byte count, a high surrogate with no low one after it, and a low surrogate by
// itself.
TEST(ZemtoolBuildJsonEncodingTest, BrokenUtf16IsRefusedWithItsReason)
{
    // Each placed where the text stops being text, in the UTF-8 form's bytes.
    const struct {
        // Built with an explicit length, since the bytes include zeros. The counts take in the two
        // bytes of the mark: the first text is FF FE 7B 00 7D, which makes 5.
        std::string bytes;
        const char *place;
        const char *reason;
    } kCases[] = {
        {std::string("\xFF\xFE{\0}", 5), "1:2",
         "is UTF-16 LE with a byte order mark, yet holds an odd number of bytes (5)"},
        {std::string("\xFE\xFF\0{\0\n\0\xE9\xD8\0\0}", 12), "2:3",
         "is UTF-16 BE with a byte order mark, yet holds a lone surrogate"},
        {std::string("\xFF\xFE{\0\0\xDC}\0", 8), "1:2",
         "is UTF-16 LE with a byte order mark, yet holds a lone surrogate"},
    };
    for (const auto &c : kCases) {
        ToolRun run = Zemtool({"build", "-", "-o", "-"}, c.bytes);
        EXPECT_EQ(run.status, 1) << c.reason;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("zemtool: -:" + std::string(c.place) + ": " + c.reason, 0), 0u) << run.err;
    }
}

// Builds from JSON that gives only strings and compares with a file made from a spec in which only
// strings are set. The two sets of defaults have to agree byte for byte, so changing one means
// changing the other.
TEST(ZemtoolBuildDefaultsTest, LeftOutNumbersAreZeroAndTheMagicAndVersionValid)
{
    ToolRun run = BuildToStandardOutput(StringsOnly());
    ASSERT_EQ(run.status, 0) << run.err;
    zem::DataFileSpec expected;
    expected.header.SetWide("setName", u"short");
    zem::EntrySpec entry;
    entry.SetWide("keyName1", u"A4").SetWide("keyName2", u"A4");
    expected.entries.push_back(entry);
    EXPECT_EQ(AsBytes(run.out), zem::BuildDataFile(expected));
    // Also runs the result through check, so that defaults which agree with each other but make an
    // invalid file do not pass.
    EXPECT_EQ(Zemtool({"check", "-"}, run.out).status, 0);
}

struct CutCase {
    const char *name;
    std::function<void(Json &)> change;
    std::string warning;  // empty: none
};

void PrintTo(const CutCase &c, std::ostream *os) { *os << c.name; }

// A string that fills its field leaves no room for the terminator, so its last unit is lost to a
// reader: 32 units show as 31. KeyOf31 is the other side of that edge and must stay silent. One
// unit more than the field, 33, is an error and is tested in kBadInputs.
const CutCase kCutCases[] = {
    {"KeyOf32", [](Json &j) { j["entries"][0]["keyName1"] = std::string(32, 'k'); },
     "entries[0].keyName1: 32 UTF-16 units fill the field, so every host sees only the first 31"},
    {"KeyOf31", [](Json &j) { j["entries"][0]["keyName2"] = std::string(31, 'k'); }, ""},
    {"TextOf16", [](Json &j) { j["entries"][0]["text2"] = std::string(16, 't'); },
     "entries[0].text2: 16 UTF-16 units fill the field, so every host sees only the first 15"},
    {"SetNameOf32", [](Json &j) { j["setName"] = std::string(32, 's'); },
     "setName: 32 UTF-16 units fill the field, so every host sees only the first 31"},
    {"NarrowOf16Bytes",
     [](Json &j) {
         // Without a chosen encoding the non-ASCII character would be refused before its length
         // mattered. The text has 15 characters but 16 bytes, as U+00E9 takes two in UTF-8, so
         // this case fails if characters are counted.
         j["narrowEncoding"] = "utf-8";
         j["entries"][0]["extText1"] = std::string(14, 'n') + "\u00e9";
     },
     "entries[0].extText1: 16 bytes fill the field, so every host sees only the first 15"},
};

class ZemtoolBuildCutWarningTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(ZemtoolBuildCutWarningTest, BuildWarnsOfAStringEveryHostSeesCut)
{
    Json json = StringsOnly();
    GetParam().change(json);
    ToolRun run = BuildToStandardOutput(json);
    // A warning does not fail the build: the status stays 0 and the file is still written.
    EXPECT_EQ(run.status, 0) << run.err;
    // A case without a warning must leave standard error empty, so a needless warning fails too.
    // The text has no line and column after the "-".
    EXPECT_EQ(run.err, GetParam().warning.empty() ? "" : About("-") + "warning: " + GetParam().warning + "\n");
}

INSTANTIATE_TEST_SUITE_P(Strings, ZemtoolBuildCutWarningTest, ::testing::ValuesIn(kCutCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A text for extText2, the encoding asked for and the bytes that must end up in the file.
struct EncodingCase {
    const char *name;
    const char *encoding;  // nullptr: none chosen
    const char *text;
    Bytes bytes;  // empty: refused
    bool named;   // whether dump names the encoding beside the text
};

// Refused rather than guessed, because the same character has different bytes in each encoding:
// U+00E9 is C3 A9 in UTF-8 and E9 in the other two.
const char *const kNoEncoding =
    "entries[0].extText2: holds non-ASCII text, and no encoding is chosen for its bytes; name one with "
    "--narrow-encoding (utf-8, windows-1252 or latin-1) or a \"narrowEncoding\" member, or write {\"bytes\": "
    "\"hex\"}\n";

void PrintTo(const EncodingCase &c, std::ostream *os) { *os << c.name; }

// The euro sign tells the three encodings apart: E2 82 AC in UTF-8, 80 in windows-1252 and absent
// from latin-1. Plain ASCII has the same bytes in all of them, so dump names no encoding for it
// even when one was given. In the refused cases, those with no bytes, the last column is not
// looked at, because the test returns before it.
const EncodingCase kEncodings[] = {
    // Non-ASCII text with no encoding chosen: zemtool picks none for the producer.
    {"NoneChosen", nullptr, "caf\u00e9", {}, false},
    {"AsciiNeedsNone", nullptr, "cafe", {'c', 'a', 'f', 'e'}, false},
    {"Utf8", "utf-8", "caf\u00e9 \u20ac", {'c', 'a', 'f', 0xC3, 0xA9, ' ', 0xE2, 0x82, 0xAC}, true},
    {"Utf8Ascii", "utf-8", "cafe", {'c', 'a', 'f', 'e'}, false},
    {"Windows1252", "windows-1252", "caf\u00e9 \u20ac", {'c', 'a', 'f', 0xE9, ' ', 0x80}, true},
    {"Windows1252Lacks", "windows-1252", "\u0100", {}, true},
    {"Latin1", "latin-1", "caf\u00e9", {'c', 'a', 'f', 0xE9}, true},
    {"Latin1LacksEuro", "latin-1", "\u20ac", {}, true},
};

class ZemtoolBuildEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

// Goes round the full circle: JSON to file, file to JSON, and that JSON to a file again.
TEST_P(ZemtoolBuildEncodingTest, NarrowTextIsStoredInTheChosenEncodingAndComesBack)
{
    const EncodingCase &c = GetParam();
    Json json = StringsOnly();
    json["entries"][0]["extText2"] = c.text;
    std::vector<std::string> options;
    // With no encoding the option is left out altogether, which differs from passing an empty one.
    if (c.encoding) {
        options = {"--narrow-encoding", c.encoding};
    }
    ToolRun built = BuildToStandardOutput(json, options);
    if (c.bytes.empty()) {
        EXPECT_EQ(built.status, 1);
        EXPECT_EQ(built.out, "");
        std::string why = c.encoding ? std::string("entries[0].extText2: holds a character that ") + c.encoding +
                                           " cannot encode; write {\"bytes\": \"hex\"} or choose another "
                                           "--narrow-encoding\n"
                                     : kNoEncoding;
        EXPECT_EQ(WithoutPosition(built.err, "-"), About("-") + why);
        return;
    }
    ASSERT_EQ(built.status, 0) << built.err;
    // The text's place in the file, worked out from the format facts and not asked of the code
    // under test. It must be changed along with the layout if extText2 ever moves.
    constexpr uint32_t kAt = facts::EntryOffset(0) + 343;  // extText2
    Bytes file = AsBytes(built.out);
    EXPECT_EQ(Bytes(file.begin() + kAt, file.begin() + kAt + c.bytes.size()), c.bytes);
    // The byte after the text must be zero. This holds because the longest text here is 9 bytes in
    // a field of 16; a case that filled the field would read the next field instead.
    EXPECT_EQ(file[kAt + c.bytes.size()], 0);

    // dump in the same encoding gives the text and names the encoding, and the
    // JSON builds the same bytes without the option.
    std::vector<std::string> dump{"dump", "-"};
    dump.insert(dump.end(), options.begin(), options.end());
    ToolRun dumped = Zemtool(dump, built.out);
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    Json back = Json::parse(dumped.out);
    EXPECT_EQ(back["entries"][0]["extText2"], c.text);
    EXPECT_EQ(back.contains("narrowEncoding"), c.named);
    // No options are passed this time, so a non-ASCII text builds only if the JSON's own
    // narrowEncoding member is honoured.
    EXPECT_EQ(BuildToStandardOutput(back).out, built.out);
}

INSTANTIATE_TEST_SUITE_P(Encodings, ZemtoolBuildEncodingTest, ::testing::ValuesIn(kEncodings),
                         [](const auto &info) { return std::string(info.param.name); });

// A data file is binary: build -o - writes none of it to a terminal, while
// text (dump's JSON) goes there as ever.
TEST(ZemtoolBuildTerminalTest, BuildWritesNoBinaryToATerminal)
{
    std::string json = Zemtool({"new"}).out;
    // The last argument makes the run treat standard output as a terminal. The JSON is good, so
    // the terminal is the sole reason to refuse.
    ToolRun built = Zemtool({"build", "-", "-o", "-"}, json, true);
    EXPECT_EQ(built.status, 1);
    EXPECT_EQ(built.out, "");
    EXPECT_EQ(built.err, "zemtool: -: standard output is a terminal, and a data file is binary; redirect it to a "
                         "file or a pipe, or write it with -o OUT.zem\n");
    // With -o naming a file, nothing binary goes to the terminal, so the same setting must not
    // stop the build.
    ToolRun file = Zemtool({"build", "-", "-o", InScratch("to-a-file.zem")}, json, true);
    EXPECT_EQ(file.status, 0) << file.err;
    ToolRun dumped = Zemtool({"dump", InScratch("to-a-file.zem")}, "", true);
    EXPECT_EQ(dumped.status, 0);
    EXPECT_EQ(dumped.out.rfind("{\n", 0), 0u);
    // build made this file and no TestFile owns it, so it is removed by hand.
    host::RemoveFile(InScratch("to-a-file.zem"));
}

// An output path that cannot be written and the error for it. Both are functions so that folders
// and files are made while the test runs and not while the table is initialised, before main.
struct OutputCase {
    const char *name;
    std::function<std::string()> output;
    std::function<std::string()> reason;
};

void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

const OutputCase kOutputCases[] = {
    {"MissingFolder", [] { return InScratch("no-folder/out.zem"); },
     [] { return ": cannot be written: the folder " + InScratch("no-folder") + " does not exist\n"; }},
    {"OutputIsAFolder",
     [] {
         // The path is made into a folder before build is given it as a file.
         host::MakeFolder(InScratch("a-folder"));
         return InScratch("a-folder");
     },
     [] { return std::string(": cannot be written: is a directory\n"); }},
    {"FolderIsAFile",
     [] {
         // A plain file stands where the path needs a folder. The message must tell this apart
         // from a folder that does not exist.
         host::WriteFile(InScratch("a-file"), {1});
         return InScratch("a-file") + host::Separator() + "out.zem";
     },
     [] { return ": cannot be written: the folder " + InScratch("a-file") + " is not a folder\n"; }},
};

class ZemtoolBuildOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ZemtoolBuildOutputTest, NamesTheReasonAnOutputCannotBeWritten)
{
    TestFile source(InScratch("output-source.zem"), ValidFile());
    std::string json = Zemtool({"dump", source.path()}).out;
    // Called once and kept, since calling it also sets up the obstacle. It has to run before build
    // does.
    std::string output = GetParam().output();
    ToolRun run = Zemtool({"build", "-", "-o", output}, json);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zemtool: " + output + GetParam().reason());
}

INSTANTIATE_TEST_SUITE_P(Outputs, ZemtoolBuildOutputTest, ::testing::ValuesIn(kOutputCases),
                         [](const auto &info) { return std::string(info.param.name); });

// build replaces the file a link names and keeps the link; the new file keeps
// the bits of the one it replaces, so a private file stays private.
TEST(ZemtoolBuildReplaceTest, ALinkStaysALinkAndAFileKeepsItsPermissions)
{
#if defined(_WIN32)
    GTEST_SKIP() << "links and permission bits are POSIX ones";
#else
    std::string folder = InScratch("replace");
    // Clears what an interrupted run may have left; create_symlink fails if the name is already
    // taken.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string target = folder + "/private.zem", link = folder + "/link.zem";
    host::WriteFile(target, {1, 2, 3});
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // The link's text is relative, and the system resolves it from the link's own folder. Code
    // that resolved it from the current folder would look in the wrong place.
    fs::create_symlink("private.zem", link);

    Json json = StringsOnly();
    ToolRun run = Zemtool({"build", "-", "-o", link}, json.dump());
    ASSERT_EQ(run.status, 0) << run.err;
    // A new file moved over the link's own name would have turned the link into a plain file and
    // left private.zem with its three old bytes.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), AsBytes(BuildToStandardOutput(json).out));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The two are private.zem and link.zem; anything more was left behind by build.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "a temporary file left";
    // The same again with the file named directly, since the permissions must survive without a
    // link in the way as well.
    ASSERT_EQ(Zemtool({"build", "-", "-o", target}, json.dump()).status, 0);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A link to nothing is refused, not replaced by a file.
    std::string dangling = folder + "/dangling.zem";
    fs::create_symlink("nothing.zem", dangling);
    run = Zemtool({"build", "-", "-o", dangling}, json.dump());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, About(dangling) + "cannot be written: is a symbolic link to a file that does not exist; build "
                                         "writes through links, never over them\n");
    EXPECT_TRUE(fs::is_symlink(dangling));
    // Nor may build create the file that the link names.
    EXPECT_FALSE(fs::exists(folder + "/nothing.zem"));
    fs::remove_all(folder);
#endif
}

// A read-only output is its owner's "keep this": the rename would replace it
// all the same, so build refuses it, and --force replaces it (read-only still).
TEST(ZemtoolBuildReplaceTest, AReadOnlyFileStaysAsItIsUnlessForced)
{
    std::string folder = InScratch("read-only");
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string target = folder + "/kept.zem";
    const std::vector<uint8_t> old = {1, 2, 3};
    host::WriteFile(target, old);
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(target, readOnly);
    auto writable = [&] { return (fs::status(target).permissions() & fs::perms::owner_write) != fs::perms::none; };
    ASSERT_FALSE(writable());

    Json json = StringsOnly();
    ToolRun refused = Zemtool({"build", "-", "-o", target}, json.dump());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              About(target) + "cannot be written: is read-only; it stays as it is (--force replaces it)\n");
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a temporary file left";

    ToolRun forced = Zemtool({"build", "--force", "-", "-o", target}, json.dump());
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(ReadBytes(target), AsBytes(BuildToStandardOutput(json).out));
    EXPECT_FALSE(writable()) << "the replaced file lost its read-only bits";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a temporary file left";
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(folder);
}

std::string NewFileJson() { return Zemtool({"new"}).out; }

#if defined(_WIN32)
// An empty folder of the scratch folder's, the current folder while alive and
// removed after, whatever way the test leaves.
class InEmptyFolder {
public:
    explicit InEmptyFolder(const std::string &name) : path_(InScratch(name)), was_(fs::current_path())
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
        fs::current_path(path_);
    }
    ~InEmptyFolder()
    {
        std::error_code ignored;
        fs::current_path(was_, ignored);
        fs::remove_all(path_, ignored);
    }
    InEmptyFolder(const InEmptyFolder &) = delete;
    InEmptyFolder &operator=(const InEmptyFolder &) = delete;

    // How many entries the folder holds.
    std::ptrdiff_t Entries() const { return std::distance(fs::directory_iterator(path_), fs::directory_iterator()); }

private:
    std::string path_;
    fs::path was_;
};

// NUL is a device: written through, no file made in its place or beside it.
TEST(ZemtoolBuildOutputKindTest, TheNullDeviceIsWrittenThrough)
{
    InEmptyFolder folder("null-device");
    ToolRun run = Zemtool({"build", "-", "-o", "NUL"}, NewFileJson());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.Entries(), 0) << "a file left";
}

// Every other name Windows maps to a device, with any extension and in any
// folder, is refused: nothing reaches the port or the printer, no file is made.
TEST(ZemtoolBuildOutputKindTest, ANameOfAnotherDeviceIsRefused)
{
    InEmptyFolder folder("other-devices");
    struct DeviceName {
        const char *name;
        const char *device;
    };
    const DeviceName kNames[] = {{"COM1.zem", "COM1"},   {"com9", "COM9"},         {"LPT1.zem", "LPT1"},
                                 {"lpt9.x.zem", "LPT9"}, {"CON", "CON"},           {"aux.zem", "AUX"},
                                 {"PRN .zem", "PRN"},    {"sub\\Com1.zem", "COM1"}};
    fs::create_directories("sub");
    for (const DeviceName &d : kNames) {
        ToolRun run = Zemtool({"build", "-", "-o", d.name}, NewFileJson());
        EXPECT_EQ(run.status, 1) << d.name;
        EXPECT_EQ(run.err, About(d.name) + "cannot be written: names the device " + d.device +
                               " on Windows, whatever its extension, not a file; build writes no device but NUL\n");
    }
    // COM10 and LPT0 are file names.
    EXPECT_EQ(Zemtool({"build", "-", "-o", "COM10.zem"}, NewFileJson()).status, 0);
    EXPECT_EQ(Zemtool({"build", "-", "-o", "LPT0.zem"}, NewFileJson()).status, 0);
    EXPECT_EQ(folder.Entries(), 3) << "files beside the two";
}
#else
// Written as cp and a shell's redirection write them: a device node or a FIFO
// stays what it is and gets the bytes; a socket and a folder are refused.
// Every node is a private one in the scratch folder, never one of /dev.
class ZemtoolBuildOutputKindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = InScratch("output-kinds");
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static Bytes NewFile() { return AsBytes(Zemtool({"build", "-", "-o", "-"}, NewFileJson()).out); }

    std::size_t Entries() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    std::string folder_;
};

TEST_F(ZemtoolBuildOutputKindTest, AFifoGetsTheBytesAndStaysAFifo)
{
    std::string fifo = folder_ + "/out.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader is there first, so build's open does not wait.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Nothing reads from the FIFO until build has returned, so the whole file must fit in the
    // pipe's buffer. A much larger file would make this call wait for ever.
    ToolRun run = Zemtool({"build", "-", "-o", fifo}, NewFileJson());
    EXPECT_EQ(run.status, 0) << run.err;
    Bytes got(100000);
    ssize_t read = ::read(reader, got.data(), got.size());
    close(reader);
    // read gives -1 on failure, and casting that to an unsigned size would ask for an enormous
    // buffer. Such a failure becomes an empty result, which the comparison then reports.
    got.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    EXPECT_EQ(got, NewFile());
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Entries(), 1u) << "a temporary file left";
}

TEST_F(ZemtoolBuildOutputKindTest, ADeviceNodeAndALinkToOneStayWhatTheyAre)
{
    // A private node of the null device (1, 3), where the system lets this
    // process make one.
    std::string node = folder_ + "/null";
    // Making a device node usually takes special rights, so a refusal here skips the test and does
    // not fail it.
    if (mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "no device node can be made here";
    }
    std::string link = folder_ + "/link-to-null";
    fs::create_symlink("null", link);
    for (const std::string &output : {node, link}) {
        ToolRun run = Zemtool({"build", "-", "-o", output}, NewFileJson());
        EXPECT_EQ(run.status, 0) << output << ": " << run.err;
        // The node is checked on both rounds, also when build was given the link: a file moved
        // into place would have replaced the device by a regular one.
        EXPECT_TRUE(fs::is_character_file(node)) << output;
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Entries(), 2u) << "a temporary file left";
}

TEST_F(ZemtoolBuildOutputKindTest, ASocketIsRefused)
{
    std::string path = folder_ + "/out.socket";
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that a zero byte is left after the path. copy() adds none; it comes from
    // the address having been zeroed above.
    ASSERT_LT(path.size(), sizeof address.sun_path) << "the scratch folder's path is too long for a socket";
    path.copy(address.sun_path, path.size());
    // bind is what creates the socket's node in the folder. Closing the descriptor does not remove
    // it, so the checks after the close still find it there.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ToolRun run = Zemtool({"build", "-", "-o", path}, NewFileJson());
    close(sock);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, About(path) + "cannot be written: is a socket; build writes files, devices and pipes\n");
    EXPECT_TRUE(fs::is_socket(path));
    EXPECT_EQ(Entries(), 1u) << "a temporary file left";
}
#endif

}  // namespace
