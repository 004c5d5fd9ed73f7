// files_test.cpp -- what every command that reads files does with them: several
// files a command, only regular files read, a file past 4 GiB read as the
// library reads it, names that are no clean text shown alike everywhere, and a
// standard output that cannot be written.
#include <filesystem>
#include <sstream>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <nlohmann/json.hpp>

#include "file_writer.h"
#include "format_facts.h"
#include "zemtool_fixtures.h"
#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
using Json = nlohmann::json;
namespace fs = std::filesystem;

TEST(ZemtoolFilesTest, ShowDumpAndCheckTakeSeveralFiles)
{
    TestFile first(InScratch("first.zem"), DataFile(u"first"));
    TestFile second(InScratch("second.zem"), DataFile(u"second"));
    std::string missing = InScratch("missing-in-batch.zem");

    ToolRun show = Zemtool({"show", first.path(), missing, second.path()});
    EXPECT_EQ(show.status, 1);
    EXPECT_NE(show.out.find("\"first\""), std::string::npos);
    EXPECT_NE(show.out.find("\"second\""), std::string::npos);
    EXPECT_EQ(Count(show.err, "\n"), 1u) << show.err;

    ToolRun dump = Zemtool({"dump", first.path(), missing, second.path()});
    EXPECT_EQ(dump.status, 3);
    // One JSON document per file, one after the other, each naming its file;
    // the byte views are headed by their files' names.
    std::istringstream documents(dump.out);
    std::vector<std::string> named;
    for (Json document; documents >> std::ws && documents.peek() != EOF;) {
        documents >> document;
        named.push_back(document["file"].get<std::string>());
        EXPECT_EQ(document["setName"], named.size() == 1 ? "first" : "second");
    }
    EXPECT_EQ(named, (std::vector<std::string>{first.path(), second.path()}));
    EXPECT_EQ(dump.out.rfind("{\n  \"file\": ", 0), 0u) << dump.out;
    EXPECT_NE(dump.out.find("}\n{\n  \"file\": "), std::string::npos) << "laid out as one file's dump" << dump.out;
    EXPECT_EQ(dump.out.find("==>"), std::string::npos) << dump.out;
    EXPECT_EQ(dump.out.find(missing), std::string::npos) << "nothing for a file without output";
    ToolRun hex = Zemtool({"dump", "--hex", first.path(), second.path()});
    EXPECT_EQ(hex.out.rfind("==> " + first.path() + " <==\nfile: ", 0), 0u) << hex.out;
    EXPECT_NE(hex.out.find("\n\n==> " + second.path() + " <==\nfile: "), std::string::npos);
    EXPECT_EQ(Zemtool({"dump", first.path()}).out.rfind("{\n", 0), 0u);
    EXPECT_EQ(Zemtool({"dump", "--hex", first.path()}).out.rfind("file: ", 0), 0u);
    EXPECT_EQ(dump.err,
              About(missing) + "cannot be read: " + dump.err.substr(dump.err.find(": cannot be read: ") + 18));

    ToolRun check = Zemtool({"check", first.path(), second.path()});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(Count(check.out, ": accepted, 2 entries\n"), 2u);

    // One document a line, each naming its file.
    ToolRun json = Zemtool({"show", "--json", first.path(), second.path()});
    std::istringstream lines(json.out);
    std::vector<std::string> shown;
    for (std::string line; std::getline(lines, line);) {
        shown.push_back(Json::parse(line)["file"].get<std::string>());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{first.path(), second.path()})) << json.out;
}

// Anything but a regular file is refused before a read, which could wait for
// ever (a FIFO without a writer, a terminal) or never end (/dev/zero).
TEST(ZemtoolFilesTest, OnlyRegularFilesAreRead)
{
    std::vector<std::string> notFiles;
#if defined(_WIN32)
    notFiles = {"NUL"};
#else
    std::string fifo = InScratch("input.fifo");
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    notFiles = {fifo, "/dev/zero", "/dev/null"};
#endif
    const std::string kWhy =
        "cannot be read: is not a regular file (a pipe, a device or a socket); only files are read\n";
    for (const std::string &path : notFiles) {
        for (const char *command : {"check", "dump"}) {
            ToolRun run = Zemtool({command, path});
            EXPECT_EQ(run.status, 3) << command << " " << path;
            EXPECT_EQ(run.err, About(path) + kWhy) << command;
        }
        ToolRun build = Zemtool({"build", path, "-o", InScratch("never-built.zem")});
        EXPECT_EQ(build.status, 3) << path;
        EXPECT_EQ(build.err, About(path) + kWhy);
        EXPECT_FALSE(fs::exists(InScratch("never-built.zem")));
    }
#if !defined(_WIN32)
    fs::remove(fifo);
#endif
}

