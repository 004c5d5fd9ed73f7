// pipeline_test.cpp -- dump then build: through a filter on standard input and
// output, every byte back for odd and damaged files and for files without a
// whole entry, and an edit that changes only the edited field.
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "datafile/format.h"
#include "format_facts.h"
#include "zemtool_fixtures.h"
#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

TEST(ZemtoolPipelineTest, DumpThroughAFilterAndBuildToStandardOutputKeepsEveryByte)
{
    Bytes original = DataFile(u"pipe", 3);
    // dump - | (a filter) | build - -o -
    ToolRun dump = Zemtool({"dump", "-"}, AsText(original));
    ASSERT_EQ(dump.status, 0) << dump.err;
    Json json = Json::parse(dump.out);
    json["entries"][2]["dword1"] = 77;
    ToolRun build = Zemtool({"build", "-", "-o", "-"}, json.dump());
    ASSERT_EQ(build.status, 0) << build.err;
    Bytes expected = original;
    zem::PutU32(expected, facts::EntryOffset(2) + 244, 77);  // dword1
    EXPECT_EQ(AsBytes(build.out), expected);

    ToolRun check = Zemtool({"check", "-"}, build.out);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "-: accepted, 3 entries\n");
}

// Files whose every byte must come back: unterminated strings, bytes after a
// terminator, counts and sizes that disagree with the entries, trailing bytes.
std::vector<Bytes> RoundTripFiles()
{
    std::vector<Bytes> files;
    files.push_back(zem::BuildDataFile(zem::MakeDataSet(1, 2, u"plain", 3)));
    zem::DataFileSpec odd = zem::MakeDataSet(0xFF, 0, std::u16string(32, u'\u00FC'), 2, 3);
    odd.entries[0].SetWide("keyName1", std::u16string(32, u'k'));
    odd.entries[0].SetUnit("keyName2", 5, u'x');  // after the terminator
    odd.entries[1].SetUnit("text1", 0, 0xD800);   // an unpaired surrogate
    odd.entries[1].SetNarrow("extText1", std::string(16, '\xE9'));
    odd.entries[1].SetUnit("extText2", 10, 'z');  // after the terminator
    odd.header.Bytes("magic")[3] = 0;
    odd.trailing = {1, 2, 3};
    files.push_back(zem::BuildDataFile(odd));
    zem::DataFileSpec mismatched = zem::MakeDataSet(1, 2, u"mismatch", 2);
    mismatched.entryCount = 257;
    mismatched.totalSize = 12345;
    files.push_back(zem::BuildDataFile(mismatched));
    return files;
}

TEST(ZemtoolPipelineTest, DumpThenBuildGivesTheSameBytes)
{
    int index = 0;
    for (const Bytes &original : RoundTripFiles()) {
        SCOPED_TRACE(index);
        TestFile file(InScratch("round" + std::to_string(index++) + ".zem"), original);
        ToolRun dump = Zemtool({"dump", file.path(), "--json", "--force"});
        ASSERT_EQ(dump.status, 0) << dump.err;
        TestFile json(file.path() + ".json", AsBytes(dump.out));
        std::string rebuilt = file.path() + ".rebuilt";
        // Damaged files among them: --force writes what the library refuses.
        ToolRun build = Zemtool({"build", "--force", json.path(), "-o", rebuilt});
        ASSERT_EQ(build.status, 0) << build.err;
        EXPECT_EQ(ReadBytes(rebuilt), original);
        host::RemoveFile(rebuilt);
    }
}

TEST(ZemtoolPipelineTest, AnEditChangesOnlyTheEditedField)
{
    Bytes original = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"edit", 2));
    TestFile file(InScratch("edit.zem"), original);
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(Zemtool({"dump", file.path()}).out);
    json["entries"][1]["extWord7"] = 0xBEEF;
    TestFile edited(InScratch("edit.json"), AsBytes(json.dump()));
    ASSERT_EQ(Zemtool({"build", edited.path(), "-o", InScratch("edited.zem")}).status, 0);
    Bytes expected = original;
    std::size_t at = facts::EntryOffset(1) + 359;  // entry 1, extWord7
    expected[at] = 0xEF;
    expected[at + 1] = 0xBE;
    EXPECT_EQ(ReadBytes(InScratch("edited.zem")), expected);
    host::RemoveFile(InScratch("edited.zem"));
}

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
         OrderedJson json = OrderedJson::parse(Zemtool({"new"}).out);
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

class ZemtoolPipelineNoEntryTest : public ::testing::TestWithParam<NoEntryCase> {};

TEST_P(ZemtoolPipelineNoEntryTest, DumpThenBuildGivesTheBytesBack)
{
    Bytes file = GetParam().file();
    ASSERT_GE(file.size(), zem::format::kHeaderSize);
    ToolRun dump = Zemtool({"dump", "-"}, AsText(file));
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(OrderedJson::parse(dump.out)["entries"].size(), 0u);
    ToolRun build = Zemtool({"build", "--force", "-", "-o", "-"}, dump.out);
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(AsBytes(build.out), file);
}

INSTANTIATE_TEST_SUITE_P(Files, ZemtoolPipelineNoEntryTest, ::testing::ValuesIn(kNoEntryCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
