// usage_test.cpp -- zemtool's command line: usage errors that name the mistake,
// help and version as common tools give them, the documents against the help,
// and on Windows the wide command line and what the help says of names.
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>

#include "zem_version.h"
#include "system_services.h"
#include "zemtool_run.h"

namespace {

using namespace zemtool_test;

// Holds zemtool to what a person at the command line sees: a mistake gives status 2, nothing on
// standard output and a message on standard error, while help and version give status 0. A table
// pairs command lines with parts of the message they must draw. The help texts then serve as the
// reference for the documents: CommandNames() leads to the help of each command, a regex draws the
// options out of it, and both documents must contain them. On Windows the conversion of wide
// arguments is called directly, without starting the tool.
TEST(ZemtoolUsageTest, UsageErrorsExitWithTwo)
{
    // The first element is spelled out as a vector because the list's type is deduced from it; it
    // also stands for zemtool run with no arguments.
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{},
                                                      {"frobnicate"},
                                                      {"show"},
                                                      {"show", "x.zem", "--level", "4"},
                                                      {"build", "in.json"},
                                                      {"check"}}) {
        ToolRun run = Zemtool(arguments);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
    ToolRun version = Zemtool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zemtool " ZEM_VERSION_STRING "\n");
    ToolRun help = Zemtool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("show"), std::string::npos);
}

struct UsageCase {
    std::vector<std::string> arguments;
    std::vector<std::string> expected;  // parts of standard error
};

void PrintTo(const UsageCase &c, std::ostream *os) { *os << testing::PrintToString(c.arguments); }

// A part that runs over "\n" into "usage:" requires the usage line straight after the message. One
// that ends in "\n" allows nothing after it, so "unknown option --frob\n" also proves that no
// suggestion was made. The numbers sit at the edges: 0 and 257 are one outside 1 to 256, and
// 4294967297 is 2^32 + 1, which would pass as level 1 if cut to 32 bits. 99999999999999999999 does
// not fit in 64 bits either.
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
    {{"build", "a.json", "b.json", "-o", "x.zem"},
     {"zemtool build: build takes one input file, not 2 (\"b.json\" is one too many)\n"}},
    {{"build", "-o", "x.zem"}, {"zemtool build: IN.json is required\n"}},
    {{"new", "x"}, {"zemtool new: new takes no file, not \"x\"\n"}},
    {{"diff", "a"}, {"zemtool diff: two files are required, A and B\n", "usage: zemtool diff "}},
    {{"diff", "a", "b", "c"}, {"zemtool diff: diff compares two files, not 3\n"}},
    {{"help", "show", "check"}, {"zemtool help: help takes one command, not 2\n"}},
};

class ZemtoolUsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(ZemtoolUsageErrorTest, NamesTheMistakeAndTheUsage)
{
    // Names such as x.zem are not created here: the mistake in the command line must be reported
    // before a missing file could be.
    ToolRun run = Zemtool(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    for (const std::string &part : GetParam().expected) {
        EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    }
}

// With no name generator the cases are numbered from 0 in table order, so a row put in the middle
// renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(CommandLines, ZemtoolUsageErrorTest, ::testing::ValuesIn(kUsageCases));

TEST(ZemtoolUsageHelpTest, HelpAndVersionAsCommonToolsGiveThem)
{
    for (const std::string &command : zemtool::CommandNames()) {
        SCOPED_TRACE(command);
        ToolRun help = Zemtool({"help", command});
        EXPECT_EQ(help.status, 0);
        // rfind with position 0 can match only at the very start, so 0 means the help begins with
        // this text. The space after the command keeps a longer name from matching.
        EXPECT_EQ(help.out.rfind(std::string("usage: zemtool ") + command + " ", 0), 0u) << help.out;
        EXPECT_EQ(Zemtool({command, "--help"}).out, help.out);
        EXPECT_EQ(Zemtool({command, "-h"}).out, help.out);
        // Prose, not the parser's type names.
        for (const char *jargon : {"UINT", "INT in", "TEXT", "[1 - 3]", "REQUIRED", "Excludes"}) {
            // The search minds case, so the words "text" and "required" may still stand in the
            // prose.
            EXPECT_EQ(help.out.find(jargon), std::string::npos) << jargon << " in\n" << help.out;
        }
    }
    ToolRun helpHelp = Zemtool({"help", "help"});
    EXPECT_EQ(helpHelp.status, 0);
    EXPECT_EQ(helpHelp.out.rfind("usage: zemtool help [COMMAND]\n", 0), 0u) << helpHelp.out;
    // None of the parser's own phrases reach a person.
    for (const std::vector<std::string> &line :
         {std::vector<std::string>{"check"}, {"check", "a", "--frob"}, {"build", "a", "b"}, {"show", "--level"}}) {
        std::string err = Zemtool(line).err;
        for (const char *jargon : {"required TEXT", "At Most", "was not expected", "Excludes", "TEXT"}) {
            EXPECT_EQ(err.find(jargon), std::string::npos) << jargon << " in\n" << err;
        }
    }
    ToolRun general = Zemtool({"help"});
    EXPECT_EQ(general.status, 0);
    EXPECT_EQ(Zemtool({"--help"}).out, general.out);
    for (const std::string &command : zemtool::CommandNames()) {
        // The newline and two spaces tie the match to an entry of the command list, as in "\n
        // check ", so a mention within a sentence does not count.
        EXPECT_NE(general.out.find("\n  " + command + " "), std::string::npos) << command;
    }
    for (const char *flag : {"-V", "--version"}) {
        ToolRun version = Zemtool({flag});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "zemtool " ZEM_VERSION_STRING "\n");
    }
}

