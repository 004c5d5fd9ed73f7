// pipeline_test.cpp -- zemtool in pipelines and batches: "-" for standard input
// and output, several files a command, check for scripts and for people who
// want to know which entry replaced which.
#include <filesystem>

#include "format_facts.h"
#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
using Json = nlohmann::json;
namespace fs = std::filesystem;

Bytes DataFile(const std::u16string &name, std::size_t entries = 2)
{
    return zem::BuildDataFile(zem::MakeDataSet(1, 2, name, entries));
}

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

TEST(ZemtoolPipelineTest, BuildNeverWritesOverItsOwnInput)
{
    TestFile source(InScratch("own.zem"), DataFile(u"own"));
    std::string json = Zemtool({"dump", source.path()}).out;
    TestFile input(InScratch("own.json"), AsBytes(json));
    for (const std::string &output : {input.path(), InScratch(".") + host::Separator() + "own.json"}) {
        ToolRun run = Zemtool({"build", input.path(), "-o", output});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, About(output) + "is the input file; build never writes over its own input\n");
        EXPECT_EQ(ReadText(input.path()), json);
    }
}

TEST(ZemtoolBatchTest, ShowDumpAndCheckTakeSeveralFiles)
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
    EXPECT_EQ(dump.err, About(missing) + "cannot be read: " + dump.err.substr(dump.err.find(": cannot be read: ") + 18));

    ToolRun check = Zemtool({"check", first.path(), second.path()});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(Count(check.out, ": accepted, 2 entries\n"), 2u);

    ToolRun json = Zemtool({"show", "--json", first.path(), second.path()});
    EXPECT_EQ(Count(json.out, "\n}\n"), 2u);
}

// A base file whose companion overrides entries by either key, empty keys
// included.
class CompanionPairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zem::DataFileSpec base = zem::MakeDataSet(1, 2, u"pair", 3, 1);
        base.entries[0].SetWide("keyName1", u"Letter").SetWide("keyName2", u"LTR");
        base.entries[1].SetWide("keyName1", u"A4").SetWide("keyName2", u"A4");
        base.entries[2].SetWide("keyName1", u"Blank").SetWide("keyName2", u"");
        zem::DataFileSpec companion = zem::MakeDataSet(1, 2, u"pair", 2, 5);
        companion.entries[0].SetWide("keyName1", u"A4").SetWide("keyName2", u"A4-R");
        companion.entries[1].SetWide("keyName1", u"Other").SetWide("keyName2", u"");
        base_ = std::make_unique<TestFile>(InScratch("checkpairad.zem"), zem::BuildDataFile(base));
        companion_ = std::make_unique<TestFile>(InScratch("checkpaired.zem"), zem::BuildDataFile(companion));
    }
    std::unique_ptr<TestFile> base_, companion_;
};

TEST_F(CompanionPairTest, CheckVerboseListsEachReplacementAndItsKey)
{
    ToolRun run = Zemtool({"check", "-v", base_->path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, base_->path() + ": accepted, 3 entries\n" + "  companion " + companion_->path() +
                           ": merges: 2 companion entries and 1 of 3 base entries, 3 in all\n"
                           "    companion entry 0 replaces base entry 1: equal keyName1 \"A4\"\n"
                           "    companion entry 1 replaces base entry 2: equal keyName2 \"\" (two empty keys are "
                           "equal)\n");
    EXPECT_EQ(Zemtool({"check", base_->path()}).out.find("replaces"), std::string::npos) << "only with -v";
}

TEST_F(CompanionPairTest, CheckJsonGivesOneObjectPerFile)
{
    Bytes damaged = DataFile(u"damaged");
    damaged[0] = 'Q';
    TestFile refused(InScratch("refused-json.zem"), damaged);
    std::string missing = InScratch("missing-json.zem");
    ToolRun run = Zemtool({"check", "--json", base_->path(), refused.path(), missing});
    EXPECT_EQ(run.status, 3);
    std::istringstream lines(run.out);
    std::vector<Json> objects;
    for (std::string line; std::getline(lines, line);) objects.push_back(Json::parse(line));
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
    EXPECT_EQ(objects[1]["reasons"][0], "magic bytes 51 45 4D 46, expected 5A 45 4D 46 (\"ZEMF\")");
    EXPECT_EQ(objects[1]["companion"], nullptr);
    EXPECT_EQ(objects[2]["verdict"], "unreadable");
}

TEST_F(CompanionPairTest, CheckQuietTellsOnlyByItsStatus)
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
        EXPECT_EQ(run.out + run.err, "");
    }
}

