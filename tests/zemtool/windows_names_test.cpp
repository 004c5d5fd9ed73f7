// windows_names_test.cpp -- zemtool with the names Windows users have: names
// outside the ANSI code page, names in it that are no ASCII, and wildcards
// zemtool expands itself where natively the shell expands them.
#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "zemtool_fixtures.h"
#include "zemtool_run.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace zemtool_test;
namespace fs = std::filesystem;

class ZemtoolWindowsNamesTest : public NamesFolder {};

#if defined(_WIN32)
// Names outside the ANSI code page (1252 under Wine), among them the look-alikes
// its best-fit mapping turns into other names and into path syntax: each is
// written and read as the very name, and since no host's narrow name can hold
// it, check refuses it with the library's own code and show says why.
TEST_F(ZemtoolWindowsNamesTest, NamesOutsideTheCodePageAreThemselvesOrRefused)
{
    const struct {
        const char *name;
        const char *bestFit;  // the other file the code page's best fit names
    } kNames[] = {
        {"\u0100.zem", "A.zem"},                        // LATIN CAPITAL A WITH MACRON
        {"sub\uFF3C..\uFF3Cvictim.zem", "victim.zem"},  // FULLWIDTH REVERSE SOLIDUS: "sub\..\victim.zem"
        {"a\u2215victim.zem", "victim.zem"},            // DIVISION SLASH: "a/victim.zem"
        {"\u0130.zem", "I.zem"},                        // LATIN CAPITAL I WITH DOT ABOVE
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
TEST_F(ZemtoolWindowsNamesTest, NamesInTheCodePageOpenAsTyped)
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

// A path is as long as the library takes it: in code page 1252 a folder and a
// file of 75 "é" each take 150 bytes, though their UTF-8 takes 300, past the
// library's 259.
TEST_F(ZemtoolWindowsNamesTest, APathIsMeasuredInTheCodePage)
{
    std::string name;
    for (int i = 0; i < 75; i++) {
        name += "\u00e9";
    }
    fs::create_directories(Utf8Path(In(name)));
    const std::string path = In(name + "/" + name + ".zem");
    ASSERT_GT(path.size(), 259u);
    ToolRun built = Zemtool({"build", "examples/samped.json", "-o", path});
    ASSERT_EQ(built.status, 0) << built.err;
    ToolRun check = Zemtool({"check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, path + ": accepted, 2 entries\n");
    ToolRun show = Zemtool({"show", "--json", path});
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(nlohmann::json::parse(show.out)["file"], path);
}

// cmd.exe and PowerShell pass "*.zem" as typed; zemtool expands it, in name
// order, matching long names only and no folders, and a pattern that matches
// nothing is an error that names it.
TEST_F(ZemtoolWindowsNamesTest, WildcardsAreExpandedByZemtool)
{
    for (const char *name : {"b.zem", "A.ZEM", "c\u00e9.zem", "notes.zemx", "b.zem.txt"}) {
        ASSERT_EQ(Zemtool({"build", "examples/samped.json", "-o", In(name)}).status, 0) << name;
    }
    fs::create_directories(In("folder.zem"));
    ToolRun check = Zemtool({"check", In("*.zem")});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, In("A.ZEM") + ": accepted, 2 entries\n" + In("b.zem") + ": accepted, 2 entries\n" +
                             In("c\u00e9.zem") + ": accepted, 2 entries\n");
    EXPECT_EQ(Zemtool({"check", In("?.zem")}).out,
              In("A.ZEM") + ": accepted, 2 entries\n" + In("b.zem") + ": accepted, 2 entries\n");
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
            if (std::string(command) == "diff") {
                line.push_back(In("b.zem"));
            }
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

// zemtool.exe started as a Windows program starts another, with a wide
// command line that holds a lone surrogate, which no UTF-8 can hold: a usage
// error, status 2, and no file named by a stand-in character.
TEST_F(ZemtoolWindowsNamesTest, AnArgumentWithALoneSurrogateIsAUsageError)
{
    std::wstring line = L"zemtool.exe check \"a";
    line += static_cast<wchar_t>(0xD800);
    line += L".zem\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(L"zemtool.exe", line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &process))
        << "error " << GetLastError();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 2u);
}
#else
// Natively the shell expands patterns: a '*' zemtool is given is part of a name.
TEST_F(ZemtoolWindowsNamesTest, WildcardsAreLeftToTheShell)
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
