// file_verdict.cpp -- a file's verdict and its companion's fate, in words.
#include "file_verdict.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "file_io.h"
#include "text_encoding.h"
#include "wording.h"

#include "byte_order.h"
#include "companion_merge.h"
#include "entry_overrides.h"
#include "format.h"
#include "validate_image.h"

namespace zemtool {
namespace {

using zem::format::HeaderField;
using Image = zem::OwnedImage;

// The file's bytes in an image of the library's own kind, so its validator
// judges them exactly as the open would: no more than the open reads of any
// file.
Image ImageOf(const std::vector<uint8_t> &bytes)
{
    uint32_t size = bytes.size() < zem::format::kMaxDataFileSize ? static_cast<uint32_t>(bytes.size())
                                                                  : zem::format::kMaxDataFileSize;
    Image image = Image::Allocate(size);
    if (image && size != 0) std::memcpy(image.get(), bytes.data(), size);
    return image;
}

// Each byte becomes two upper-case digits, and every byte after the first brings its own leading
// space, so 5A 45 gives "5A 45" with no separator left at the end. A count of 0 gives an empty
// string.
std::string HexBytes(const uint8_t *bytes, std::size_t count)
{
    std::string out;
    // Room for a space, two digits and the terminator, the longest text one byte can produce.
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
        if (offset + i >= bytes.size() || bytes[offset + i] != expected[i]) return offset + i;
    }
    return offset;
}

constexpr uint8_t kVersionBytes[4] = {0, 0, 0, 1};
const uint8_t *MagicBytes() { return reinterpret_cast<const uint8_t *>(zem::format::kMagic); }

// The refusal in words, with the values the failed test looked at.
FailedTest ExplainRefusal(zem::ImageVerdict verdict, const std::vector<uint8_t> &bytes)
{
    auto u32 = [&](const char *field) { return HeaderNumber(bytes.data(), field); };
    constexpr uint32_t kTotalSize = HeaderField("totalSize").offset;
    constexpr uint32_t kEntryCount = HeaderField("entryCount").offset;
    constexpr uint32_t kVersion = HeaderField("version").offset;
    std::ostringstream why;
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
        why << "magic bytes " << HexBytes(bytes.data(), 4) << ", expected 5A 45 4D 46 (\"ZEMF\")";
        offset = FirstDifference(bytes, 0, MagicBytes(), 4);
        break;
    case zem::ImageVerdict::NoEntries:
        why << "entry count is 0";
        offset = kEntryCount;
        break;
    case zem::ImageVerdict::TooManyEntries:
        why << "entry count " << u32("entryCount") << " is above " << zem::format::kMaxEntryCount;
        offset = kEntryCount;
        break;
    case zem::ImageVerdict::BadVersion:
        why << "version bytes " << HexBytes(bytes.data() + kVersion, 4) << ", expected 00 00 00 01";
        offset = FirstDifference(bytes, kVersion, kVersionBytes, 4);
        break;
    case zem::ImageVerdict::TotalSizeMismatch:
        why << "total size " << u32("totalSize") << ", but 150 + 361 x " << u32("entryCount") << " = "
            << zem::format::DataFileSize(u32("entryCount"));
        offset = kTotalSize;
        break;
    default: why << zem::DescribeImageVerdict(verdict); break;
    }
    return {offset, why.str()};
}

std::string SetNameOf(const uint8_t *image)
{
    constexpr zem::format::Field kSetName = HeaderField("setName");
    std::u16string name;
    for (std::size_t i = 0; i < kSetName.units(); i++) {
        char16_t unit = static_cast<char16_t>(zem::ReadLittleEndian16(image + kSetName.offset + 2 * i));
        if (unit == 0) break;
        name.push_back(unit);
    }
    return QuotedForTerminal(Utf16ForDisplay(name));
}

std::string KeyText(const uint8_t *entry, const zem::format::Field &key)
{
    std::u16string text;
    for (std::size_t i = 0; i < key.units(); i++) {
        char16_t unit = static_cast<char16_t>(zem::ReadLittleEndian16(entry + key.offset + 2 * i));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return Utf16ForDisplay(text);
}

// Which identity field keeps two images apart, with both values.
std::string IdentityDifference(const uint8_t *companion, const uint8_t *base)
{
    std::ostringstream why;
    why << "different data set: ";
    constexpr uint32_t kCode1 = HeaderField("setCode1").offset;
    constexpr uint32_t kCode2 = HeaderField("setCode2").offset;
    if (companion[kCode1] != base[kCode1]) {
        why << "setCode1 " << int(companion[kCode1]) << ", base " << int(base[kCode1]);
    } else if (companion[kCode2] != base[kCode2]) {
        why << "setCode2 " << int(companion[kCode2]) << ", base " << int(base[kCode2]);
    } else {
        why << "setName " << SetNameOf(companion) << ", base " << SetNameOf(base);
    }
    return why.str();
}

// For each overridden base entry, the first companion entry whose key of the
// same name is equal (by the library's own comparison), and that key.
std::vector<Replacement> Replacements(const uint8_t *companion, const uint8_t *base, const zem::OverrideMarks &marks)
{
    constexpr zem::format::Field kKeys[] = {zem::format::EntryField("keyName1"), zem::format::EntryField("keyName2")};
    auto entry = [](const uint8_t *image, uint32_t index) {
        return image + zem::format::DataFileSize(index);
    };
    std::vector<Replacement> found;
    uint32_t baseCount = HeaderNumber(base, "entryCount");
    uint32_t companionCount = HeaderNumber(companion, "entryCount");
    for (uint32_t b = 0; b < baseCount; b++) {
        if (!marks.overridden[b]) continue;
        for (uint32_t c = 0; c < companionCount && (found.empty() || found.back().baseEntry != b); c++) {
            for (const zem::format::Field &key : kKeys) {
                const uint8_t *mine = entry(companion, c) + key.offset;
                if (zem::WideFieldsEqual(mine, entry(base, b) + key.offset, key.units())) {
                    found.push_back({c, b, std::string(key.name), KeyText(entry(companion, c), key)});
                    break;
                }
            }
        }
    }
    return found;
}

}  // namespace

