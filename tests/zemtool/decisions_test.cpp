// decisions_test.cpp -- what zemtool decides of a file and of its companion
// hangs on values, never on the words that say it: each outcome's text is
// reworded and the decisions stand.
#include <functional>
#include <optional>

#include "blackbox.h"
#include "damaged_files.h"
#include "file_verdict.h"
#include "format_facts.h"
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

// Every damaged file: what zemtool decides of it stands with its words
// reworded. A file without the magic is no data file, which dump refuses
// without --force and diff cannot compare; dump's JSON and diff need a whole
// header; any other file differs from the valid one, and equals itself.
class DecisionTest : public ::testing::TestWithParam<damaged_files::DamageCase> {};

TEST_P(DecisionTest, AFileVerdictStandsWhateverItsWords)
{
    const damaged_files::DamageCase &c = GetParam();
    Bytes bytes = damaged_files::LoadedBytes(c);
    zemtool::FileVerdict verdict = zemtool::JudgeBytes(bytes);
    for (zemtool::FailedTest &failure : verdict.failures) {
        failure.reason = "reworded";
    }
    EXPECT_EQ(verdict.accepted(), c.accepted);
    EXPECT_EQ(verdict.magicMissing(), c.magicMissing());
    EXPECT_EQ(verdict.magicNoted, c.magicNoted());

    const bool wholeHeader = bytes.size() >= facts::kHeaderSize;
    TestFile file(InScratch("decided.zem"), damaged_files::BuildCase(c));
    TestFile valid(InScratch("valid.zem"), File(nullptr));
    EXPECT_EQ(Zemtool({"check", "-q", file.path()}).status, c.accepted ? 0 : 1);
    EXPECT_EQ(Zemtool({"dump", file.path()}).status, !c.magicMissing() && wholeHeader ? 0 : 1);
    EXPECT_EQ(Zemtool({"dump", "--force", file.path()}).status, wholeHeader ? 0 : 1);
    const bool compared = !c.magicMissing() && wholeHeader;
    EXPECT_EQ(Zemtool({"diff", valid.path(), file.path()}).status, compared ? 1 : 2);
    EXPECT_EQ(Zemtool({"diff", file.path(), file.path()}).status, compared ? 0 : 2) << "the file against itself";
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, DecisionTest, ::testing::ValuesIn(damaged_files::kCases),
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
