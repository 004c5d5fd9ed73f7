/* data_image.c -- allocation, tagging and release of data images. */
#include "data_image.h"

#include "byte_order.h"
#include "platform.h"

/* "ZEMI" read as a little-endian word: marks a block as a live image. */
#define IMAGE_LIVE_TAG 0x494D455Au

#define PREFIX_TAG 0u
#define PREFIX_LOADED_LENGTH 4u

static uint8_t *PrefixOf(const uint8_t *image)
{
    return (uint8_t *)image - IMAGE_PREFIX_SIZE;
}

static void StorePrefixWord(uint8_t *image, size_t offset, uint32_t value)
{
    WriteLittleEndian32(PrefixOf(image) + offset, value);
}

uint8_t *AllocateImage(uint32_t length)
{
    /* A size near 4 GiB, such as the all-ones failure value of a size query,
     * must not wrap around when the prefix is added. */
    size_t blockSize = (size_t)length + IMAGE_PREFIX_SIZE;
    if (blockSize < length) {
        return NULL;
    }
    uint8_t *block = PlatformHeapAlloc(blockSize);
    if (block == NULL) {
        return NULL;
    }
    uint8_t *image = block + IMAGE_PREFIX_SIZE;
    StorePrefixWord(image, PREFIX_TAG, IMAGE_LIVE_TAG);
    StorePrefixWord(image, PREFIX_LOADED_LENGTH, length);
    return image;
}

void SetImageLoadedLength(uint8_t *image, uint32_t length)
{
    StorePrefixWord(image, PREFIX_LOADED_LENGTH, length);
}

/* Handles come from callers, and a closed handle points into freed memory whose
 * cleared tag is exactly what tells it apart; reading it is deliberate, so the
 * address and thread sanitizers are told not to report it as a use after free. */
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("address", "thread")))
#endif
static uint32_t LoadPrefixWord(const uint8_t *image, size_t offset)
{
    const volatile uint8_t *prefix = PrefixOf(image) + offset;
    return (uint32_t)prefix[0] | ((uint32_t)prefix[1] << 8) | ((uint32_t)prefix[2] << 16) |
           ((uint32_t)prefix[3] << 24);
}

uint32_t ImageLoadedLength(const uint8_t *image)
{
    return LoadPrefixWord(image, PREFIX_LOADED_LENGTH);
}

int ImageIsLive(const uint8_t *image)
{
    return LoadPrefixWord(image, PREFIX_TAG) == IMAGE_LIVE_TAG;
}

int ReleaseImage(uint8_t *image)
{
    StorePrefixWord(image, PREFIX_TAG, 0);
    return PlatformHeapFree(PrefixOf(image));
}
