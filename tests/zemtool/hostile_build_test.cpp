// hostile_build_test.cpp -- build and dump given what an attacker or an
// accident gives them: tokens as long as the text in a syntax error, numbers
// beyond any double, input that no error message may quote whole, outputs that
// are devices, pipes or sockets, and files without a whole entry that a dump
// must give back byte for byte.
#include <filesystem>
#include <functional>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "datafile/format.h"
#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// A long token: what a dumped file's block holds, and more than any stack
// holds of a backtracking match over it.
constexpr std::size_t kLong = 100000;

struct LongTokenCase {
    const char *name;
    std::string text;
    std::string message;  // after "zemtool: PATH:LINE:COLUMN: "
    std::size_t at;       // where the error is, as an offset into the text
};

void PrintTo(const LongTokenCase &c, std::ostream *os) { *os << c.name; }

const std::string kBlockWithALineBreak = "{\"setName\": \"x\", \"trailing\": \"" + std::string(kLong, 'a') + "\nbb\"}";
const std::string kLongNumber = "{\"setName\": \"x\", \"setValue1\": " + std::string(kLong, '1') + "}";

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

class ZemtoolLongTokenTest : public ::testing::TestWithParam<LongTokenCase> {};

// The message names the file, the line and the column, and quotes the token's
// end, where the parser stopped, never all of it.
TEST_P(ZemtoolLongTokenTest, TheErrorNamesThePlaceAndQuotesAShortExcerpt)
{
    const LongTokenCase &c = GetParam();
    TestFile input(InScratch(std::string(c.name) + ".json"), AsBytes(c.text));
    ToolRun run = Zemtool({"build", input.path(), "-o", InScratch("never.zem")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zemtool: " + input.path() + ":1:" + std::to_string(c.at + 1) + ": " + c.message + "\n");
    EXPECT_FALSE(fs::exists(InScratch("never.zem")));
}

INSTANTIATE_TEST_SUITE_P(Tokens, ZemtoolLongTokenTest, ::testing::ValuesIn(kLongTokens),
                         [](const auto &info) { return std::string(info.param.name); });

struct HostileJsonCase {
    const char *name;
    std::string text;
    std::string message;  // standard error after "zemtool: ", input "-"
};

void PrintTo(const HostileJsonCase &c, std::ostream *os) { *os << c.name; }

// The whole literal, the NUL bytes within it included.
template <std::size_t Size> std::string Literal(const char (&text)[Size]) { return std::string(text, Size - 1); }

const char kOutOfRange[] = " is out of range; a data file's numbers are whole numbers from 0 to 4294967295\n";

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
    {"NulByte", Literal("{\"setName\"\0: 1}"),
     "-:1:11: not valid JSON: a NUL byte, which JSON allows nowhere\n"},
    {"NulAfterAValue", Literal("6\0{\"magic\": ]"),
     "-:1:2: not valid JSON: a NUL byte, which JSON allows nowhere\n"},
    // Keys are matched as the parser reads them, escapes decoded.
    {"EscapedKey", "{\"setName\": \"x\", \"s\\u00e9t\": 1}", "-:1:18: s\u00e9t: is not a field of a data file\n"},
    // Of a member given twice, the last one is the one build reads.
    {"KeyGivenTwice", "{\"setName\": \"x\", \"colour\": 1,\n \"colour\": 2}",
     "-:2:2: colour: is not a field of a data file\n"},
    {"LongKeyInAnEntry", "{\"setName\": \"x\", \"entries\": [{\"" + std::string(1000, 'k') + "\": [1, 2]}]}",
     "-:1:31: entries[0]." + std::string(1000, 'k') + ": is not a field of a data file\n"},
};

class ZemtoolHostileJsonTest : public ::testing::TestWithParam<HostileJsonCase> {};

// Every input gets a status and zemtool's own words with a place; none gets
// the JSON library's text or an exception out of RunZemtool.
TEST_P(ZemtoolHostileJsonTest, EveryInputGetsAStatusAndItsPlace)
{
    ToolRun run{};
    EXPECT_NO_THROW(run = Zemtool({"build", "-", "-o", "-"}, GetParam().text));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zemtool: " + GetParam().message);
    EXPECT_EQ(run.err.find("json.exception"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Inputs, ZemtoolHostileJsonTest, ::testing::ValuesIn(kHostileJson),
                         [](const auto &info) { return std::string(info.param.name); });

// dump then build gives every file's bytes back, also for files without a
// whole entry, which no JSON of a valid file describes.
struct NoEntryCase {
    const char *name;
    std::function<Bytes()> file;
};

void PrintTo(const NoEntryCase &c, std::ostream *os) { *os << c.name; }

Bytes OneEntryFile() { return zem::BuildDataFile(zem::MakeDataSet(1, 2, u"cut", 1)); }

Bytes Cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

Bytes WithCount(Bytes bytes, uint32_t count)
{
    zem::PutU32(bytes, 12, count);
    return bytes;
}

const NoEntryCase kNoEntryCases[] = {
    {"BuiltWithEntryCountZero",
     [] {
         Json json = Json::parse(Zemtool({"new"}).out);
         json["entryCount"] = 0;
         ToolRun built = Zemtool({"build", "--force", "-", "-o", "-"}, json.dump());
         EXPECT_EQ(built.status, 0) << built.err;
         return AsBytes(built.out);
     }},
    {"CutAfterTheHeader", [] { return Cut(OneEntryFile(), zem::format::kHeaderSize); }},
    {"CutInTheFirstEntry", [] { return Cut(OneEntryFile(), zem::format::kHeaderSize + 200); }},
    {"HeaderAloneCountingNone",
     [] {
         Bytes bytes = WithCount(Cut(OneEntryFile(), zem::format::kHeaderSize), 0);
         zem::PutU32(bytes, 8, zem::format::kHeaderSize);
         return bytes;
     }},
    {"ThreeEntriesCountingNone", [] { return WithCount(zem::BuildDataFile(zem::MakeDataSet(1, 2, u"n", 3)), 0); }},
};

class ZemtoolNoEntryTest : public ::testing::TestWithParam<NoEntryCase> {};

TEST_P(ZemtoolNoEntryTest, DumpThenBuildGivesTheBytesBack)
{
    Bytes file = GetParam().file();
    ASSERT_GE(file.size(), zem::format::kHeaderSize);
    ToolRun dump = Zemtool({"dump", "-"}, AsText(file));
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(Json::parse(dump.out)["entries"].size(), 0u);
    ToolRun build = Zemtool({"build", "--force", "-", "-o", "-"}, dump.out);
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(AsBytes(build.out), file);
}

INSTANTIATE_TEST_SUITE_P(Files, ZemtoolNoEntryTest, ::testing::ValuesIn(kNoEntryCases),
                         [](const auto &info) { return std::string(info.param.name); });

// No entry and no count stays a mistake.
TEST(ZemtoolNoEntryTest, NoEntryWithoutACountIsRefused)
{
    Json json = Json::parse(Zemtool({"new"}).out);
    json["entries"] = Json::array();
    ToolRun run = Zemtool({"build", "-", "-o", "-"}, json.dump());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(WithoutPosition(run.err, "-"), About("-") + "entries: 0 entries; a data file holds 1 to 256\n");
}

std::string NewFileJson() { return Zemtool({"new"}).out; }

#if defined(_WIN32)
// NUL is a device: written through, no file made in its place or beside it.
TEST(ZemtoolOutputKindTest, TheNullDeviceIsWrittenThrough)
{
    std::string folder = InScratch("null-device");
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path was = fs::current_path();
    fs::current_path(folder);
    ToolRun run = Zemtool({"build", "-", "-o", "NUL"}, NewFileJson());
    fs::current_path(was);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 0) << "a file left";
    fs::remove_all(folder);
}
#else
// Written as cp and a shell's redirection write them: a device node or a FIFO
// stays what it is and gets the bytes; a socket and a folder are refused.
// Every node is a private one in the scratch folder, never one of /dev.
class ZemtoolOutputKindTest : public ::testing::Test {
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

TEST_F(ZemtoolOutputKindTest, AFifoGetsTheBytesAndStaysAFifo)
{
    std::string fifo = folder_ + "/out.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader is there first, so build's open does not wait.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ToolRun run = Zemtool({"build", "-", "-o", fifo}, NewFileJson());
    EXPECT_EQ(run.status, 0) << run.err;
    Bytes got(100000);
    ssize_t read = ::read(reader, got.data(), got.size());
    close(reader);
    got.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    EXPECT_EQ(got, NewFile());
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Entries(), 1u) << "a temporary file left";
}

TEST_F(ZemtoolOutputKindTest, ADeviceNodeAndALinkToOneStayWhatTheyAre)
{
    // A private node of the null device (1, 3), where the system lets this
    // process make one.
    std::string node = folder_ + "/null";
    if (mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) GTEST_SKIP() << "no device node can be made here";
    std::string link = folder_ + "/link-to-null";
    fs::create_symlink("null", link);
    for (const std::string &output : {node, link}) {
        ToolRun run = Zemtool({"build", "-", "-o", output}, NewFileJson());
        EXPECT_EQ(run.status, 0) << output << ": " << run.err;
        EXPECT_TRUE(fs::is_character_file(node)) << output;
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Entries(), 2u) << "a temporary file left";
}

TEST_F(ZemtoolOutputKindTest, ASocketIsRefused)
{
    std::string path = folder_ + "/out.socket";
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path) << "the scratch folder's path is too long for a socket";
    path.copy(address.sun_path, path.size());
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
