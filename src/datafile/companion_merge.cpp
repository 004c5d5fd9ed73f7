// companion_merge.cpp -- finding, loading and merging the companion of a base file.
#include "companion_merge.h"

#include <cstring>
#include <utility>

#include "bounded_copy.h"
#include "byte_order.h"
#include "entry_overrides.h"
#include "format.h"
#include "load_data_file.h"

namespace zem {
namespace {

// The text whose presence in a full path makes it a base file; its first
// character becomes 'e' in the companion's path.
constexpr char kBaseFilePattern[] = "ad.zem";

using format::HeaderField;

}  // namespace

bool IsBaseFilePath(const char *path) { return std::strstr(path, kBaseFilePattern) != nullptr; }

bool MakeCompanionName(const char *basePath, platform::PathBuffer &companionPath)
{
    if (!BoundedCopy<char, platform::kMaxPath>(companionPath, basePath)) {
        return false;
    }
    char *pattern = std::strstr(companionPath, kBaseFilePattern);
    if (pattern == nullptr) {
        return false;
    }
    pattern[0] = 'e';
    return true;
}

bool FindCompanionFile(const char *basePath, platform::PathBuffer &companionPath)
{
    return MakeCompanionName(basePath, companionPath) && platform::PathExists(companionPath);
}

Status LoadCompanion(const char *companionPath, OwnedImage &companion)
{
    Status loaded = LoadDataFile(companionPath, companion);
    if (loaded.ok() && IsBaseFilePath(companionPath)) {
        MergeCompanion(companionPath, companion);
    }
    return loaded;
}

bool MergeCompanion(const char *basePath, OwnedImage &image)
{
    platform::PathBuffer companionPath;
    if (!MakeCompanionName(basePath, companionPath)) {
        return false;
    }
    OwnedImage companion;
    if (!LoadCompanion(companionPath, companion).ok()) {
        return false;
    }
    OwnedImage merged = MergeImages(companion, image.get());
    if (!merged) {
        return false;
    }
    // The base image goes first, then whatever is left of the companion.
    image = std::move(merged);
    return true;
}

OwnedImage MergeImages(OwnedImage &companion, const uint8_t *base)
{
    if (!SameDataSet(companion.get(), base)) {
        return OwnedImage();
    }
    OverrideMarks marks;
    uint32_t mergedCount = CountMergedEntries(companion.get(), base, marks, format::kMaxEntryCount);
    // A merged image of more than 256 entries would be refused by every query
    // although the open succeeded; keeping the base image leaves a handle that
    // works.
    if (mergedCount > format::kMaxEntryCount) {
        return OwnedImage();
    }
    // The companion's header and entries already stand where the merged
    // image wants them: byte for byte the companion image up to its
    // totalSize, which validation held to 150 + 361 x entryCount. When every
    // base entry is overridden that is the whole merged image; otherwise the
    // block grows to the merged size, the surviving base entries follow, and
    // the counts are set.
    constexpr uint32_t kEntryCountOffset = HeaderField("entryCount").offset;
    uint32_t companionCount = ReadLittleEndian32(companion.get() + kEntryCountOffset);
    if (mergedCount == companionCount) {
        return std::move(companion);
    }
    uint32_t mergedSize = format::DataFileSize(mergedCount);
    if (!companion.Resize(mergedSize)) {
        return OwnedImage();
    }
    uint8_t *merged = companion.get();
    WriteLittleEndian32(merged + kEntryCountOffset, mergedCount);
    WriteLittleEndian32(merged + HeaderField("totalSize").offset, mergedSize);
    AppendSurvivingEntries(base, marks, merged + format::DataFileSize(companionCount));
    return std::move(companion);
}

}  // namespace zem
