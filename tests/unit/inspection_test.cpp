// inspection_test.cpp -- the inspection interface answers as the open decides:
// where a name leads, the verdict on bytes, the companion's fate and the plan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "data_file_builder.h"
#include "file_writer.h"
#include "interface/inspection.h"
#include "interface/operations.h"
#include "platform/platform.h"
#include "platform/posix/fault_injection.h"
#include "scratch_folder.h"

namespace {

using zem::CompanionOutcome;
using zem::DataFileSpec;
using zem::MakeEntry;

// The data set is made with no entries and then takes the caller's, so a test controls each key.
// Sets made with the same code2 count as one data set here, which the merge test below relies on
// when it builds its base and its companion separately.
DataFileSpec Set(uint8_t code2, std::vector<zem::EntrySpec> entries)
{
    DataFileSpec spec = zem::MakeDataSet(3, code2, u"inspected", 0, code2);
    spec.entries = std::move(entries);
    return spec;
}

// One scratch folder plays two parts: the tests write their files into it, and the environment
// variable points at it, so a name not found as given is looked up below it too. As a member it
// exists before SetUp runs and is removed only after TearDown, so the variable does not name a
// removed folder while a test runs.
class InspectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *drivers = std::getenv("ZEM_PRINTER_DRIVER_DIR");
        // The value is copied before setenv runs, because the pointer from getenv may no longer be
        // valid once the variable changes.
        previousDrivers_ = drivers == nullptr ? "" : drivers;
        setenv("ZEM_PRINTER_DRIVER_DIR", folder_.path().c_str(), 1);
    }
    void TearDown() override
    {
        // An empty saved value stands for a variable that was not set. Restoring here also covers
        // the tests that unset the variable halfway through.
        if (previousDrivers_.empty()) {
            unsetenv("ZEM_PRINTER_DRIVER_DIR");
        } else {
            setenv("ZEM_PRINTER_DRIVER_DIR", previousDrivers_.c_str(), 1);
        }
    }

    // Returns the full path, which the tests hand to the library. A failed write throws, so a test
    // does not go on with half a file.
    std::string Write(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        std::string path = folder_.Join(name);
        support::WriteFileBytes(path, bytes);
        return path;
    }

    support::TemporaryFolder folder_{"zem-inspection"};
    std::string previousDrivers_;
};

TEST_F(InspectionTest, ANameThatExistsIsUsedAsGiven)
{
    std::string path = Write("given.zem", zem::BuildDataFile(Set(1, {MakeEntry(1, u"A", u"a")})));
    zem::NameResolution resolution = zem::ResolveName(path.c_str());
    EXPECT_FALSE(resolution.failure.failed);
    EXPECT_FALSE(resolution.dataFolder);
    EXPECT_EQ(std::string(resolution.path), path);
}

TEST_F(InspectionTest, AMissingNameIsLookedUpInTheDataFolder)
{
    // The name is relative and must not exist in the working directory, or it would be used as
    // given and the lookup would not happen.
    std::string name = "nowhere-inspected.zem";
    // With folder 3 in place, the file itself is the only missing part of the path, in line with
    // the expected code 2.
    std::filesystem::create_directories(folder_.Join("3"));
    zem::NameResolution resolution = zem::ResolveName(name.c_str());
    EXPECT_TRUE(resolution.failure.failed);
    EXPECT_TRUE(resolution.failure.coded);
    EXPECT_EQ(resolution.failure.code, 2u) << "ERROR_FILE_NOT_FOUND";
    EXPECT_TRUE(resolution.dataFolder);
    EXPECT_EQ(std::string(resolution.folder), folder_.path() + "/3/");
    EXPECT_EQ(std::string(resolution.path), folder_.path() + "/3/" + name);

    // Without the variable there is no folder to build a path from, so the failure changes from 2
    // to 203 and the folder comes back empty.
    unsetenv("ZEM_PRINTER_DRIVER_DIR");
    resolution = zem::ResolveName(name.c_str());
    EXPECT_EQ(resolution.failure.code, 203u) << "ERROR_ENVVAR_NOT_FOUND";
    EXPECT_STREQ(resolution.folder, "");
}

TEST_F(InspectionTest, ANameTooLongForThePathIsUncoded)
{
    // A failure may carry no system code: failed is set while coded is not, so code means nothing
    // here and doesNotFit gives the reason instead.
    zem::NameResolution resolution = zem::ResolveName(std::string(300, 'n').c_str());
    EXPECT_TRUE(resolution.failure.failed);
    EXPECT_FALSE(resolution.failure.coded);
    EXPECT_TRUE(resolution.doesNotFit);
}

