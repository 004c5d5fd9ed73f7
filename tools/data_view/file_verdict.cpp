// file_verdict.cpp -- a file's verdict and its companion's fate, in words.
#include "file_verdict.h"

#include <cstdio>
#include <cstring>

#include "data_file_builder.h"
#include "system_names.h"
#include "text_encoding.h"
#include "wording.h"

#include "datafile/format.h"
#include "interface/inspection.h"

namespace zemtool {
namespace {

using zem::format::HeaderField;

std::string HexBytes(const uint8_t *bytes, std::size_t count)
{
    std::string out;
    char digits[4];
    for (std::size_t i = 0; i < count; i++) {
        std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X", bytes[i]);
        out += digits;
    }
    return out;
}

// The first byte of a field that differs from the expected bytes.
uint32_t FirstDifference(const std::vector<uint8_t> &bytes, uint32_t offset, const uint8_t *expected, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        if (offset + i >= bytes.size() || bytes[offset + i] != expected[i]) {
            return offset + i;
        }
    }
    return offset;
}

constexpr uint32_t kMagicSize = sizeof zem::format::kMagic;
const uint8_t *MagicBytes() { return reinterpret_cast<const uint8_t *>(zem::format::kMagic); }

// The valid version's bytes as the file holds them.
struct VersionBytes {
    uint8_t bytes[HeaderField("version").size];
    VersionBytes() { zem::StoreLittleEndian(bytes, sizeof bytes, zem::format::kVersion); }
};

// ", expected 5A 45 4D 46 ("ZEMF")".
std::string ExpectedMagic()
{
    return ", expected " + HexBytes(MagicBytes(), kMagicSize) + " (\"" + std::string(zem::format::kMagic, kMagicSize) +
           "\")";
}

// The refusal in words, with the values the failed test looked at.
FailedTest ExplainRefusal(zem::ImageVerdict verdict, const std::vector<uint8_t> &bytes)
{
    auto u32 = [&](const char *field) { return zem::HeaderNumber(bytes.data(), field); };
    constexpr uint32_t kTotalSize = HeaderField("totalSize").offset;
    constexpr uint32_t kEntryCount = HeaderField("entryCount").offset;
    constexpr uint32_t kVersion = HeaderField("version").offset;
    Words why;
    uint32_t offset = 0;
    switch (verdict) {
    case zem::ImageVerdict::HeaderTruncated:
        why << "file size " << bytes.size() << " is below the " << zem::format::kFixedHeaderSize
            << " bytes of the fixed header";
        offset = static_cast<uint32_t>(bytes.size());
        break;
    case zem::ImageVerdict::TotalSizeOutside:
        why << "totalSize " << u32("totalSize") << " is beyond the file size " << bytes.size();
        offset = kTotalSize;
        break;
    case zem::ImageVerdict::BadMagic:
        why << "magic bytes " << HexBytes(bytes.data(), kMagicSize) << ExpectedMagic();
        offset = FirstDifference(bytes, 0, MagicBytes(), kMagicSize);
        break;
    case zem::ImageVerdict::NoEntries:
        why << "entry count is 0";
        offset = kEntryCount;
        break;
    case zem::ImageVerdict::TooManyEntries:
        why << "entry count " << u32("entryCount") << " is above " << zem::format::kMaxEntryCount;
        offset = kEntryCount;
        break;
    case zem::ImageVerdict::BadVersion: {
        VersionBytes valid;
        why << "version bytes " << HexBytes(bytes.data() + kVersion, sizeof valid.bytes) << ", expected "
            << HexBytes(valid.bytes, sizeof valid.bytes);
        offset = FirstDifference(bytes, kVersion, valid.bytes, sizeof valid.bytes);
        break;
    }
    case zem::ImageVerdict::TotalSizeMismatch: {
        // The two counts in the words of the format, and the one the file's
        // own length takes the side of marked.
        uint32_t total = u32("totalSize"), count = u32("entryCount");
        constexpr uint32_t kHeader = zem::format::kHeaderSize, kEntry = zem::format::kEntrySize;
        why << "totalSize " << total;
        if (total >= kHeader && (total - kHeader) % kEntry == 0) {
            why << " says " << Counted((total - kHeader) / kEntry, "entry", "entries");
        } else {
            why << " holds no whole number of entries (" << kEntry << " bytes each after the " << kHeader
                << "-byte header)";
        }
        why << ", entryCount says " << count << " (totalSize " << zem::format::DataFileSize(count) << ")";
        offset = kTotalSize;
        if (bytes.size() == total) {
            why << "; the file's " << bytes.size() << " bytes agree with totalSize";
            offset = kEntryCount;
        } else if (bytes.size() == zem::format::DataFileSize(count)) {
            why << "; the file's " << bytes.size() << " bytes agree with entryCount";
        }
        break;
    }
    case zem::ImageVerdict::Usable:
    case zem::ImageVerdict::NotAccessible:
    case zem::ImageVerdict::NotLive: why << zem::DescribeImageVerdict(verdict); break;
    }
    return {zem::ImageVerdictName(verdict), offset, why.str()};
}

// An image's header or one of its entries as named fields.
zem::HeaderSpec HeaderOf(const uint8_t *image)
{
    zem::HeaderSpec header;
    std::memcpy(header.bytes().data(), image, zem::format::kHeaderSize);
    return header;
}

zem::EntrySpec EntrySpecOf(const uint8_t *image, uint32_t index)
{
    zem::EntrySpec entry;
    std::memcpy(entry.bytes().data(), zem::EntryOf(image, index), zem::format::kEntrySize);
    return entry;
}

// Which identity field keeps two images apart, with both values.
std::string IdentityDifference(const zem::format::Field &field, const uint8_t *companion, const uint8_t *base)
{
    Words why;
    why << "different data set: " << field.name << " ";
    if (field.kind == zem::format::Kind::Wide) {
        why << QuotedForTerminal(Utf16ForDisplay(HeaderOf(companion).Wide(field.name))) << ", base "
            << QuotedForTerminal(Utf16ForDisplay(HeaderOf(base).Wide(field.name)));
    } else {
        why << HeaderOf(companion).Number(field.name) << ", base " << HeaderOf(base).Number(field.name);
    }
    return why.str();
}

// The library's plan, base entry by base entry: the companion entry that
// replaces it and the key that matched.
std::vector<Replacement> Replacements(const uint8_t *companion, const zem::MergePlan &plan)
{
    std::vector<Replacement> found;
    for (uint32_t b = 0; b < plan.baseCount; b++) {
        if (plan.marks.replacedBy[b] == 0) {
            continue;
        }
        uint32_t c = plan.marks.replacedBy[b] - 1u;
        std::string key = plan.marks.key[b] == zem::MatchedKey::KeyName1 ? "keyName1" : "keyName2";
        found.push_back({c, b, key, Utf16ForDisplay(EntrySpecOf(companion, c).Wide(key))});
    }
    return found;
}

// The reasons for the validator's refusal of non-empty bytes.
void ExplainRefused(FileVerdict &result, const std::vector<uint8_t> &bytes)
{
    // A file that does not start with the magic is no data file at all; that
    // says more than the test the validator happens to run first.
    std::size_t magicBytes = std::min<std::size_t>(bytes.size(), kMagicSize);
    if (result.verdict != zem::ImageVerdict::BadMagic && std::memcmp(bytes.data(), MagicBytes(), magicBytes) != 0) {
        result.magicNoted = true;
        result.failures.push_back(
            {zem::ImageVerdictName(zem::ImageVerdict::BadMagic), FirstDifference(bytes, 0, MagicBytes(), kMagicSize),
             "not a data file: magic bytes " + HexBytes(bytes.data(), magicBytes) + ExpectedMagic()});
    }
    result.failures.push_back(ExplainRefusal(result.verdict, bytes));
}

}  // namespace