TEST_F(CompanionPairTest, ShowSaysWhichCompanionWasLaidOver)
{
    ToolRun run = Zemtool({"show", base_->path()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("companion " + companion_->path() +
                           " laid over it: merges: 2 companion entries and 1 of 3 base entries, 3 in all\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Json::parse(Zemtool({"show", "--json", base_->path()}).out)["companion"], companion_->path());

    companion_.reset();
    ToolRun alone = Zemtool({"show", base_->path()});
    EXPECT_NE(alone.out.find("companion " + InScratch("checkpaired.zem") + ": not found; the file is shown alone\n"),
              std::string::npos)
        << alone.out;
    EXPECT_EQ(Json::parse(Zemtool({"show", "--json", base_->path()}).out)["companion"], nullptr);
}

TEST(ZemtoolTableTest, StringsAreEscapedAndTheTableFitsAHundredColumns)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"say \"\x1b[31mred\"", 2);
    spec.entries[0].SetWide("keyName1", u"\x1b]0;title\x07").SetWide("keyName2", u"two\nlines");
    spec.entries[1].SetWide("keyName1", u"back\\slash\t").SetWide("keyName2", u"\u0085next");
    TestFile file(InScratch("escapes.zem"), zem::BuildDataFile(spec));
    for (const char *level : {"1", "2", "3"}) {
        SCOPED_TRACE(level);
        ToolRun run = Zemtool({"show", "--level", level, file.path()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(run.out.find('\x07'), std::string::npos);
        EXPECT_EQ(run.out.find("\xC2\x85"), std::string::npos);
        EXPECT_NE(run.out.find("\"say \\\"\\x1b[31mred\\\"\""), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\"\\x1b]0;title\\x07\""), std::string::npos);
        EXPECT_NE(run.out.find("\"two\\nlines\""), std::string::npos);
        EXPECT_NE(run.out.find("\"back\\\\slash\\t\""), std::string::npos);
        EXPECT_NE(run.out.find("\"\\u{0085}next\""), std::string::npos);
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;

        ToolRun all = Zemtool({"show", "--level", level, "--all-columns", file.path()});
        const char *last = std::string(level) == "1" ? "dword2" : std::string(level) == "2" ? "dword2" : "extWord7";
        EXPECT_NE(all.out.find(std::string(" ") + last + "\n"), std::string::npos) << all.out;
    }
    EXPECT_NE(Zemtool({"show", "--level", "3", file.path()}).out.find("more columns"), std::string::npos);
}

}  // namespace

namespace {

TEST(ZemtoolCompanionListTest, AMergeTooLargeListsNoReplacements)
{
    zem::DataFileSpec base = zem::MakeDataSet(1, 2, u"large", 200, 1);
    zem::DataFileSpec companion = zem::MakeDataSet(1, 2, u"large", 100, 7);
    companion.entries[0].SetWide("keyName1", base.entries[0].Wide("keyName1"));
    TestFile baseFile(InScratch("largead.zem"), zem::BuildDataFile(base));
    TestFile companionFile(InScratch("largeed.zem"), zem::BuildDataFile(companion));
    ToolRun run = Zemtool({"check", "-v", baseFile.path()});
    EXPECT_NE(run.out.find(": refused, the merge would hold 299 entries, above 256\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("replaces"), std::string::npos) << "nothing is replaced when nothing merges";
}

}  // namespace