TEST_F(InspectionTest, BytesAreJudgedAsTheOpenJudgesAFile)
{
    std::vector<uint8_t> valid = zem::BuildDataFile(Set(1, {MakeEntry(1, u"A", u"a")}));
    zem::BytesInspection accepted = zem::InspectBytes(valid);
    EXPECT_EQ(accepted.verdict, zem::ImageVerdict::Usable);
    // This one is an ASSERT because the next line reads through the image.
    ASSERT_TRUE(accepted.image);
    std::span<const uint8_t> held = zem::ImageBytes(accepted.image.get());
    EXPECT_EQ(std::vector<uint8_t>(held.begin(), held.end()), valid);

    std::vector<uint8_t> damaged = valid;
    // The magic starts at offset 0, so changing one byte is enough for this verdict.
    damaged[0] = 'X';
    EXPECT_EQ(zem::InspectBytes(damaged).verdict, zem::ImageVerdict::BadMagic);
    EXPECT_FALSE(zem::InspectBytes(damaged).image);
    // Input of no bytes is reported by a flag of its own, apart from the verdicts on damaged
    // content.
    EXPECT_TRUE(zem::InspectBytes({}).empty);
}

TEST_F(InspectionTest, NoMemoryForTheImageIsSaidAndNoImageIsKept)
{
    std::vector<uint8_t> valid = zem::BuildDataFile(Set(1, {MakeEntry(1, u"A", u"a")}));
    // The failure is armed only around the inspection. The valid bytes are built before it and the
    // checks run after it is switched off with -1, so their own allocations cannot be the ones
    // that fail.
    zem::fault_injection::HeapFailAfter(0);
    zem::BytesInspection judged = zem::InspectBytes(valid);
    zem::fault_injection::HeapFailAfter(-1);
    EXPECT_TRUE(judged.outOfMemory);
    EXPECT_FALSE(judged.image);
}

TEST_F(InspectionTest, AHeaderNumberIsReadByItsNameAndOtherNamesGiveZero)
{
    std::vector<uint8_t> bytes = zem::BuildDataFile(Set(1, {MakeEntry(1, u"A", u"a"), MakeEntry(2, u"B", u"b")}));
    EXPECT_EQ(zem::HeaderNumber(bytes.data(), "entryCount"), 2u);
    // For two entries this is 150 + 361 x 2 = 872 bytes.
    EXPECT_EQ(zem::HeaderNumber(bytes.data(), "totalSize"), bytes.size());
    EXPECT_EQ(zem::HeaderNumber(bytes.data(), "magic"), 0u);  // a field, but no number
    EXPECT_EQ(zem::HeaderNumber(bytes.data(), "noSuchField"), 0u);
}

TEST_F(InspectionTest, ANameWithNowhereToBeLookedUpOpensNothing)
{
    unsetenv("ZEM_PRINTER_DRIVER_DIR");
    zem::NameResolution resolution{};
    // The resolution is filled in even though no image comes back, so the caller can learn why
    // from it.
    zem::OwnedImage image = zem::OpenInspectedImage("missingad.zem", resolution);
    EXPECT_FALSE(image);
    EXPECT_TRUE(resolution.failure.failed);
    EXPECT_TRUE(resolution.failure.coded);
    EXPECT_EQ(resolution.failure.code, ZEM_ERROR_ENVVAR_NOT_FOUND);
}

TEST_F(InspectionTest, ACompanionThatCannotBeOpenedIsUnreadableWithTheOpensCode)
{
    std::vector<uint8_t> base = zem::BuildDataFile(Set(1, {MakeEntry(1, u"A", u"a")}));
    std::string basePath = Write("folderad.zem", base);
    // The companion of folderad.zem is foldered.zem. A folder of that name exists but cannot be
    // opened as a file, which keeps this outcome apart from NotFound.
    std::filesystem::create_directory(folder_.Join("foldered.zem"));
    zem::BytesInspection judged = zem::InspectBytes(base);
    zem::CompanionInspection inspection = zem::InspectCompanion(basePath.c_str(), judged.image.get());
    EXPECT_EQ(inspection.outcome, CompanionOutcome::Unreadable);
    EXPECT_TRUE(inspection.failure.coded);
    EXPECT_EQ(inspection.failure.code, 5u);  // ERROR_ACCESS_DENIED, as for any folder
}

