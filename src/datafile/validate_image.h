// validate_image.h -- the one test of whether a block of memory is a usable image.
//
// Every query runs it before anything else, so it is defined here, inline, and
// compiled into each of them.
#ifndef ZEM_VALIDATE_IMAGE_H
#define ZEM_VALIDATE_IMAGE_H

#include <cstdint>
#include <cstring>

#include "common/byte_order.h"
#include "common/force_inline.h"
#include "datafile/data_image.h"
#include "datafile/format.h"
#include "datafile/image_verdict.h"
#include "platform/platform.h"

namespace zem {

// Whether the value points at accessible memory whose prefix carries the live
// tag: an image this library allocated and has not released. Says nothing
// about the image's contents. The prefix and the fixed header must be
// accessible before either is read; a value near zero has no prefix below it.
// The probe is the operation's own, shared with its later probes. A live
// image's loaded length, which its tag vouches for, goes to *loadedLength.
ZEM_FORCE_INLINE ImageVerdict ExamineHandle(const uint8_t *image, platform::WriteProbe &probe, uint32_t *loadedLength)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(image);
    if (address < kImagePrefixSize || probe.IsBad(reinterpret_cast<const void *>(address - kImagePrefixSize),
                                                  kImagePrefixSize + format::kFixedHeaderSize)) {
        return ImageVerdict::NotAccessible;
    }
    if (!ImageIsLive(image, loadedLength)) {
        return ImageVerdict::NotLive;
    }
    return ImageVerdict::Usable;
}

inline bool IsLiveImageHandle(const uint8_t *image)
{
    platform::WriteProbe probe;
    uint32_t loadedLength;
    return ExamineHandle(image, probe, &loadedLength) == ImageVerdict::Usable;
}

// A verdict, and for a usable image the number of bytes it holds.
struct ImageExamination {
    ImageVerdict verdict;
    uint32_t loadedLength;
};

// Runs the tests in order and names the first that fails, or Usable. Reads
// only bytes it has first found accessible and within the loaded image; never
// changes the image, never touches the last error. The answer is returned
// whole, in registers: the queries take the length from it without a second
// look at the image's prefix.
ZEM_FORCE_INLINE ImageExamination ExamineImageAndLength(const uint8_t *image, platform::WriteProbe &probe)
{
    using format::HeaderField;
    uint32_t loaded = 0;
    ImageVerdict handleVerdict = ExamineHandle(image, probe, &loaded);
    if (handleVerdict != ImageVerdict::Usable) {
        return {handleVerdict, 0};
    }
    if (loaded < format::kFixedHeaderSize) {
        return {ImageVerdict::HeaderTruncated, 0};
    }
    uint32_t totalSize = ReadLittleEndian32(image + HeaderField("totalSize").offset);
    if (totalSize > loaded || probe.IsBad(image, totalSize)) {
        return {ImageVerdict::TotalSizeOutside, 0};
    }
    if (std::memcmp(image + HeaderField("magic").offset, format::kMagic, sizeof format::kMagic) != 0) {
        return {ImageVerdict::BadMagic, 0};
    }
    uint32_t entryCount = ReadLittleEndian32(image + HeaderField("entryCount").offset);
    if (entryCount == 0) {
        return {ImageVerdict::NoEntries, 0};
    }
    if (entryCount > format::kMaxEntryCount) {
        return {ImageVerdict::TooManyEntries, 0};
    }
    if (ReadLittleEndian32(image + HeaderField("version").offset) != format::kVersion) {
        return {ImageVerdict::BadVersion, 0};
    }
    if (totalSize != format::DataFileSize(entryCount)) {
        return {ImageVerdict::TotalSizeMismatch, 0};
    }
    return {ImageVerdict::Usable, loaded};
}

inline ImageVerdict ExamineImage(const uint8_t *image)
{
    platform::WriteProbe probe;
    return ExamineImageAndLength(image, probe).verdict;
}

}  // namespace zem

#endif
