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
    return MakeCompanionName(basePath, companionPath) && platform::FileExists(companionPath);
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
    if (!FindCompanionFile(basePath, companionPath)) {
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
    uint32_t mergedCount = CountMergedEntries(companion.get(), base, marks);
    // A merged image of more than 256 entries would be refused by every query
    // although the open succeeded; keeping the base image leaves a handle that
    // works.
    if (mergedCount > format::kMaxEntryCount) {
        return OwnedImage();
    }
    constexpr uint32_t kEntryCountOffset = HeaderField("entryCount").offset;
    if (mergedCount == ReadLittleEndian32(companion.get() + kEntryCountOffset)) {
        // Every base entry is overridden, so the merged image is the
        // companion's header and entries alone: byte for byte the companion
        // image up to its totalSize, which validation held to 150 + 361 x
        // entryCount. It is handed on as it is, without a copy of the set.
        return std::move(companion);
    }
    uint32_t mergedSize = format::DataFileSize(mergedCount);
    OwnedImage merged = OwnedImage::Allocate(mergedSize);
    if (!merged) {
        return OwnedImage();
    }
    uint8_t *to = merged.get();
    std::memcpy(to, companion.get(), format::kSetInfoOffset);
    WriteLittleEndian32(to + kEntryCountOffset, mergedCount);
    WriteLittleEndian32(to + HeaderField("totalSize").offset, mergedSize);
    std::memcpy(to + format::kSetInfoOffset, companion.get() + format::kSetInfoOffset, format::kSetInfoSize);
    CopyMergedEntries(companion.get(), base, marks, to + format::kHeaderSize);
    return merged;
}

}  // namespace zem