// One row per fate of a companion, with what the plan must say.
struct CompanionCase {
    // Also the name of the generated test, so it must be unique and hold only letters and digits.
    // The test body compares it with "TooMany" to choose the larger base.
    const char *name;
    // Must contain "ad.zem" when a companion is given, since the companion's name is made by
    // replacing that part.
    const char *baseName;
    std::optional<DataFileSpec> companion;  // written beside the base as ...ed.zem
    bool damaged;
    CompanionOutcome outcome;
    // Empty, not null, when there is nothing to check: the test takes its length.
    const char *difference;  // the identity field named, for another data set
    // Zero skips the check of the count.
    uint32_t mergedCount;
};

void PrintTo(const CompanionCase &c, std::ostream *os) { *os << c.name; }

// The seed varies the entries but not the set's identity: sets with equal code2 and different
// seeds are refused below for their number of entries, not as different data sets.
DataFileSpec Entries(uint8_t code2, std::size_t count, uint32_t seed)
{
    return zem::MakeDataSet(3, code2, u"inspected", count, seed);
}

const CompanionCase kCompanions[] = {
    {"NotABaseFile", "plain.zem", std::nullopt, false, CompanionOutcome::NotABaseFile, "", 0},
    {"NotFound", "lonead.zem", std::nullopt, false, CompanionOutcome::NotFound, "", 0},
    {"Refused", "brokenad.zem", Entries(1, 1, 9), true, CompanionOutcome::Refused, "", 0},
    {"AnotherDataSet", "foreignad.zem", Entries(2, 1, 9), false, CompanionOutcome::NotMerged, "setCode2", 0},
    // 200 base entries and 100 companion entries, no key in common: counted in full.
    {"TooMany", "bigad.zem", Entries(1, 100, 7), false, CompanionOutcome::NotMerged, "", 300},
};

// InspectionTest is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CompanionInspectionTest : public InspectionTest, public ::testing::WithParamInterface<CompanionCase> {};

TEST_P(CompanionInspectionTest, SaysWhatBecomesOfTheCompanion)
{
    const CompanionCase &c = GetParam();
    // Each base has code2 1, so only the row whose companion has 2 differs in identity. The 200
    // entries fit the limit of 256 alone, but not with 100 more.
    DataFileSpec base = std::string(c.name) == "TooMany" ? Entries(1, 200, 1) : Entries(1, 2, 1);
    std::string basePath = Write(c.baseName, zem::BuildDataFile(base));
    if (c.companion) {
        std::string companionName = c.baseName;
        // For "brokenad.zem" the match is at 6, and the six characters from there become "ed.zem",
        // giving "brokened.zem".
        companionName.replace(companionName.find("ad.zem"), 6, "ed.zem");
        std::vector<uint8_t> bytes = zem::BuildDataFile(*c.companion);
        if (c.damaged) {
            // The version starts at offset 4. The magic before it stays intact, so the refusal is
            // BadVersion and not BadMagic.
            bytes[4] = 9;  // the version
        }
        Write(companionName, bytes);
    }
    zem::BytesInspection judged = zem::InspectBytes(zem::BuildDataFile(base));
    zem::CompanionInspection inspection = zem::InspectCompanion(basePath.c_str(), judged.image.get());
    EXPECT_EQ(inspection.outcome, c.outcome);
    if (c.outcome == CompanionOutcome::Refused) {
        EXPECT_EQ(inspection.verdict, zem::ImageVerdict::BadVersion);
    }
    if (c.outcome == CompanionOutcome::NotFound) {
        EXPECT_EQ(inspection.failure.code, 2u);
    }
    if (std::strlen(c.difference) != 0) {
        EXPECT_EQ(inspection.plan.outcome, zem::MergeOutcome::DifferentDataSet);
        ASSERT_NE(inspection.plan.difference, nullptr);
        EXPECT_EQ(inspection.plan.difference->name, c.difference);
    }
    if (c.mergedCount != 0) {
        EXPECT_EQ(inspection.plan.outcome, zem::MergeOutcome::TooManyEntries);
        // The count is 200 + 100 = 300, the full sum even though it is beyond the limit of 256.
        EXPECT_EQ(inspection.plan.mergedCount, c.mergedCount);
    }
}

