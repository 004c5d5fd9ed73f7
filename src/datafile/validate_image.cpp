// validate_image.cpp -- the validator of data images and handles.
#include "validate_image.h"

#include <cstring>

#include "byte_order.h"
#include "data_image.h"
#include "format.h"
#include "platform.h"

namespace zem {
namespace {

using format::HeaderField;

// The handle part of the tests: the prefix and the fixed header must be
// accessible before either is read, and the prefix must carry the live tag.
// The address is checked as a number first: a value near zero has no prefix
// below it.
ImageVerdict ExamineHandle(const uint8_t *image)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(image);
    if (address < kImagePrefixSize ||
        platform::IsBadWritePtr(reinterpret_cast<const void *>(address - kImagePrefixSize),
                                kImagePrefixSize + format::kFixedHeaderSize)) {
        return ImageVerdict::NotAccessible;
    }
    if (!ImageIsLive(image)) {
        return ImageVerdict::NotLive;
    }
    return ImageVerdict::Usable;
}

}  // namespace

bool IsLiveImageHandle(const uint8_t *image) { return ExamineHandle(image) == ImageVerdict::Usable; }

ImageVerdict ExamineImage(const uint8_t *image)
{
    ImageVerdict handleVerdict = ExamineHandle(image);
    if (handleVerdict != ImageVerdict::Usable) {
        return handleVerdict;
    }
    uint32_t loaded = ImageLoadedLength(image);
    if (loaded < format::kFixedHeaderSize) {
        return ImageVerdict::HeaderTruncated;
    }
    uint32_t totalSize = ReadLittleEndian32(image + HeaderField("totalSize").offset);
    if (totalSize > loaded || platform::IsBadWritePtr(image, totalSize)) {
        return ImageVerdict::TotalSizeOutside;
    }
    if (std::memcmp(image + HeaderField("magic").offset, format::kMagic, sizeof format::kMagic) != 0) {
        return ImageVerdict::BadMagic;
    }
    uint32_t entryCount = ReadLittleEndian32(image + HeaderField("entryCount").offset);
    if (entryCount == 0) {
        return ImageVerdict::NoEntries;
    }
    if (entryCount > format::kMaxEntryCount) {
        return ImageVerdict::TooManyEntries;
    }
    if (ReadLittleEndian32(image + HeaderField("version").offset) != format::kVersion) {
        return ImageVerdict::BadVersion;
    }
    if (totalSize != format::DataFileSize(entryCount)) {
        return ImageVerdict::TotalSizeMismatch;
    }
    return ImageVerdict::Usable;
}

}  // namespace zem
