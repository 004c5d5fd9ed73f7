// messages_test.cpp -- zemtool's failures in words: show's failed opens, check's
// unreadable files, files no data file can be, usage errors and help, JSON
// errors, write errors.
#include <cstdlib>
#include <filesystem>
#include <functional>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "zem_version.h"
#include "format_facts.h"
#include "zemtool_run.h"

namespace {

using blackbox::InDataFolder;
using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
namespace fs = std::filesystem;

// Expected results elsewhere rest on this set: it is accepted and has 2 entries. The
// duplicate-member test compares a build with a fresh call, so each call has to give the same
// bytes.
Bytes ValidFile() { return zem::BuildDataFile(zem::MakeDataSet(1, 2, u"words", 2)); }

struct ShowFailureCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores, as GoogleTest demands.
    const char *name;
    // Writes what the case needs and returns the name to show.
    std::function<std::string()> prepare;
    // Each part is searched for on its own, so the text between parts, such as the scratch
    // folder's path, is not checked, and neither is the order of the parts.
    std::vector<std::string> expected;  // parts of the error line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failed case would be printed as raw bytes.
void PrintTo(const ShowFailureCase &c, std::ostream *os) { *os << c.name; }

// The table is built before main, so InDataFolder runs then, while the prepare functions wait
// until their test runs. The scratch files therefore exist only during the case that needs them.
const ShowFailureCase kShowFailures[] = {
    {"MissingPath", [] { return InScratch("nowhere/nosuch.zem"); }, {"nosuch.zem: no such file: there is no such path"}},
    {"MissingBareName",
     [] { return std::string("nosuch-bare.zem"); },
     {"nosuch-bare.zem: no such file: there is no such path, and the bare name was looked up as ",
      InDataFolder("nosuch-bare.zem") + ", which does not exist"}},
    {"RefusedFile",
     [] {
         Bytes bytes = ValidFile();
         // A data file starts with "ZEMF"; this makes it "XEMF" and leaves the rest intact, so the
         // refusal can only come from the first byte.
         bytes[0] = 'X';
         host::WriteFile(InScratch("refused.zem"), bytes);
         return InScratch("refused.zem");
     },
     {"refused.zem: the library refuses it: not a data file it accepts; 'zemtool check ", "refused.zem' says why",
      "(error 6)"}},
    {"EmptyFile",
     [] {
         // A file of no bytes has a message of its own and is not reported as one the library
         // refuses.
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
    // Must come before the run: for two of the cases this call writes the very file that show is
    // to open.
    std::string name = GetParam().prepare();
    ToolRun run = Zemtool({"show", name});
    // show ends with 1 when it cannot open a file, even a missing one, where check and dump use 3
    // for input they cannot read.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    for (const std::string &part : GetParam().expected) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("(error 0)"), std::string::npos) << run.err;
    // The missing-path cases wrote nothing, so the file is removed only if there is one.
    if (fs::exists(name)) host::RemoveFile(name);
}

// The generator puts the case's name in place of an index, giving for instance
// Opens/ZemtoolShowFailureTest.SaysWhatTheCodeMeansAndWhatToDo/EmptyFile.
INSTANTIATE_TEST_SUITE_P(Opens, ZemtoolShowFailureTest, ::testing::ValuesIn(kShowFailures),
                         [](const auto &info) { return std::string(info.param.name); });

#if !defined(_WIN32)
TEST(ZemtoolShowTest, ABareNameWithoutADriverDirectorySaysWhatToSet)
{
    // Copied into a string, because the pointer getenv returns may no longer be valid once the
    // variable is unset.
    std::string saved = std::getenv("ZEM_PRINTER_DRIVER_DIR");
    unsetenv("ZEM_PRINTER_DRIVER_DIR");
    ToolRun run = Zemtool({"show", "bare.zem"});
    // Put back before anything is checked, so that later tests in this process find the driver
    // directory again whatever the outcome here.
    setenv("ZEM_PRINTER_DRIVER_DIR", saved.c_str(), 1);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("bare.zem: no such path, and no driver directory is set to look the name up in: set "
                           "ZEM_PRINTER_DRIVER_DIR"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("(error 203)"), std::string::npos);
}
#endif

TEST(ZemtoolCheckTest, AnUnreadableFileGoesToStandardErrorWithAStatusOfItsOwn)
{
    TestFile valid(InScratch("readable.zem"), ValidFile());
    Bytes refusedBytes = ValidFile();
    // The 32-bit value at offset 12 is the entry count, as the refusal expected below shows. Zero
    // entries make the file readable but refused, which is a different result from the missing
    // file's.
    zem::PutU32(refusedBytes, 12, 0);
    TestFile refused(InScratch("refused-too.zem"), refusedBytes);
    // Only a name: no file is written for it, so opening it has to fail.
    std::string missing = InScratch("unreadable.zem");

    // The missing file stands between the other two, so a report on the third proves that check
    // goes on after a file it cannot read.
    ToolRun run = Zemtool({"check", valid.path(), missing, refused.path()});
    EXPECT_EQ(run.status, 3) << "unreadable outranks refused";
    // rfind with position 0 can match only at the very start, so comparing its result with 0 is a
    // test for a prefix. The same idiom is used throughout these tests.
    EXPECT_EQ(run.err.rfind(About(missing) + "cannot be read: ", 0), 0u) << run.err;
    // This also keeps the next check honest: "readable.zem" is a part of "unreadable.zem", so only
    // with the missing file absent from the output must the match there be the valid file.
    EXPECT_EQ(run.out.find("unreadable.zem"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("readable.zem: accepted, 2 entries"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("refused-too.zem: refused: entry count is 0"), std::string::npos) << run.out;

    // Alone, the refused file gives 1, so the 3 above came from the missing file and not from this
    // one.
    EXPECT_EQ(Zemtool({"check", refused.path()}).status, 1);
    EXPECT_EQ(Zemtool({"check", InScratch("folder-is-no-file")}).status, 3);
}

// A file past 4 GiB, sparse so it takes no disk: the library reads its first
// 92,566 bytes and judges them, and so does zemtool, without ever holding more.
TEST(ZemtoolLongFileTest, OnlyWhatTheLibraryReadsIsJudgedAndDumped)
{
    Bytes valid = ValidFile();
    TestFile file(InScratch("four-gib.zem"), valid);
    // The size is 4,294,967,296 plus the length of the valid data. Cut to 32 bits it would be
    // exactly that length, and the file would pass for an ordinary one with no word about its
    // excess.
    const std::uintmax_t kPast4GiB = (std::uintmax_t{1} << 32) + valid.size();
    // Growing a file keeps its start and reads as zeros after it, so the valid data is followed
    // only by zero bytes.
    fs::resize_file(file.path(), kPast4GiB);
    // An assertion, since the checks below would mean nothing if the file system had not given the
    // file its full size.
    ASSERT_EQ(fs::file_size(file.path()), kPast4GiB);

    ToolRun check = Zemtool({"check", file.path()});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, file.path() + ": accepted, 2 entries\n  the file is longer than any data file; only its "
                                       "first 92,566 bytes are read, as the library reads them\n");
    ToolRun json = Zemtool({"check", "--json", file.path()});
    EXPECT_NE(json.out.find("\"longerThanAnyDataFile\":true"), std::string::npos) << json.out;

    ToolRun dump = Zemtool({"dump", file.path()});
    EXPECT_EQ(dump.status, 0) << dump.err;
    // dump puts the warning on standard error, so standard output stays a JSON document that can
    // be parsed, as the next check does.
    EXPECT_EQ(dump.err, About(file.path()) + "warning: the file is longer than any data file; only its first 92,566 "
                                      "bytes are read, as the library reads them\n");
    // The trailing bytes are written as two characters each, and only up to the limit. If the
    // valid data took 1,000 of the 92,566 bytes, the remaining 91,566 would give 183,132
    // characters, however long the file is.
    EXPECT_EQ(nlohmann::json::parse(dump.out)["trailing"].get<std::string>().size(), 2 * (facts::kMaxFileSize - valid.size()));
}

// Anything but a regular file is refused before a read, which could wait for
// ever (a FIFO without a writer, a terminal) or never end (/dev/zero).
TEST(ZemtoolInputKindTest, OnlyRegularFilesAreRead)
{
    std::vector<std::string> notFiles;
#if defined(_WIN32)
    notFiles = {"NUL"};
#else
    std::string fifo = InScratch("input.fifo");
    // mkfifo fails on a path that exists, so a pipe left by a run that was cut short has to go
    // first.
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Reading /dev/null would end at once, yet it is refused too: the kind of file decides, not
    // whether a read would finish.
    notFiles = {fifo, "/dev/zero", "/dev/null"};
#endif
    // One wording serves for every kind, so the whole of standard error can be compared and not
    // just a part.
    const std::string kWhy = "cannot be read: is not a regular file (a pipe, a device or a socket); only files are read\n";
    for (const std::string &path : notFiles) {
        for (const char *command : {"check", "dump"}) {
            ToolRun run = Zemtool({command, path});
            EXPECT_EQ(run.status, 3) << command << " " << path;
            EXPECT_EQ(run.err, About(path) + kWhy) << command;
        }
        // build is run apart from the loop because it needs an output name. That name must still
        // be unused afterwards, so a refused input leaves no output file behind.
        ToolRun build = Zemtool({"build", path, "-o", InScratch("never-built.zem")});
        EXPECT_EQ(build.status, 3) << path;
        EXPECT_EQ(build.err, About(path) + kWhy);
        EXPECT_FALSE(fs::exists(InScratch("never-built.zem")));
    }
#if !defined(_WIN32)
    // No TestFile owns the pipe, so it is removed by hand.
    fs::remove(fifo);
#endif
}

struct UsageCase {
    std::vector<std::string> arguments;
    std::vector<std::string> expected;  // parts of standard error
};

// The suite below has no name generator and its tests are only numbered, so the printed arguments
// are what tells a reader which command line failed.
void PrintTo(const UsageCase &c, std::ostream *os) { *os << testing::PrintToString(c.arguments); }

// A part that ends in a line break also proves that nothing follows on that line: "unknown option
// -x" must come without a suggestion. A part that spans the break fixes the usage line right after
// the message. The level 4294967297 is 2^32 + 1, which would become the valid level 1 if cut to 32
// bits, and 0 and 257 lie just outside the range 1 to 256.
const UsageCase kUsageCases[] = {
    {{}, {"zemtool: a command is required\n", "usage: zemtool COMMAND"}},
    {{"frob"}, {"zemtool: no such command: frob\n", "Run 'zemtool help' for the commands."}},
    {{"--frob"}, {"zemtool: unknown option --frob\n"}},
    {{"show"}, {"zemtool show: a file is required\n", "usage: zemtool show [--level N]", "Run 'zemtool help show'"}},
    {{"show", "x.zem", "--level", "4"}, {"zemtool show: --level must be 1, 2 or 3, not \"4\"\nusage: zemtool show "}},
    {{"show", "x.zem", "--level", "two"}, {"--level must be 1, 2 or 3, not \"two\""}},
    // Numbers beyond 32 bits are no numbers the options take, never cut to one.
    {{"show", "x.zem", "--level", "4294967297"}, {"--level must be 1, 2 or 3, not \"4294967297\""}},
    {{"build", "in.json"}, {"zemtool build: -o OUT.zem is required\nusage: zemtool build "}},
    {{"check"}, {"zemtool check: a file is required\nusage: zemtool check [-q | [--json] [-v]] FILE...\n"}},
    {{"check", "--frob", "x"}, {"zemtool check: ", "--frob", "usage: zemtool check"}},
    {{"dump", "--json", "--hex", "x"}, {"zemtool dump: --json and --hex exclude each other\nusage: zemtool dump"}},
    {{"dump", "--narrow-encoding", "ebcdic", "x"}, {"--narrow-encoding must be utf-8, windows-1252 or latin-1"}},
    {{"new", "--entries", "0"}, {"zemtool new: --entries must be a number from 1 to 256, not \"0\""}},
    {{"new", "--entries", "257"}, {"not \"257\""}},
    {{"new", "--entries", "99999999999999999999"},
     {"zemtool new: --entries must be a number from 1 to 256, not \"99999999999999999999\""}},
    {{"help", "frob"}, {"zemtool: no such command: frob"}},
    // A near miss gets the nearest name.
    {{"chek", "x"}, {"zemtool: no such command: chek; did you mean check?\n"}},
    {{"help", "dupm"}, {"zemtool: no such command: dupm; did you mean dump?\n"}},
    {{"show", "--lvel", "3", "x"}, {"zemtool show: unknown option --lvel; did you mean --level?\n"}},
    {{"--verison"}, {"zemtool: unknown option --verison; did you mean --version?\n"}},
    {{"check", "-x", "a"}, {"zemtool check: unknown option -x\n"}},
    {{"check", "-json", "a"},
     {"zemtool check: unknown option -j (long options are written with two dashes: --json)\n"}},
    // Options that exclude each other, or take no value, or need one.
    {{"check", "-q", "--json", "a"}, {"zemtool check: --json and --quiet exclude each other\n"}},
    {{"check", "-q", "-v", "a"}, {"zemtool check: --quiet and --verbose exclude each other\n"}},
    {{"check", "-qv", "a"}, {"zemtool check: --quiet and --verbose exclude each other\n"}},
    {{"check", "--json=1", "a"}, {"zemtool check: --json takes no value, not \"1\"\n"}},
    {{"show", "x", "--level"}, {"zemtool show: --level needs a value: --level N\n"}},
    {{"show", "--level", "1", "--level=2", "x"}, {"zemtool show: --level is given twice\n"}},
    {{"build", "a.json", "-o"}, {"zemtool build: -o needs a value: -o OUT.zem\n"}},
    // Operands, counted in zemtool's words.
    {{"build", "a.json", "b.json", "-o", "x.zem"}, {"zemtool build: build takes one input file, not 2 (\"b.json\" is one too many)\n"}},
    {{"build", "-o", "x.zem"}, {"zemtool build: IN.json is required\n"}},
    {{"new", "x"}, {"zemtool new: new takes no file, not \"x\"\n"}},
    {{"diff", "a"}, {"zemtool diff: two files are required, A and B\n", "usage: zemtool diff "}},
    {{"diff", "a", "b", "c"}, {"zemtool diff: diff compares two files, not 3\n"}},
    {{"help", "show", "check"}, {"zemtool help: help takes one command, not 2\n"}},
};

class ZemtoolUsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ZemtoolUsageErrorTest, NamesTheMistakeAndTheUsage)
{
    ToolRun run = Zemtool(GetParam().arguments);
    // Status 2 is kept for a wrong command line, apart from 1 for refused content or a failed
    // write and 3 for unreadable input.
    EXPECT_EQ(run.status, 2);
    // Nothing of the usage text may reach standard output, where a pipe or a redirected file would
    // take it for a result.
    EXPECT_EQ(run.out, "");
    for (const std::string &part : GetParam().expected) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ZemtoolUsageErrorTest, ::testing::ValuesIn(kUsageCases));

TEST(ZemtoolHelpTest, HelpAndVersionAsCommonToolsGiveThem)
{
    // help itself is not in this list, since its usage line puts the operand in brackets and is
    // checked separately below.
    for (const char *command : {"show", "check", "diff", "dump", "build", "new"}) {
        SCOPED_TRACE(command);
        ToolRun help = Zemtool({"help", command});
        EXPECT_EQ(help.status, 0);
        // The space after the command makes the whole word match, so a longer command name that
        // begins alike would not do.
        EXPECT_EQ(help.out.rfind(std::string("usage: zemtool ") + command + " ", 0), 0u) << help.out;
        EXPECT_EQ(Zemtool({command, "--help"}).out, help.out);
        EXPECT_EQ(Zemtool({command, "-h"}).out, help.out);
        // Prose, not the parser's type names.
        for (const char *jargon : {"UINT", "INT in", "TEXT", "[1 - 3]", "REQUIRED", "Excludes"}) {
            EXPECT_EQ(help.out.find(jargon), std::string::npos) << jargon << " in\n" << help.out;
        }
    }
    ToolRun helpHelp = Zemtool({"help", "help"});
    EXPECT_EQ(helpHelp.status, 0);
    EXPECT_EQ(helpHelp.out.rfind("usage: zemtool help [COMMAND]\n", 0), 0u) << helpHelp.out;
    // None of the parser's own phrases reach a person.
    for (const std::vector<std::string> &line :
         {std::vector<std::string>{"check"}, {"check", "a", "--frob"}, {"build", "a", "b"}, {"show", "--level"}}) {
        // The lines differ in their mistake: a missing operand, an unknown option, one operand too
        // many and an option without its value. Each would draw a different phrase from the
        // parser.
        std::string err = Zemtool(line).err;
        for (const char *jargon : {"required TEXT", "At Most", "was not expected", "Excludes", "TEXT"}) {
            EXPECT_EQ(err.find(jargon), std::string::npos) << jargon << " in\n" << err;
        }
    }
    ToolRun general = Zemtool({"help"});
    EXPECT_EQ(general.status, 0);
    EXPECT_EQ(Zemtool({"--help"}).out, general.out);
    for (const char *command : {"show", "check", "diff", "dump", "build", "new", "help"}) {
        // The line break, the two spaces and the space after the name accept a command only where
        // it opens an indented line. A mention in running text does not count.
        EXPECT_NE(general.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    }
    for (const char *flag : {"-V", "--version"}) {
        ToolRun version = Zemtool({flag});
        EXPECT_EQ(version.status, 0);
        // The pieces are joined at compile time, so ZEM_VERSION_STRING has to be a string literal
        // and not a variable.
        EXPECT_EQ(version.out, "zemtool " ZEM_VERSION_STRING "\n");
    }
}

// A name that is no clean text reads the same in every message and document:
// its bytes that are no UTF-8 and its control characters escaped alike.
TEST(ZemtoolNameTest, ANameThatIsNoCleanTextIsShownAlikeInTextAndJson)
{
    // A hex escape takes in every hex digit that follows it. These end where they should only
    // because 'n' and '.' are no hex digits; a letter from a to f in their place would become part
    // of the escape.
    const std::string name = InScratch("odd\x01name\xff.zem");
    // Here the backslashes are doubled, so the name holds the four visible characters \x01 where
    // the real one holds a single control byte.
    const std::string shown = InScratch("odd\\x01name\\xff.zem");
    ToolRun text = Zemtool({"check", name});
    EXPECT_EQ(text.status, 3);
    EXPECT_EQ(text.err.rfind(About(shown) + "cannot be read: ", 0), 0u) << text.err;
    ToolRun json = Zemtool({"check", "--json", name});
    // The comparison is made after parsing, so JSON's own escaping of the backslash is already
    // undone. The record is written to standard output even though the file could not be read.
    EXPECT_EQ(nlohmann::json::parse(json.out)["file"], shown) << json.out;
    ToolRun show = Zemtool({"show", name});
    EXPECT_EQ(show.status, 1);
    EXPECT_EQ(show.err.rfind(About(shown), 0), 0u) << show.err;
    EXPECT_EQ(show.err.find('\x01'), std::string::npos) << "no raw control character anywhere in " << show.err;
#if !defined(_WIN32)
    // Kept off Windows, whose file names cannot hold a line break. Printed raw, this one would
    // split a line of the report in two.
    TestFile file(InScratch("new\nline.zem"), ValidFile());
    const std::string lineShown = InScratch("new\\nline.zem");
    EXPECT_EQ(Zemtool({"check", file.path()}).out.rfind(lineShown + ": accepted, 2 entries\n", 0), 0u);
    EXPECT_EQ(nlohmann::json::parse(Zemtool({"check", "--json", file.path()}).out)["file"], lineShown);
    EXPECT_EQ(Zemtool({"show", file.path()}).out.rfind(lineShown + "\n", 0), 0u);
    // show and check call the file by the same key.
    EXPECT_EQ(nlohmann::json::parse(Zemtool({"show", "--json", file.path()}).out)["file"], lineShown);
#endif
}

struct JsonErrorCase {
    const char *name;
    const char *text;
    // Starts with ":LINE:COLUMN: ", both counted from 1. For a member the column is that of the
    // key's opening quote, for an array element that of the value, as in 2:15 for the -4 in
    // ElementOnLine2.
    const char *message;  // what follows "PATH"
};

void PrintTo(const JsonErrorCase &c, std::ostream *os) { *os << c.name; }

// Far deeper than any data file's JSON, inside a member: a parser or a walk
// that recurses would run out of stack.
const std::string kDeepText = "{\"setName\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
// The text before the brackets takes 12 columns, so the first bracket is in column 13 and the 64th
// in column 76. That one opens level 65, counting the object, and is the place the message names.
const std::string k65Levels = "{\"setName\": " + std::string(64, '[') + std::string(64, ']') + "}";
const std::string k64Levels = "{\"setName\": " + std::string(63, '[') + std::string(63, ']') + "}";

// The deep texts are stored as pointers into the strings above, so those strings must be defined
// earlier in this file: globals of one file are initialized in order.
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
    {"SwappedLetters", "{\"setNmae\": \"x\"}", ":1:2: setNmae: is not a field of a data file; did you mean \"setName\"?\n"},
    {"MissingLetter", "{\"setName\": \"x\", \"entris\": []}",
     ":1:18: entris: is not a field of a data file; did you mean \"entries\"?\n"},
    {"NothingClose", "{\"setName\": \"x\", \"colour\": 1}", ":1:18: colour: is not a field of a data file\n"},
    {"MissingString",
     "{\"setName\": \"x\", \"entries\": [{\"keyName1\": \"A4\", \"keyName2\": \"A4\", \"text1\": \"\", \"text2\": \"\", "
     "\"extText1\": \"\"}]}",
     ":1:30: entries[0].extText2: missing from entry 0 (keyName1 \"A4\"); string fields have no default\n"},
    {"MissingHeaderString", "{\"entries\": []}", ":1:1: setName: missing from the header; string fields have no default\n"},
};

class ZemtoolJsonErrorTest : public ::testing::TestWithParam<JsonErrorCase> {};

TEST_P(ZemtoolJsonErrorTest, SaysWhereAndWhat)
{
    TestFile input(InScratch(std::string(GetParam().name) + ".json"), AsBytes(GetParam().text));
    ToolRun run = Zemtool({"build", input.path(), "-o", InScratch("never.zem")});
    EXPECT_EQ(run.status, 1);
    // The whole of standard error is compared, so only one mistake is reported and nothing is
    // added after it.
    EXPECT_EQ(run.err, "zemtool: " + input.path() + GetParam().message);
    // The output path must stay unused when the JSON is refused, so no partial file is left under
    // the name that was asked for.
    EXPECT_FALSE(fs::exists(InScratch("never.zem")));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ZemtoolJsonErrorTest, ::testing::ValuesIn(kJsonErrors),
                         [](const auto &info) { return std::string(info.param.name); });

// A million members in one object: a parser that searches the members it has
// for every key it reads takes hours, so this finishes only when parsing grows
// with the text. The text comes on standard input and takes no disk.
TEST(ZemtoolJsonErrorTest, AnObjectOfAMillionMembersIsReadAtOnce)
{
    std::string text = "{\"setName\": \"x\"";
    // Every key is new, so a parser that compares each with all before it would make about 500
    // billion comparisons for a million members.
    for (int i = 0; i < 1000000; i++) text += ",\"k" + std::to_string(i) + "\":0";
    text += "}";
    ToolRun run = Zemtool({"build", "-", "-o", InScratch("never.zem")}, text);
    EXPECT_EQ(run.status, 1);
    // Standard input is called "-" in the message. The text before the first of these keys is 16
    // characters long, so its quote is in column 17, and only the first unknown member is named.
    EXPECT_EQ(run.err, "zemtool: -:1:17: k0: is not a field of a data file\n");
    EXPECT_FALSE(fs::exists(InScratch("never.zem")));
}

// A member given twice keeps its last value, as it always did.
TEST(ZemtoolJsonErrorTest, AMemberGivenTwiceKeepsItsLastValue)
{
    TestFile file(InScratch("twice.zem"), ValidFile());
    std::string dump = Zemtool({"dump", file.path()}).out;
    // The splice below drops the first two characters of the dump, so they have to be exactly the
    // brace and the line break.
    ASSERT_EQ(dump.rfind("{\n", 0), 0u);
    // The false name and the empty entries come first and the dump's own members after them. If
    // the first value won, the set would have the wrong name and no entries, and the bytes would
    // differ from the valid file's.
    std::string twice = "{\"setName\": \"overwritten\", \"entries\": [],\n" + dump.substr(2);
    ToolRun built = Zemtool({"build", "-", "-o", "-"}, twice);
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(AsBytes(built.out), ValidFile());
}

// A stream whose every write fails, as standard output on a full disk does.
class FullStream : public std::streambuf {
protected:
    // With no buffer set, each single character put into the stream ends up here, and end-of-file
    // reports the failure.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Blocks of text come this way instead; zero says that none of it was taken. Both ways have to
    // fail, since a command may use either, and the stream then marks itself bad.
    std::streamsize xsputn(const char *, std::streamsize) override { return 0; }
};

TEST(ZemtoolWriteErrorTest, AFailedWriteToStandardOutputIsAnError)
{
    TestFile file(InScratch("full.zem"), ValidFile());
    FullStream full;
    std::ostream out(&full);
    std::istringstream in;
    std::ostringstream err;
    // A good file and a plain help request would otherwise end with 0, so the status 1 can only
    // come from the failed write.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"dump", file.path()}, {"check", file.path()}, {"help"}}) {
        err.str("");
        EXPECT_EQ(zemtool::RunZemtool(arguments, in, out, err), 1) << arguments[0];
        EXPECT_NE(err.str().find("zemtool: standard output cannot be written"), std::string::npos) << err.str();
        // A stream stays bad until it is cleared. Without this the next command would start with
        // an output that had already failed, and its own write would not be what is tested.
        out.clear();
    }
}

// A data file is binary: build -o - writes none of it to a terminal, while
// text (dump's JSON) goes there as ever.
TEST(ZemtoolTerminalTest, BuildWritesNoBinaryToATerminal)
{
    std::string json = Zemtool({"new"}).out;
    // The last argument tells RunZemtool that standard output is a terminal. The streams are still
    // strings, so the rule can be tested without a real terminal and what would have been shown
    // can be read back.
    auto toTerminal = [](const std::vector<std::string> &arguments, const std::string &input) {
        std::istringstream in(input);
        std::ostringstream out, err;
        int status = zemtool::RunZemtool(arguments, in, out, err, true);
        return ToolRun{status, out.str(), err.str()};
    };
    ToolRun built = toTerminal({"build", "-", "-o", "-"}, json);
    EXPECT_EQ(built.status, 1);
    EXPECT_EQ(built.out, "");
    EXPECT_EQ(built.err, "zemtool: -: standard output is a terminal, and a data file is binary; redirect it to a "
                         "file or a pipe, or write it with -o OUT.zem\n");
    // The terminal matters only when the data itself goes to standard output; with a named file
    // the same build succeeds.
    ToolRun file = toTerminal({"build", "-", "-o", InScratch("to-a-file.zem")}, json);
    EXPECT_EQ(file.status, 0) << file.err;
    ToolRun dumped = toTerminal({"dump", InScratch("to-a-file.zem")}, "");
    EXPECT_EQ(dumped.status, 0);
    EXPECT_EQ(dumped.out.rfind("{\n", 0), 0u);
    host::RemoveFile(InScratch("to-a-file.zem"));
}

struct OutputCase {
    const char *name;
    // Sets up whatever stands in the way of the write and returns the path to give to -o, so it
    // has to be called before the build.
    std::function<std::string()> output;
    // Also a function, so that the scratch paths in it are worked out when the test runs and not
    // when the table is built.
    std::function<std::string()> reason;
};

void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

// The cases differ in what blocks the path: its folder is absent, the path is itself a folder, or
// the part that should be a folder is a file, as in a-file/out.zem.
const OutputCase kOutputCases[] = {
    {"MissingFolder", [] { return InScratch("no-folder/out.zem"); },
     [] { return ": cannot be written: the folder " + InScratch("no-folder") + " does not exist\n"; }},
    {"OutputIsAFolder",
     [] {
         host::MakeFolder(InScratch("a-folder"));
         return InScratch("a-folder");
     },
     [] { return std::string(": cannot be written: is a directory\n"); }},
    {"FolderIsAFile",
     [] {
         host::WriteFile(InScratch("a-file"), {1});
         return InScratch("a-file") + host::Separator() + "out.zem";
     },
     [] { return ": cannot be written: the folder " + InScratch("a-file") + " is not a folder\n"; }},
};

class ZemtoolOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ZemtoolOutputTest, NamesTheReasonAnOutputCannotBeWritten)
{
    TestFile source(InScratch("output-source.zem"), ValidFile());
    // The JSON comes from dumping a valid file, so build has nothing to complain about until it
    // reaches the output.
    std::string json = Zemtool({"dump", source.path()}).out;
    std::string output = GetParam().output();
    ToolRun run = Zemtool({"build", "-", "-o", output}, json);
    EXPECT_EQ(run.status, 1);
    // The message carries the path exactly as it was given to -o, followed by the reason, and
    // nothing else may be on standard error.
    EXPECT_EQ(run.err, "zemtool: " + output + GetParam().reason());
}

INSTANTIATE_TEST_SUITE_P(Outputs, ZemtoolOutputTest, ::testing::ValuesIn(kOutputCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
