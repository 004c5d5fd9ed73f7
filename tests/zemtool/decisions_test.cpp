// decisions_test.cpp -- what zemtool decides of a file and of its companion
// hangs on values, never on the words that say it: each outcome's text is
// reworded and the decisions stand.
#include <functional>
#include <optional>

#include "blackbox.h"
#include "file_verdict.h"
#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;

// A valid file of two entries, changed by `change`.
Bytes File(const std::function<void(Bytes &)> &change)
{
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"pair", 2, 7));
    if (change) {
        change(bytes);
    }
    return bytes;
}

struct FileCase {
    const char *name;
    std::function<void(Bytes &)> change;
    bool accepted;
    bool magicMissing;  // no data file at all: dump refuses it without --force
    bool magicNoted;    // and another test failed first: the note comes first
    int dumpStatus;
    int diffStatus;  // against the valid file
};

void PrintTo(const FileCase &c, std::ostream *os) { *os << c.name; }

const FileCase kFileCases[] = {
    {"Valid", nullptr, true, false, false, 0, 0},
    // Only the magic is wrong: the validator's magic test is the one that fails.
    // Either way the file is no data file, which diff cannot compare.
    {"OnlyTheMagic", [](Bytes &b) { b[0] = 'X'; }, false, true, false, 1, 2},
    // The magic and a total size past the file: the total size fails first.
    {"TheMagicAndMore",
     [](Bytes &b) {
         b[0] = 'X';
         zem::PutU32(b, 8, 1000000);
     },
     false, true, true, 1, 2},
    {"Version", [](Bytes &b) { b[4] = 9; }, false, false, false, 0, 1},
};

class DecisionTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(DecisionTest, AFileVerdictStandsWhateverItsWords)
{
    const FileCase &c = GetParam();
    Bytes bytes = File(c.change);
    zemtool::FileVerdict verdict = zemtool::JudgeBytes(bytes);
    for (zemtool::FailedTest &failure : verdict.failures) {
        failure.reason = "reworded";
    }
    EXPECT_EQ(verdict.accepted(), c.accepted);
    EXPECT_EQ(verdict.magicMissing(), c.magicMissing);
    EXPECT_EQ(verdict.magicNoted, c.magicNoted);

    TestFile file(InScratch("decided.zem"), bytes);
    TestFile valid(InScratch("valid.zem"), File(nullptr));
    EXPECT_EQ(Zemtool({"check", "-q", file.path()}).status, c.accepted ? 0 : 1);
    EXPECT_EQ(Zemtool({"dump", file.path()}).status, c.dumpStatus);
    EXPECT_EQ(Zemtool({"dump", "--force", file.path()}).status, 0);
    EXPECT_EQ(Zemtool({"diff", valid.path(), file.path()}).status, c.diffStatus);
}

INSTANTIATE_TEST_SUITE_P(Fates, DecisionTest, ::testing::ValuesIn(kFileCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct CompanionDecision {
    const char *name;
    std::function<std::optional<Bytes>()> companion;
    zem::CompanionOutcome outcome;
    bool neverMerges;  // check fails the base file for it
};

void PrintTo(const CompanionDecision &c, std::ostream *os) { *os << c.name; }

const CompanionDecision kCompanionDecisions[] = {
    {"NotFound", [] { return std::optional<Bytes>(); }, zem::CompanionOutcome::NotFound, false},
    {"Empty", [] { return std::optional<Bytes>(Bytes{}); }, zem::CompanionOutcome::Unreadable, true},
    {"Damaged", [] { return std::optional<Bytes>(File([](Bytes &b) { b[4] = 9; })); }, zem::CompanionOutcome::Refused,
     true},
    {"AnotherDataSet", [] { return std::optional<Bytes>(File([](Bytes &b) { b[32] = 9; })); },
     zem::CompanionOutcome::NotMerged, true},
    {"Merges", [] { return std::optional<Bytes>(File(nullptr)); }, zem::CompanionOutcome::Merges, false},
};

class CompanionDecisionTest : public ::testing::TestWithParam<CompanionDecision> {};

TEST_P(CompanionDecisionTest, ACompanionsFateStandsWhateverItsWords)
{
    const CompanionDecision &c = GetParam();
    TestFile base(InScratch("decidedad.zem"), File(nullptr));
    std::optional<Bytes> companion = c.companion();
    std::optional<TestFile> companionFile;
    if (companion) {
        companionFile.emplace(InScratch("decideded.zem"), *companion);
    }

    zemtool::FileVerdict verdict = zemtool::JudgeBytes(File(nullptr));
    ASSERT_TRUE(verdict.accepted());
    std::optional<zemtool::CompanionReport> report = zemtool::ReportCompanion(base.path(), verdict.image.get());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->path, InScratch("decideded.zem")) << "the path the library's loader named";
    report->words = "reworded";
    EXPECT_EQ(report->outcome, c.outcome);
    EXPECT_EQ(report->neverMerges(), c.neverMerges);
    EXPECT_EQ(Zemtool({"check", "-q", base.path()}).status, c.neverMerges ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Fates, CompanionDecisionTest, ::testing::ValuesIn(kCompanionDecisions),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