INSTANTIATE_TEST_SUITE_P(Fates, CompanionInspectionTest, ::testing::ValuesIn(kCompanions),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(InspectionTest, ThePlanNamesTheFirstCompanionEntryThatReplacesEachBaseEntry)
{
    // base 0 (A, a) survives; base 1 (B, b) is replaced by companion 0 through
    // keyName2, although companion 1 matches its keyName1 later; base 2 (C, c)
    // by companion 2, whose two keys both match: keyName1 is named.
    DataFileSpec base = Set(1, {MakeEntry(1, u"A", u"a"), MakeEntry(2, u"B", u"b"), MakeEntry(3, u"C", u"c")});
    DataFileSpec companion = Set(1, {MakeEntry(4, u"X", u"b"), MakeEntry(5, u"B", u"Y"), MakeEntry(6, u"C", u"c")});
    std::string basePath = Write("planad.zem", zem::BuildDataFile(base));
    Write("planed.zem", zem::BuildDataFile(companion));
    zem::BytesInspection judged = zem::InspectBytes(zem::BuildDataFile(base));
    zem::CompanionInspection inspection = zem::InspectCompanion(basePath.c_str(), judged.image.get());
    ASSERT_EQ(inspection.outcome, CompanionOutcome::Merges);
    EXPECT_EQ(std::string(inspection.path), folder_.Join("planed.zem"));
    const zem::MergePlan &plan = inspection.plan;
    EXPECT_EQ(plan.companionCount, 3u);
    EXPECT_EQ(plan.baseCount, 3u);
    // Of three base entries one survives, and all three companion entries are added: 1 + 3 = 4.
    EXPECT_EQ(plan.mergedCount, 4u);
    // The marks hold the companion's index plus one, so that zero can mean the base entry is kept.
    EXPECT_EQ(plan.marks.replacedBy[0], 0u);
    EXPECT_EQ(plan.marks.replacedBy[1], 1u) << "companion entry 0, plus one";
    EXPECT_EQ(plan.marks.key[1], zem::MatchedKey::KeyName2);
    EXPECT_EQ(plan.marks.replacedBy[2], 3u) << "companion entry 2, plus one";
    EXPECT_EQ(plan.marks.key[2], zem::MatchedKey::KeyName1);

    // The image an inspection opens is the one the open hands out.
    zem::NameResolution resolution;
    zem::OwnedImage merged = zem::OpenInspectedImage(basePath.c_str(), resolution);
    ASSERT_TRUE(merged);
    HZEMDATA handle;
    ASSERT_TRUE(zem::OpenDataFileA(&handle, basePath.c_str()));
    std::span<const uint8_t> inspected = zem::ImageBytes(merged.get());
    // The handle is the address of the image itself, so its bytes can be read in the same way as
    // those of the inspected image.
    std::span<const uint8_t> opened = zem::ImageBytes(reinterpret_cast<const uint8_t *>(handle));
    EXPECT_EQ(std::vector<uint8_t>(inspected.begin(), inspected.end()),
              std::vector<uint8_t>(opened.begin(), opened.end()));
    // Four merged entries make 150 + 361 x 4 = 1594 bytes.
    EXPECT_EQ(inspected.size(), zem::format::DataFileSize(4));
    // The checks since the open are EXPECTs, so a mismatch still reaches this close. The inspected
    // image is released by its owner.
    zem::CloseDataFile(handle);
}

}  // namespace

namespace {

// The narrow name a tool asks for is the one the wide open itself makes, and a
// name it refuses fails with the open's own code.
TEST(NarrowNameTest, IsTheWideOpensOwnConversion)
{
    char narrow[zem::kInspectedPathSize];
    zem::OpenFailure failure;
    ASSERT_TRUE(zem::NarrowNameOf(u"caf\u00e9.zem", narrow, failure));
    // The result is UTF-8: the one unit U+00E9 becomes the two bytes C3 A9, so a narrow name can
    // be longer than its count of wide units.
    EXPECT_STREQ(narrow, "caf\xC3\xA9.zem");
    EXPECT_FALSE(failure.failed);

    const char16_t lone[] = {u'a', 0xD800, u'.', u'z', 0};
    EXPECT_FALSE(zem::NarrowNameOf(lone, narrow, failure));
    EXPECT_TRUE(failure.failed);
    EXPECT_TRUE(failure.coded);
    EXPECT_EQ(failure.code, 1113u);  // ERROR_NO_UNICODE_TRANSLATION
    HZEMDATA handle = nullptr;
    EXPECT_FALSE(zem::OpenDataFileW(&handle, lone));
    // The last error is read straight after the failed open, before another call can replace it.
    EXPECT_EQ(zem::platform::GetLastError(), failure.code);
    EXPECT_EQ(handle, nullptr) << "a name that fails to convert leaves the handle alone";
}

}  // namespace
