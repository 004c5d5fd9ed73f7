// check_command.cpp -- zemtool check: whether the library accepts each file and,
// when not, exactly why; for a base file, what becomes of its companion. The
// verdicts come from the library's own validator and merge steps; this file only
// puts the values involved into words.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <sstream>

#include "commands.h"
#include "file_io.h"
#include "text_encoding.h"

#include "byte_order.h"
#include "companion_merge.h"
#include "data_image.h"
#include "entry_overrides.h"
#include "format.h"
#include "validate_image.h"

namespace zemtool {
namespace {

using zem::ReadLittleEndian32;
using zem::format::HeaderField;
using Image = zem::OwnedImage;

// The file's bytes in an image of the library's own kind, so its validator
// judges them exactly as the open would.
Image ImageOf(const std::vector<uint8_t> &bytes)
{
    Image image = Image::Allocate(static_cast<uint32_t>(bytes.size()));
    if (image && !bytes.empty()) std::memcpy(image.get(), bytes.data(), bytes.size());
    return image;
}

uint32_t HeaderNumber(const uint8_t *image, std::string_view name)
{
    return ReadLittleEndian32(image + zem::format::FindField(zem::format::kHeaderFields, name)->offset);
}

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

// The refusal in words, with the values the failed test looked at.
std::string ExplainRefusal(zem::ImageVerdict verdict, const std::vector<uint8_t> &bytes)
{
    auto u32 = [&](std::string_view field) { return HeaderNumber(bytes.data(), field); };
    std::ostringstream why;
    switch (verdict) {
    case zem::ImageVerdict::HeaderTruncated:
        why << "file size " << bytes.size() << " is below the " << zem::format::kFixedHeaderSize
            << " bytes of the fixed header";
        break;
    case zem::ImageVerdict::TotalSizeOutside:
        why << "totalSize " << u32("totalSize") << " is beyond the file size " << bytes.size();
        break;
    case zem::ImageVerdict::BadMagic:
        why << "magic bytes " << HexBytes(bytes.data(), 4) << ", expected 5A 45 4D 46 (\"ZEMF\")";
        break;
    case zem::ImageVerdict::NoEntries:
        why << "entry count is 0";
        break;
    case zem::ImageVerdict::TooManyEntries:
        why << "entry count " << u32("entryCount") << " is above " << zem::format::kMaxEntryCount;
        break;
    case zem::ImageVerdict::BadVersion:
        why << "version bytes " << HexBytes(bytes.data() + HeaderField("version").offset, 4) << ", expected 00 00 00 01";
        break;
    case zem::ImageVerdict::TotalSizeMismatch:
        why << "total size " << u32("totalSize") << ", but 150 + 361 x " << u32("entryCount") << " = "
            << zem::format::DataFileSize(u32("entryCount"));
        break;
    default:
        why << zem::DescribeImageVerdict(verdict);
        break;
    }
    return why.str();
}

// A file judged as the open judges it: nullptr and the reason when refused.
Image Judge(const std::string &path, std::string &why)
{
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, why);
    if (!bytes) {
        why = "cannot be read: " + why;
        return Image();
    }
    if (bytes->empty()) {
        why = "the file is empty";
        return Image();
    }
    Image image = ImageOf(*bytes);
    if (!image) {
        why = "out of memory";
        return Image();
    }
    zem::ImageVerdict verdict = zem::ExamineImage(image.get());
    if (verdict != zem::ImageVerdict::Usable) {
        why = ExplainRefusal(verdict, *bytes);
        return Image();
    }
    return image;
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
    return "\"" + Utf16ForDisplay(name) + "\"";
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

// What the open does with the companion of a base file.
std::string DescribeCompanion(const std::string &path, const uint8_t *base)
{
    zem::platform::PathBuffer companionPath;
    if (!zem::MakeCompanionName(path.c_str(), companionPath)) {
        return "companion: none, the path is too long to name one";
    }
    std::string named = std::string("companion ") + companionPath + ": ";
    if (!zem::FindCompanionFile(path.c_str(), companionPath)) return named + "not found";

    // Loaded as the merge loads it, so a companion with a companion of its own
    // is counted as merged.
    Image companionImage;
    if (!zem::LoadCompanion(companionPath, companionImage).ok()) {
        std::string why;
        Judge(companionPath, why);
        return named + "refused, damaged: " + why;
    }
    const uint8_t *companion = companionImage.get();
    std::string result;
    zem::OverrideMarks marks;
    if (!zem::SameDataSet(companion, base)) {
        result = named + "refused, " + IdentityDifference(companion, base);
    } else {
        uint32_t merged = zem::CountMergedEntries(companion, base, marks);
        uint32_t companionCount = HeaderNumber(companion, "entryCount");
        uint32_t baseCount = HeaderNumber(base, "entryCount");
        std::ostringstream words;
        if (merged > zem::format::kMaxEntryCount) {
            words << "refused, the merge would hold " << merged << " entries, above " << zem::format::kMaxEntryCount;
        } else {
            words << "merges: " << companionCount << " companion entries and " << merged - companionCount << " of "
                  << baseCount << " base entries, " << merged << " in all";
        }
        result = named + words.str();
    }
    return result;
}

}  // namespace

int CheckCommand(const std::vector<std::string> &paths, std::ostream &out, std::ostream &)
{
    int status = 0;
    for (const std::string &path : paths) {
        std::string why;
        Image image = Judge(path, why);
        if (!image) {
            out << path << ": refused: " << why << "\n";
            status = 1;
            continue;
        }
        out << path << ": accepted, " << HeaderNumber(image.get(), "entryCount") << " entries\n";
        if (zem::IsBaseFilePath(path.c_str())) {
            out << "  " << DescribeCompanion(path, image.get()) << "\n";
        }
    }
    return status;
}

}  // namespace zemtool