uint32_t HeaderNumber(const uint8_t *image, const char *name)
{
    return zem::ReadLittleEndian32(image + zem::format::FindField(zem::format::kHeaderFields, name)->offset);
}

FileVerdict JudgeBytes(const std::vector<uint8_t> &bytes)
{
    FileVerdict result;
    if (bytes.empty()) {
        result.verdict = zem::ImageVerdict::HeaderTruncated;
        result.failures.push_back({0, "the file is empty"});
        return result;
    }
    Image image = ImageOf(bytes);
    if (!image) {
        result.verdict = zem::ImageVerdict::NotAccessible;
        result.failures.push_back({0, "out of memory"});
        return result;
    }
    result.verdict = zem::ExamineImage(image.get());
    if (result.verdict == zem::ImageVerdict::Usable) {
        result.image = std::move(image);
        return result;
    }
    // A file that does not start with the magic is no data file at all; that
    // says more than the test the validator happens to run first.
    std::size_t magicBytes = std::min<std::size_t>(bytes.size(), 4);
    if (result.verdict != zem::ImageVerdict::BadMagic && std::memcmp(bytes.data(), MagicBytes(), magicBytes) != 0) {
        result.failures.push_back({FirstDifference(bytes, 0, MagicBytes(), 4),
                                   "not a data file: magic bytes " + HexBytes(bytes.data(), magicBytes) +
                                       ", expected 5A 45 4D 46 (\"ZEMF\")"});
    }
    result.failures.push_back(ExplainRefusal(result.verdict, bytes));
    return result;
}

std::optional<CompanionReport> ReportCompanion(const std::string &path, const uint8_t *base)
{
    if (!zem::IsBaseFilePath(path.c_str())) return std::nullopt;
    CompanionReport report;
    report.outcome = "refused";
    zem::platform::PathBuffer companionPath;
    if (!zem::MakeCompanionName(path.c_str(), companionPath)) {
        report.outcome = "none";
        report.words = "none, the path is too long to name one";
        return report;
    }
    report.path = companionPath;
    if (!zem::FindCompanionFile(path.c_str(), companionPath)) {
        report.outcome = "not found";
        report.words = "not found";
        return report;
    }

    // Loaded as the merge loads it, so a companion with a companion of its own
    // is counted as merged.
    Image companionImage;
    if (!zem::LoadCompanion(companionPath, companionImage).ok()) {
        std::string why;
        std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(companionPath, why, zem::format::kMaxDataFileSize);
        FileVerdict verdict = bytes ? JudgeBytes(*bytes) : FileVerdict{};
        if (!bytes) why = "cannot be read: " + why;
        else if (!verdict.accepted()) why = verdict.failures.front().reason;
        else why = "its own companion cannot be merged";
        report.words = "refused, damaged: " + why;
        return report;
    }
    const uint8_t *companion = companionImage.get();
    if (!zem::SameDataSet(companion, base)) {
        report.words = "refused, " + IdentityDifference(companion, base);
        return report;
    }
    zem::OverrideMarks marks;
    uint32_t merged = zem::CountMergedEntries(companion, base, marks);
    uint32_t companionCount = HeaderNumber(companion, "entryCount");
    uint32_t baseCount = HeaderNumber(base, "entryCount");
    std::ostringstream words;
    if (merged > zem::format::kMaxEntryCount) {
        words << "refused, the merge would hold " << merged << " entries, above " << zem::format::kMaxEntryCount;
    } else {
        words << "merges: " << Counted(companionCount, "companion entry", "companion entries") << " and "
              << merged - companionCount << " of " << Counted(baseCount, "base entry", "base entries") << ", "
              << merged << " in all";
        report.merges = true;
        report.outcome = "merges";
        report.merged = merged;
        report.replacements = Replacements(companion, base, marks);
    }
    report.words = words.str();
    return report;
}

}  // namespace zemtool