// A file past 4 GiB, sparse so it takes no disk: the library reads its first
// 92,566 bytes and judges them, and so does zemtool, without ever holding more.
TEST(ZemtoolFilesTest, OnlyWhatTheLibraryReadsIsJudgedAndDumped)
{
    Bytes valid = ValidFile();
    TestFile file(InScratch("four-gib.zem"), valid);
    const std::uintmax_t kPast4GiB = (std::uintmax_t{1} << 32) + valid.size();
    if (std::string why = support::ExtendSparse(file.path(), kPast4GiB); !why.empty()) {
        GTEST_SKIP() << "the file system takes no sparse file past 4 GiB: " << why;
    }
    ASSERT_EQ(fs::file_size(file.path()), kPast4GiB);

    ToolRun check = Zemtool({"check", file.path()});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, file.path() + ": accepted, 2 entries\n  the file is longer than any data file; only its "
                                       "first 92,566 bytes are read, as the library reads them\n");
    ToolRun json = Zemtool({"check", "--json", file.path()});
    EXPECT_NE(json.out.find("\"longerThanAnyDataFile\":true"), std::string::npos) << json.out;

    ToolRun dump = Zemtool({"dump", file.path()});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.err, About(file.path()) + "warning: the file is longer than any data file; only its first 92,566 "
                                             "bytes are read, as the library reads them\n");
    EXPECT_EQ(nlohmann::json::parse(dump.out)["trailing"].get<std::string>().size(),
              2 * (facts::kMaxFileSize - valid.size()));
}

// A name that is no clean text reads the same in every message and document:
// its bytes that are no UTF-8 and its control characters escaped alike.
TEST(ZemtoolFilesTest, ANameThatIsNoCleanTextIsShownAlikeInTextAndJson)
{
    const std::string name = InScratch("odd\x01name\xff.zem");
    const std::string shown = InScratch("odd\\x01name\\xff.zem");
    ToolRun text = Zemtool({"check", name});
    EXPECT_EQ(text.status, 3);
    EXPECT_EQ(text.err.rfind(About(shown) + "cannot be read: ", 0), 0u) << text.err;
    ToolRun json = Zemtool({"check", "--json", name});
    EXPECT_EQ(nlohmann::json::parse(json.out)["file"], shown) << json.out;
    ToolRun show = Zemtool({"show", name});
    EXPECT_EQ(show.status, 1);
    EXPECT_EQ(show.err.rfind(About(shown), 0), 0u) << show.err;
    EXPECT_EQ(show.err.find('\x01'), std::string::npos) << "no raw control character anywhere in " << show.err;
#if !defined(_WIN32)
    TestFile file(InScratch("new\nline.zem"), ValidFile());
    const std::string lineShown = InScratch("new\\nline.zem");
    EXPECT_EQ(Zemtool({"check", file.path()}).out.rfind(lineShown + ": accepted, 2 entries\n", 0), 0u);
    EXPECT_EQ(nlohmann::json::parse(Zemtool({"check", "--json", file.path()}).out)["file"], lineShown);
    EXPECT_EQ(Zemtool({"show", file.path()}).out.rfind(lineShown + "\n", 0), 0u);
    // show and check call the file by the same key.
    EXPECT_EQ(nlohmann::json::parse(Zemtool({"show", "--json", file.path()}).out)["file"], lineShown);
#endif
}

// A stream whose every write fails, as standard output on a full disk does.
class FullStream : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char *, std::streamsize) override { return 0; }
};

TEST(ZemtoolFilesTest, AFailedWriteToStandardOutputIsAnError)
{
    TestFile file(InScratch("full.zem"), ValidFile());
    FullStream full;
    std::ostream out(&full);
    std::istringstream in;
    std::ostringstream err;
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"dump", file.path()}, {"check", file.path()}, {"help"}}) {
        err.str("");
        EXPECT_EQ(zemtool::RunZemtool(arguments, in, out, err), 1) << arguments[0];
        EXPECT_NE(err.str().find("zemtool: standard output cannot be written"), std::string::npos) << err.str();
        out.clear();
    }
}

}  // namespace