// Reads a file of the docs folder whole. One that cannot be opened gives an empty string, not an
// error, so the caller must check for that.
std::string Document(const std::string &name)
{
    std::ifstream file(std::string(ZEM_SOURCE_DIR) + "/docs/" + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The manual page writes every hyphen of an option as "\-".
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) {
        // Dropping only the backslash turns "\-\-json" into "--json", so the same search works on
        // both documents. Each pass shortens the text, so the loop ends.
        text.erase(at, 1);
    }
    return text;
}

// The options a help text names.
std::set<std::string> OptionsIn(const std::string &help)
{
    // The first group wants the start of the text, white space, "[" or "|" before the dash, so
    // "-order" is not taken out of "byte-order". The second group is the option itself: "[-q |
    // [--json] [-v]]" yields -q, --json and -v.
    static const std::regex kOption("(^|[\\s\\[|])(--?[a-zA-Z][a-z-]*)");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), kOption); it != std::sregex_iterator(); ++it) {
        options.insert((*it)[2].str());
    }
    return options;
}

TEST(ZemtoolUsageDocumentsTest, DescribeEveryCommandAndOptionTheHelpNames)
{
    const std::string documents[] = {Document("zemtool.md"), Document("zemtool.1")};
    ASSERT_NE(documents[0], "");
    ASSERT_NE(documents[1], "");
    for (const std::string &command : zemtool::CommandNames()) {
        std::string help = Zemtool({"help", command}).out;
        // An empty help would name no options, and the loop over them would then pass without
        // checking a thing.
        ASSERT_NE(help, "");
        for (const std::string &document : documents) {
            EXPECT_NE(document.find("zemtool " + command), std::string::npos) << command;
            for (const std::string &option : OptionsIn(help)) {
                EXPECT_NE(document.find(option), std::string::npos) << command << " " << option;
            }
        }
    }
    for (const std::string &option : OptionsIn(Zemtool({"help"}).out)) {
        for (const std::string &document : documents) {
            EXPECT_NE(document.find(option), std::string::npos) << option;
        }
    }
    // The exit statuses, with their meanings.
    EXPECT_NE(documents[0].find("| 3 | an input file does not exist or cannot be read"), std::string::npos);
    // The manual page puts the status on a .B line and its meaning on the next, where the Markdown
    // has a table row, so the same words are sought in two forms.
    EXPECT_NE(documents[1].find(".B 3\nan input file does not exist or cannot be read"), std::string::npos);
    // check's status for a companion that will not merge, and diff's own.
    EXPECT_NE(documents[0].find("| 1 | a file refused, a base file's companion that exists but does not merge"),
              std::string::npos);
    EXPECT_NE(documents[1].find(".B 1\na file refused, a base file's companion that exists but does not merge"),
              std::string::npos);
    for (const std::string &document : documents) {
        EXPECT_NE(document.find("0 the same, 1 different, 2 trouble"), std::string::npos);
    }
    EXPECT_NE(Zemtool({"help", "diff"}).out.find("0 the same, 1 different, 2 trouble"), std::string::npos);
    // The newline inside the text is the help's own line break, so rewording that moves the break
    // fails here even when the meaning is kept.
    EXPECT_NE(Zemtool({"help", "check"}).out.find("1 a file\nrefused or a companion that exists but does not merge"),
              std::string::npos);
}

#if defined(_WIN32)
// The wide command line becomes UTF-8 exactly; an argument no UTF-8 can hold
// (a lone surrogate, which a Windows name may have) is refused, never changed.
TEST(ZemtoolUsageWideArgumentsTest, AreTakenExactlyOrRefused)
{
    // A Windows wchar_t has 16 bits, so U+1D11E is stored as the pair D834 DD1E and must come out
    // as the one four-byte sequence F0 9D 84 9E, not as two halves.
    wchar_t program[] = L"zemtool.exe", check[] = L"check", name[] = L"\u0100\uFF3C\U0001D11E.zem";
    wchar_t *line[] = {program, check, name};
    std::string why;
    // The count of 3 includes the program's name, which the result leaves out.
    std::optional<std::vector<std::string>> arguments = zemtool::ArgumentsAsUtf8(3, line, why);
    ASSERT_TRUE(arguments.has_value()) << why;
    EXPECT_EQ(*arguments, (std::vector<std::string>{"check", "\u0100\uFF3C\U0001D11E.zem"}));
    // Built unit by unit to hold half a pair: 0xDC00 is a second half, and the 'a' before it is no
    // first half. The closing 0 ends the string.
    wchar_t lone[] = {L'a', static_cast<wchar_t>(0xDC00), L'.', L'z', 0};
    wchar_t *broken[] = {program, check, lone};
    EXPECT_FALSE(zemtool::ArgumentsAsUtf8(3, broken, why).has_value());
    // Arguments are counted without the program: "check" is 1 and the broken name is 2.
    EXPECT_NE(why.find("argument 2 ("), std::string::npos) << why;
    EXPECT_NE(why.find("holds a lone surrogate"), std::string::npos) << why;
}

// The help says how names, wildcards, consoles and encodings behave here.
TEST(ZemtoolUsageWindowsHelpTest, SaysHowNamesWildcardsConsolesAndEncodingsBehave)
{
    std::string help = Zemtool({"help"}).out;
    for (const char *part : {"names are taken as typed", "(error 1113)", "* or ? is a pattern", "console as UTF-16",
                             "UTF-16 with a byte order mark", "only the zem.dll beside zemtool.exe"}) {
        // Each part must stand unbroken on one line of the help, since a line break inside it
        // would defeat the search.
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}
#endif

}  // namespace
