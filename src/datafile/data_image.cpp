// data_image.cpp -- allocation, tagging and release of data images.
#include "datafile/data_image.h"

#include "common/byte_order.h"
#include "platform/platform.h"

namespace zem {
namespace {

using image_prefix::kLoadedLengthOffset;
using image_prefix::kTagOffset;
using image_prefix::LiveTagFor;

uint8_t *PrefixOf(const uint8_t *image) { return const_cast<uint8_t *>(image) - kImagePrefixSize; }

void StorePrefixWord(uint8_t *image, std::size_t offset, uint32_t value)
{
    WriteLittleEndian32(PrefixOf(image) + offset, value);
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
    StorePrefixWord(image, kTagOffset, LiveTagFor(image, length));
    StorePrefixWord(image, kLoadedLengthOffset, length);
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
    StorePrefixWord(image_, kTagOffset, LiveTagFor(image_, length));
    StorePrefixWord(image_, kLoadedLengthOffset, length);
}

bool ReleaseImage(uint8_t *image)
{
    StorePrefixWord(image, kTagOffset, 0);
    return platform::HeapFree(PrefixOf(image));
}

}  // namespace zem
