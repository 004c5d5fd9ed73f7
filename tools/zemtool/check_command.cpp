// check_command.cpp -- zemtool check: whether the library accepts each file and,
// when not, exactly why; for a base file, what becomes of its companion. The
// verdicts come from the library's own validator and merge steps; this file only
// puts the values involved into words.
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "commands.h"
#include "file_io.h"
#include "text_encoding.h"

#include "byte_order.h"
#include "companion_merge.h"
#include "data_image.h"
#include "layout.h"
#include "operations.h"
#include "validate_image.h"

namespace zemtool {
namespace {

struct ImageDeleter {
    void operator()(uint8_t *image) const { ReleaseImage(image); }
};
using Image = std::unique_ptr<uint8_t, ImageDeleter>;

// The file's bytes in an image of the library's own kind, so its validator
// judges them exactly as the open would.
Image ImageOf(const std::vector<uint8_t> &bytes)
{
    Image image(AllocateImage(static_cast<uint32_t>(bytes.size())));
    if (image && !bytes.empty()) std::memcpy(image.get(), bytes.data(), bytes.size());
    return image;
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
std::string ExplainRefusal(ImageVerdict verdict, const std::vector<uint8_t> &bytes)
{
    auto u32 = [&](std::size_t offset) { return ReadLittleEndian32(bytes.data() + offset); };
    std::ostringstream why;
    switch (verdict) {
    case IMAGE_HEADER_TRUNCATED:
        why << "file size " << bytes.size() << " is below the " << HEADER_FIXED_PART_SIZE
            << " bytes of the fixed header";
        break;
    case IMAGE_TOTAL_SIZE_OUTSIDE:
        why << "totalSize " << u32(HEADER_TOTAL_SIZE) << " is beyond the file size " << bytes.size();
        break;
    case IMAGE_BAD_MAGIC:
        why << "magic bytes " << HexBytes(bytes.data(), 4) << ", expected 5A 45 4D 46 (\"ZEMF\")";
        break;
    case IMAGE_NO_ENTRIES:
        why << "entry count is 0";
        break;
    case IMAGE_TOO_MANY_ENTRIES:
        why << "entry count " << u32(HEADER_ENTRY_COUNT) << " is above " << MAX_ENTRY_COUNT;
        break;
    case IMAGE_BAD_VERSION:
        why << "version bytes " << HexBytes(bytes.data() + HEADER_VERSION, 4) << ", expected 00 00 00 01";
        break;
    case IMAGE_TOTAL_SIZE_MISMATCH:
        why << "total size " << u32(HEADER_TOTAL_SIZE) << ", but 150 + 361 x " << u32(HEADER_ENTRY_COUNT) << " = "
            << DATA_FILE_SIZE(u32(HEADER_ENTRY_COUNT));
        break;
    default:
        why << DescribeImageVerdict(verdict);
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
        return nullptr;
    }
    if (bytes->empty()) {
        why = "the file is empty";
        return nullptr;
    }
    Image image = ImageOf(*bytes);
    if (!image) {
        why = "out of memory";
        return nullptr;
    }
    ImageVerdict verdict = ExamineImage(image.get());
    if (verdict != IMAGE_USABLE) {
        why = ExplainRefusal(verdict, *bytes);
        return nullptr;
    }
    return image;
}

std::string SetNameOf(const uint8_t *image)
{
    std::u16string name;
    for (std::size_t i = 0; i < SET_NAME_UNITS; i++) {
        char16_t unit = static_cast<char16_t>(ReadLittleEndian16(image + HEADER_SET_NAME + 2 * i));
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
    if (companion[HEADER_SET_CODE1] != base[HEADER_SET_CODE1]) {
        why << "setCode1 " << int(companion[HEADER_SET_CODE1]) << ", base " << int(base[HEADER_SET_CODE1]);
    } else if (companion[HEADER_SET_CODE2] != base[HEADER_SET_CODE2]) {
        why << "setCode2 " << int(companion[HEADER_SET_CODE2]) << ", base " << int(base[HEADER_SET_CODE2]);
    } else {
        why << "setName " << SetNameOf(companion) << ", base " << SetNameOf(base);
    }
    return why.str();
}

// What the open does with the companion of a base file.
std::string DescribeCompanion(const std::string &path, const uint8_t *base)
{
    char companionPath[PLATFORM_MAX_PATH];
    if (!MakeCompanionName(path.c_str(), companionPath)) {
        return "companion: none, the path is too long to name one";
    }
    std::string named = std::string("companion ") + companionPath + ": ";
    if (!FindCompanionFile(path.c_str(), companionPath)) return named + "not found";

    // Opened as the merge opens it, so a companion with a companion of its own
    // is counted as merged.
    HZEMDATA handle;
    if (!OpenDataFileA(&handle, companionPath)) {
        std::string why;
        Judge(companionPath, why);
        return named + "refused, damaged: " + why;
    }
    const uint8_t *companion = reinterpret_cast<const uint8_t *>(handle);
    std::string result;
    uint8_t overridden[MAX_ENTRY_COUNT];
    if (!SameDataSet(companion, base)) {
        result = named + "refused, " + IdentityDifference(companion, base);
    } else {
        uint32_t merged = CountMergedEntries(companion, base, overridden);
        uint32_t companionCount = ReadLittleEndian32(companion + HEADER_ENTRY_COUNT);
        uint32_t baseCount = ReadLittleEndian32(base + HEADER_ENTRY_COUNT);
        std::ostringstream words;
        if (merged > MAX_ENTRY_COUNT) {
            words << "refused, the merge would hold " << merged << " entries, above " << MAX_ENTRY_COUNT;
        } else {
            words << "merges: " << companionCount << " companion entries and " << merged - companionCount << " of "
                  << baseCount << " base entries, " << merged << " in all";
        }
        result = named + words.str();
    }
    CloseDataFile(handle);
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
        out << path << ": accepted, " << ReadLittleEndian32(image.get() + HEADER_ENTRY_COUNT) << " entries\n";
        if (path.find(BASE_FILE_PATTERN) != std::string::npos) {
            out << "  " << DescribeCompanion(path, image.get()) << "\n";
        }
    }
    return status;
}

}  // namespace zemtool