FileVerdict JudgeBytes(const std::vector<uint8_t> &bytes)
{
    FileVerdict result;
    zem::BytesInspection inspection = zem::InspectBytes(bytes);
    result.verdict = inspection.verdict;
    if (inspection.empty) {
        result.failures.push_back({"Empty", 0, "the file is empty"});
        return result;
    }
    if (inspection.outOfMemory) {
        result.failures.push_back({"OutOfMemory", 0, "out of memory"});
        return result;
    }
    if (result.verdict == zem::ImageVerdict::Usable) {
        result.image = std::move(inspection.image);
        return result;
    }
    ExplainRefused(result, bytes);
    return result;
}

std::optional<CompanionReport> ReportCompanion(const std::string &path, const uint8_t *base)
{
    // The library works out the companion's path from the name in its own code
    // page; a name it cannot take has no companion it could open.
    LibraryName libraryName = NameForLibrary(path);
    if (!libraryName.narrow) {
        return std::nullopt;
    }
    zem::CompanionInspection inspection = zem::InspectCompanion(libraryName.narrow->c_str(), base);
    CompanionReport report;
    report.path = inspection.path[0] == '\0' ? "" : NameFromLibrary(inspection.path);
    report.outcome = inspection.outcome;
    Words words;
    switch (inspection.outcome) {
    case zem::CompanionOutcome::NotABaseFile: return std::nullopt;
    case zem::CompanionOutcome::CannotBeNamed: report.words = "none, the path is too long to name one"; return report;
    case zem::CompanionOutcome::NotFound: report.words = "not found"; return report;
    case zem::CompanionOutcome::Unreadable:
        report.words = inspection.empty
                           ? "refused, damaged: the file is empty"
                           : "refused, damaged: cannot be read (error " + std::to_string(inspection.failure.code) + ")";
        return report;
    case zem::CompanionOutcome::Refused: {
        // The library's verdict stands; the bytes its loader refused give the
        // values behind it.
        std::span<const uint8_t> loaded = zem::ImageBytes(inspection.refused.get());
        FileVerdict verdict;
        verdict.verdict = inspection.verdict;
        ExplainRefused(verdict, std::vector<uint8_t>(loaded.begin(), loaded.end()));
        report.words = "refused, damaged: " + verdict.failures.front().reason;
        return report;
    }
    case zem::CompanionOutcome::NotMerged:
    case zem::CompanionOutcome::Merges: break;
    }
    const zem::MergePlan &plan = inspection.plan;
    if (plan.outcome == zem::MergeOutcome::DifferentDataSet) {
        report.words = "refused, " + IdentityDifference(*plan.difference, inspection.companion.get(), base);
        return report;
    }
    if (plan.outcome == zem::MergeOutcome::TooManyEntries) {
        words << "refused, the merge would hold " << plan.mergedCount << " entries, above "
              << zem::format::kMaxEntryCount;
    } else {
        words << "merges: " << Counted(plan.companionCount, "companion entry", "companion entries") << " and "
              << plan.mergedCount - plan.companionCount << " of "
              << Counted(plan.baseCount, "base entry", "base entries") << ", " << plan.mergedCount << " in all";
        report.merged = plan.mergedCount;
        report.replacements = Replacements(inspection.companion.get(), plan);
    }
    report.words = words.str();
    return report;
}

}  // namespace zemtool
