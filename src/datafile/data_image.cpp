// data_image.cpp -- allocation, tagging and release of data images.
#include "datafile/data_image.h"

#include "common/byte_order.h"
#include "platform/platform.h"

namespace zem {
namespace {

// "ZEMI" read as a little-endian word, mixed with the image's own address and
// its loaded length: marks a block as a live image at exactly that place, so
// that a copy of an image and its prefix elsewhere in memory is no image, and
// binds the length the queries trust to the tag, so that a length written over
// the prefix (a host's stray output into another handle's block) makes the
// block no image instead of letting the queries read past its loaded bytes.
// The length is multiplied by an odd constant, a one-to-one mix: any other
// length gives another tag.
constexpr uint32_t kImageLiveTag = 0x494D455A;
constexpr uint32_t kLengthMix = 0x9E3779B1;

uint32_t LiveTagFor(const uint8_t *image, uint32_t loadedLength)
{
    uint64_t address = reinterpret_cast<uintptr_t>(image);
    return kImageLiveTag ^ static_cast<uint32_t>(address) ^ static_cast<uint32_t>(address >> 32) ^
           (loadedLength * kLengthMix);
}

constexpr std::size_t kPrefixTag = 0;
constexpr std::size_t kPrefixLoadedLength = 4;

uint8_t *PrefixOf(const uint8_t *image) { return const_cast<uint8_t *>(image) - kImagePrefixSize; }

void StorePrefixWord(uint8_t *image, std::size_t offset, uint32_t value)
{
    WriteLittleEndian32(PrefixOf(image) + offset, value);
}

// Handles come from callers, and a closed handle points into freed memory whose
// cleared tag is exactly what tells it apart; reading it is deliberate, so the
// address and thread sanitizers are told not to report it as a use after free.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("address", "thread")))
#endif
uint32_t
LoadPrefixWord(const uint8_t *image, std::size_t offset)
{
    const volatile uint8_t *prefix = PrefixOf(image) + offset;
    return static_cast<uint32_t>(prefix[0]) | (static_cast<uint32_t>(prefix[1]) << 8) |
           (static_cast<uint32_t>(prefix[2]) << 16) | (static_cast<uint32_t>(prefix[3]) << 24);
}

// The block size for an image of `length` bytes, or 0 when it would wrap
// around a 32-bit size.
std::size_t BlockSizeFor(uint32_t length)
{
    std::size_t blockSize = static_cast<std::size_t>(length) + kImagePrefixSize;
    return blockSize < length ? 0 : blockSize;
}

// Marks the block as a live image at its place and records its length.
uint8_t *StampImage(void *block, uint32_t length)
{
    uint8_t *image = static_cast<uint8_t *>(block) + kImagePrefixSize;
    StorePrefixWord(image, kPrefixTag, LiveTagFor(image, length));
    StorePrefixWord(image, kPrefixLoadedLength, length);
    return image;
}

}  // namespace

OwnedImage OwnedImage::Allocate(uint32_t length)
{
    std::size_t blockSize = BlockSizeFor(length);
    void *block = blockSize == 0 ? nullptr : platform::HeapAlloc(blockSize);
    return block == nullptr ? OwnedImage() : OwnedImage(StampImage(block, length));
}

bool OwnedImage::Resize(uint32_t length)
{
    std::size_t blockSize = BlockSizeFor(length);
    void *block = blockSize == 0 ? nullptr : platform::HeapReAlloc(PrefixOf(image_), blockSize);
    if (block == nullptr) {
        return false;
    }
    // The tag is bound to the address, so a moved image is stamped anew.
    image_ = StampImage(block, length);
    return true;
}

void OwnedImage::SetLoadedLength(uint32_t length)
{
    StorePrefixWord(image_, kPrefixTag, LiveTagFor(image_, length));
    StorePrefixWord(image_, kPrefixLoadedLength, length);
}

uint32_t ImageLoadedLength(const uint8_t *image) { return LoadPrefixWord(image, kPrefixLoadedLength); }

bool ImageIsLive(const uint8_t *image, uint32_t *loadedLength)
{
    *loadedLength = LoadPrefixWord(image, kPrefixLoadedLength);
    return LoadPrefixWord(image, kPrefixTag) == LiveTagFor(image, *loadedLength);
}

bool ReleaseImage(uint8_t *image)
{
    StorePrefixWord(image, kPrefixTag, 0);
    return platform::HeapFree(PrefixOf(image));
}

}  // namespace zem
