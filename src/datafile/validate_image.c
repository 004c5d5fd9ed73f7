/* validate_image.c -- the validator of data images and handles. */
#include "validate_image.h"

#include <string.h>

#include "byte_order.h"
#include "data_image.h"
#include "layout.h"
#include "platform.h"

/* The handle part of the tests: the prefix and the fixed header must be
 * accessible before either is read, and the prefix must carry the live tag.
 * The address is checked as a number first: a value near zero has no prefix
 * below it. */
static ImageVerdict ExamineHandle(const uint8_t *image)
{
    uintptr_t address = (uintptr_t)image;
    if (address < IMAGE_PREFIX_SIZE ||
        PlatformIsBadWritePtr((const void *)(address - IMAGE_PREFIX_SIZE),
                              IMAGE_PREFIX_SIZE + HEADER_FIXED_PART_SIZE)) {
        return IMAGE_NOT_ACCESSIBLE;
    }
    if (!ImageIsLive(image)) {
        return IMAGE_NOT_LIVE;
    }
    return IMAGE_USABLE;
}

int IsLiveImageHandle(const uint8_t *image)
{
    return ExamineHandle(image) == IMAGE_USABLE;
}

ImageVerdict ExamineImage(const uint8_t *image)
{
    ImageVerdict handleVerdict = ExamineHandle(image);
    if (handleVerdict != IMAGE_USABLE) {
        return handleVerdict;
    }
    uint32_t loaded = ImageLoadedLength(image);
    if (loaded < HEADER_FIXED_PART_SIZE) {
        return IMAGE_HEADER_TRUNCATED;
    }
    uint32_t totalSize = ReadLittleEndian32(image + HEADER_TOTAL_SIZE);
    if (totalSize > loaded || PlatformIsBadWritePtr(image, totalSize)) {
        return IMAGE_TOTAL_SIZE_OUTSIDE;
    }
    if (memcmp(image + HEADER_MAGIC, DATA_FILE_MAGIC, 4) != 0) {
        return IMAGE_BAD_MAGIC;
    }
    uint32_t entryCount = ReadLittleEndian32(image + HEADER_ENTRY_COUNT);
    if (entryCount == 0) {
        return IMAGE_NO_ENTRIES;
    }
    if (entryCount > MAX_ENTRY_COUNT) {
        return IMAGE_TOO_MANY_ENTRIES;
    }
    if (ReadLittleEndian32(image + HEADER_VERSION) != DATA_FILE_VERSION) {
        return IMAGE_BAD_VERSION;
    }
    if (totalSize != DATA_FILE_SIZE(entryCount)) {
        return IMAGE_TOTAL_SIZE_MISMATCH;
    }
    return IMAGE_USABLE;
}

int ValidateImage(const uint8_t *image)
{
    if (ExamineImage(image) != IMAGE_USABLE) {
        PlatformSetLastError(ZEM_ERROR_INVALID_HANDLE);
        return 0;
    }
    return 1;
}

const char *DescribeImageVerdict(ImageVerdict verdict)
{
    static const char *const texts[] = {
#define ZEM_VERDICT_TEXT(name, text) text,
        IMAGE_VERDICTS(ZEM_VERDICT_TEXT)
#undef ZEM_VERDICT_TEXT
    };
    if ((unsigned)verdict >= sizeof texts / sizeof texts[0]) {
        return "unknown verdict";
    }
    return texts[verdict];
}
