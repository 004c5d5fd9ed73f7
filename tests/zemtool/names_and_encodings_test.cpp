// names_and_encodings_test.cpp -- zemtool with the names and files Windows users
// have: names outside the ANSI code page, wildcards zemtool expands itself, JSON
// that Windows PowerShell wrote as UTF-16, and the case of a companion's mark.
#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "system_names.h"
#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using namespace zemtool_test;
namespace fs = std::filesystem;

// A path from UTF-8 text, exactly, on every system.
fs::path Utf8Path(const std::string &utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Fixture(const std::string &name) { return std::string(ZEM_SOURCE_DIR) + "/tests/zemtool/fixtures/" + name; }

// A folder of its own, empty at the start of each test.
class ZemtoolNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string In(const std::string &name) const { return folder_ + "/" + name; }
    // Every file of the folder with its bytes.
    std::vector<std::pair<std::string, std::string>> Contents() const
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(Utf8Path(folder_))) {
            if (!entry.is_regular_file()) continue;
            std::u8string name = entry.path().filename().u8string();
            std::ifstream file(entry.path(), std::ios::binary);
            files.emplace_back(std::string(name.begin(), name.end()),
                               std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string folder_ = InScratch("names-and-encodings");
};

// PowerShell 5's ">" writes UTF-16 LE with a byte order mark; such JSON builds
// the very bytes its UTF-8 twin builds, and -v says what was read.
TEST(ZemtoolJsonEncodingTest, Utf16WithAByteOrderMarkBuildsAsItsUtf8Twin)
{
    ToolRun twin = Zemtool({"build", Fixture("encodings-utf8.json"), "-o", "-"});
    ASSERT_EQ(twin.status, 0) << twin.err;
    ASSERT_EQ(twin.err, "");
    const struct {
        const char *fixture;
        const char *read;
    } kCases[] = {
        {"encodings-utf8.json", "UTF-8"},
        {"encodings-utf16le-bom.json", "UTF-16 LE with a byte order mark"},
        {"encodings-utf16be-bom.json", "UTF-16 BE with a byte order mark"},
    };
    for (const auto &c : kCases) {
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
    EXPECT_EQ(nlohmann::json::parse(dump.out)["setName"], "M\u00e9dias \u2713 \U0001D11E");
    // A UTF-8 mark is read as before.
    ToolRun marked =
        Zemtool({"build", "-v", "-", "-o", "-"}, "\xEF\xBB\xBF" + ReadText(Fixture("encodings-utf8.json")));
    EXPECT_EQ(marked.out, twin.out);
    EXPECT_EQ(marked.err, About("-") + "read as UTF-8 with a byte order mark\n");
}

TEST(ZemtoolJsonEncodingTest, BrokenUtf16IsRefusedWithItsReason)
{
    // Each placed where the text stops being text, in the UTF-8 form's bytes.
    const struct {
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

// The library looks for "ad.zem" in lower case only; -v says so of a path that
// holds it in another case, which on Windows names the same file.
TEST_F(ZemtoolNamesTest, CheckSaysTheCompanionMarkIsLowerCaseOnly)
{
    ASSERT_EQ(Zemtool({"build", "examples/sampad.json", "-o", In("QAD.ZEM")}).status, 0);
    ToolRun verbose = Zemtool({"check", "-v", In("QAD.ZEM")});
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(verbose.out, In("QAD.ZEM") + ": accepted, 3 entries\n"
                               "  no companion is looked for: the path holds \"AD.ZEM\", not the lower-case \"ad.zem\""
                               " the library looks for (case counts there, though not in Windows file names)\n");
    EXPECT_EQ(Zemtool({"check", In("QAD.ZEM")}).out, In("QAD.ZEM") + ": accepted, 3 entries\n") << "only with -v";
    ASSERT_EQ(Zemtool({"build", "examples/sampad.json", "-o", In("qad.zem")}).status, 0);
    EXPECT_EQ(Zemtool({"check", "-v", In("qad.zem")}).out.find("no companion is looked for"), std::string::npos);
}

#if defined(_WIN32)
// Names outside the ANSI code page (1252 under Wine), among them the look-alikes
// its best-fit mapping turns into other names and into path syntax: each is
// written and read as the very name, and since no host's narrow name can hold
// it, check refuses it with the library's own code and show says why.
TEST_F(ZemtoolNamesTest, NamesOutsideTheCodePageAreThemselvesOrRefused)
{
    const struct {
        const char *name;
        const char *bestFit;  // the other file the code page's best fit names
    } kNames[] = {
        {"\u0100.zem", "A.zem"},                       // LATIN CAPITAL A WITH MACRON
        {"sub\uFF3C..\uFF3Cvictim.zem", "victim.zem"},  // FULLWIDTH REVERSE SOLIDUS: "sub\..\victim.zem"
        {"a\u2215victim.zem", "victim.zem"},           // DIVISION SLASH: "a/victim.zem"
        {"\u0130.zem", "I.zem"},                       // LATIN CAPITAL I WITH DOT ABOVE
    };
    for (const auto &c : kNames) {
        SetUp();
        host::WriteFile(In(c.bestFit), {'v', 'i', 'c', 't', 'i', 'm'});
        fs::create_directories(In("sub"));
        fs::create_directories(In("a"));
        auto before = Contents();
        ToolRun built = Zemtool({"build", "examples/sampad.json", "-o", In(c.name)});
        ASSERT_EQ(built.status, 0) << c.name << ": " << built.err;
        auto after = Contents();
        // Nothing but the named file changed.
        auto added = std::find_if(after.begin(), after.end(), [&](const auto &file) { return file.first == c.name; });
        ASSERT_NE(added, after.end()) << c.name << " was not written";
        EXPECT_EQ(added->second.substr(0, 4), "ZEMF");
        after.erase(added);
        EXPECT_EQ(after, before) << c.name;

        ToolRun check = Zemtool({"check", In(c.name)});
        EXPECT_EQ(check.status, 1) << c.name;
        EXPECT_EQ(check.out, In(c.name) +
                                 ": refused: no host can open it by this name: the library's wide open turns a name "
                                 "into the system code page (code page 1252) exactly or not at all, and that code "
                                 "page lacks a character of this one (error 1113)\n  its bytes: accepted\n");
        EXPECT_EQ(check.err, "");
        nlohmann::json record = nlohmann::json::parse(Zemtool({"check", "--json", In(c.name)}).out);
        EXPECT_EQ(record["file"], In(c.name));
        EXPECT_EQ(record["verdict"], "refused");
        ToolRun show = Zemtool({"show", In(c.name)});
        EXPECT_EQ(show.status, 1);
        EXPECT_EQ(show.out, "");
        EXPECT_NE(show.err.find(About(In(c.name)) + "the library cannot take this name: "), std::string::npos)
            << show.err;
        EXPECT_NE(show.err.find("(error 1113)"), std::string::npos) << show.err;
        EXPECT_EQ(Zemtool({"diff", "--merged", In(c.name), In(c.name)}).status, 2);
    }
}

// A name the code page holds, though not ASCII, reaches the library through its
// wide open and reads as typed in every message and document.
TEST_F(ZemtoolNamesTest, NamesInTheCodePageOpenAsTyped)
{
    const std::string base = In("caf\u00e9ad.zem"), companion = In("caf\u00e9ed.zem");
    ASSERT_EQ(Zemtool({"build", "examples/sampad.json", "-o", base}).status, 0);
    ASSERT_EQ(Zemtool({"build", "examples/samped.json", "-o", companion}).status, 0);
    ToolRun check = Zemtool({"check", base});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, base + ": accepted, 3 entries\n  companion " + companion +
                             ": merges: 2 companion entries and 2 of 3 base entries, 4 in all\n");
    ToolRun show = Zemtool({"show", "--json", base});
    ASSERT_EQ(show.status, 0) << show.err;
    nlohmann::json document = nlohmann::json::parse(show.out);
    EXPECT_EQ(document["file"], base);
    EXPECT_EQ(document["companion"], companion);
    EXPECT_EQ(document["entries"].size(), 4u);
    EXPECT_EQ(Zemtool({"diff", "--merged", base, base}).status, 0);
    ToolRun dump = Zemtool({"dump", base, companion});
    // Each document names its file as typed.
    EXPECT_NE(dump.out.find("\"file\": " + nlohmann::json(base).dump() + ","), std::string::npos) << dump.out;
}

// The wide command line becomes UTF-8 exactly; an argument no UTF-8 can hold
// (a lone surrogate, which a Windows name may have) is refused, never changed.
TEST(ZemtoolWideArgumentsTest, AreTakenExactlyOrRefused)
{
    wchar_t program[] = L"zemtool.exe", check[] = L"check", name[] = L"\u0100\uFF3C\U0001D11E.zem";
    wchar_t *line[] = {program, check, name};
    std::string why;
    std::optional<std::vector<std::string>> arguments = zemtool::ArgumentsAsUtf8(3, line, why);
    ASSERT_TRUE(arguments.has_value()) << why;
    EXPECT_EQ(*arguments, (std::vector<std::string>{"check", "\u0100\uFF3C\U0001D11E.zem"}));
    wchar_t lone[] = {L'a', static_cast<wchar_t>(0xDC00), L'.', L'z', 0};
    wchar_t *broken[] = {program, check, lone};
    EXPECT_FALSE(zemtool::ArgumentsAsUtf8(3, broken, why).has_value());
    EXPECT_NE(why.find("argument 2 ("), std::string::npos) << why;
    EXPECT_NE(why.find("holds a lone surrogate"), std::string::npos) << why;
}

// The help says how names, wildcards, consoles and encodings behave here.
TEST(ZemtoolWindowsHelpTest, SaysHowNamesWildcardsConsolesAndEncodingsBehave)
{
    std::string help = Zemtool({"help"}).out;
    for (const char *part : {"names are taken as typed", "(error 1113)", "* or ? is a pattern", "console as UTF-16",
                             "UTF-16 with a byte order mark", "only the zem.dll beside zemtool.exe"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}

// cmd.exe and PowerShell pass "*.zem" as typed; zemtool expands it, in name
// order, matching long names only and no folders, and a pattern that matches
// nothing is an error that names it.
TEST_F(ZemtoolNamesTest, WildcardsAreExpandedByZemtool)
{
    for (const char *name : {"b.zem", "A.ZEM", "c\u00e9.zem", "notes.zemx", "b.zem.txt"}) {
        ASSERT_EQ(Zemtool({"build", "examples/samped.json", "-o", In(name)}).status, 0) << name;
    }
    fs::create_directories(In("folder.zem"));
    ToolRun check = Zemtool({"check", In("*.zem")});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, In("A.ZEM") + ": accepted, 2 entries\n" + In("b.zem") + ": accepted, 2 entries\n" +
                             In("c\u00e9.zem") + ": accepted, 2 entries\n");
    EXPECT_EQ(Zemtool({"check", In("?.zem")}).out, In("A.ZEM") + ": accepted, 2 entries\n" + In("b.zem") +
                                                        ": accepted, 2 entries\n");
    EXPECT_EQ(Count(Zemtool({"check", In("*.*")}).out, ": accepted"), 5u) << "*.* is every file";
    // Patterns and names together; "diff" takes a pattern that names one file.
    EXPECT_EQ(Count(Zemtool({"dump", In("b.*"), In("A.ZEM")}).out, "\"file\": "), 3u);
    EXPECT_EQ(Zemtool({"diff", In("a.*"), In("A.ZEM")}).status, 0);
    ToolRun two = Zemtool({"build", In("*.zem"), "-o", In("never.zem")});
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.err.find("build takes one input file, not 3"), std::string::npos) << two.err;

    for (std::string pattern : {In("x*.zem"), In("*.none"), In("no*folder/*.zem")}) {
        for (const char *command : {"check", "dump", "show", "diff"}) {
            std::vector<std::string> line = {command, pattern};
            if (std::string(command) == "diff") line.push_back(In("b.zem"));
            ToolRun run = Zemtool(line);
            EXPECT_EQ(run.status, std::string(command) == "diff" ? 2 : 3) << command << " " << pattern;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, About(pattern) + "no file matches this pattern\n") << command;
        }
    }
    // A "\\?\" prefix is path syntax, not a pattern.
    std::string full = fs::absolute(In("b.zem")).make_preferred().string();
    ToolRun prefixed = Zemtool({"check", "\\\\?\\" + full});
    EXPECT_EQ(prefixed.status, 0) << prefixed.err;
}
#else
// Natively the shell expands patterns: a '*' zemtool is given is part of a name.
TEST_F(ZemtoolNamesTest, WildcardsAreLeftToTheShell)
{
    ASSERT_EQ(Zemtool({"build", "examples/samped.json", "-o", In("b.zem")}).status, 0);
    ASSERT_EQ(Zemtool({"build", "examples/samped.json", "-o", In("*.zem")}).status, 0);
    EXPECT_EQ(Zemtool({"check", In("*.zem")}).out, In("*.zem") + ": accepted, 2 entries\n");
    ToolRun none = Zemtool({"check", In("x*.zem")});
    EXPECT_EQ(none.status, 3);
    EXPECT_EQ(none.err, About(In("x*.zem")) + "cannot be read: No such file or directory\n");
}
#endif

}  // namespace
