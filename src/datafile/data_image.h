// data_image.h -- the in-memory image of a data file, its owner, and its handle.
//
// An image is one heap block: an 8-byte prefix holding a tag that marks a live
// image (bound to the image's address and to its loaded length) and the number
// of bytes loaded, then the file's bytes. The data handle is the address of the
// first file byte, so the bytes at a handle are the file's bytes. Whoever fills an image writes every byte of it: the block is
// not cleared first, since a read or a merge overwrites it all.
#ifndef ZEM_DATA_IMAGE_H
#define ZEM_DATA_IMAGE_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zem {

inline constexpr std::size_t kImagePrefixSize = 8;

namespace image_prefix {

// "ZEMI" read as a little-endian word, mixed with the image's own address and
// its loaded length: marks a block as a live image at exactly that place, so
// that a copy of an image and its prefix elsewhere in memory is no image, and
// binds the length the queries trust to the tag, so that a length written over
// the prefix (a host's stray output into another handle's block) makes the
// block no image instead of letting the queries read past its loaded bytes.
// The length is multiplied by an odd constant, a one-to-one mix: any other
// length gives another tag.
inline constexpr uint32_t kLiveTag = 0x494D455A;
inline constexpr uint32_t kLengthMix = 0x9E3779B1;

inline constexpr std::size_t kTagOffset = 0;
inline constexpr std::size_t kLoadedLengthOffset = 4;

inline uint32_t LiveTagFor(const uint8_t *image, uint32_t loadedLength)
{
    uint64_t address = reinterpret_cast<uintptr_t>(image);
    return kLiveTag ^ static_cast<uint32_t>(address) ^ static_cast<uint32_t>(address >> 32) ^
           (loadedLength * kLengthMix);
}

// One word of the prefix, as one load: every query reads both words, so they
// are read inline. Handles come from callers, and a closed handle points into
// freed memory whose cleared tag is exactly what tells it apart; reading it is
// deliberate, so the address and thread sanitizers are told not to report it
// as a use after free.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("address", "thread")))
#endif
inline uint32_t
LoadWord(const uint8_t *image, std::size_t offset)
{
    // The copy is written here rather than through LoadLittleEndian, so that
    // an unoptimised build's out-of-line helper does not report the read.
    uint32_t word;
    std::memcpy(&word, image - kImagePrefixSize + offset, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
    }
    return word;
}

}  // namespace image_prefix

// The number of file bytes held by a live image.
inline uint32_t ImageLoadedLength(const uint8_t *image)
{
    return image_prefix::LoadWord(image, image_prefix::kLoadedLengthOffset);
}

// Whether the prefix before `image` carries the live tag for its place and the
// loaded length beside it, which it then stores in *loadedLength (read once,
// so that the length judged is the length used). The caller has made sure the
// prefix is readable.
inline bool ImageIsLive(const uint8_t *image, uint32_t *loadedLength)
{
    *loadedLength = ImageLoadedLength(image);
    return image_prefix::LoadWord(image, image_prefix::kTagOffset) == image_prefix::LiveTagFor(image, *loadedLength);
}

// The bytes of an image's heap block that nothing may write while it is a
// handle: the prefix (live tag, loaded length) and the loaded bytes. They are
// writable memory, so no probe refuses them; a count stored over entryCount, or
// a buffer filled over the tag, would break the handle for every later call.
struct ImageBlock {
    uintptr_t first;
    uintptr_t end;  // one past the last loaded byte
};

inline ImageBlock BlockOf(const uint8_t *image, uint32_t loadedLength)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(image);
    return {address - kImagePrefixSize, address + loadedLength};
}

// Clears the live tag, then returns the block to the heap; the heap's result.
bool ReleaseImage(uint8_t *image);

// Owns one image and releases it when it goes out of scope, unless it has been
// handed over with Release() or moved to another owner.
class OwnedImage {
public:
    OwnedImage() = default;
    // A new live image with room for `length` bytes, not cleared, its loaded
    // length set to `length`; empty when memory runs out.
    static OwnedImage Allocate(uint32_t length);

    // Makes room for `length` bytes, keeping the first ones, and sets the
    // loaded length to `length`; the image may move. False when memory runs
    // out, with the image left as it was.
    bool Resize(uint32_t length);

    OwnedImage(OwnedImage &&other) : image_(other.Release()) {}
    OwnedImage &operator=(OwnedImage &&other)
    {
        if (this != &other) {
            Reset();
            image_ = other.Release();
        }
        return *this;
    }
    OwnedImage(const OwnedImage &) = delete;
    OwnedImage &operator=(const OwnedImage &) = delete;
    ~OwnedImage() { Reset(); }

    uint8_t *get() const { return image_; }
    explicit operator bool() const { return image_ != nullptr; }

    // Records how many bytes really arrived, which may be fewer than allocated.
    void SetLoadedLength(uint32_t length);

    // Hands the image over (to a data handle) without releasing it.
    uint8_t *Release()
    {
        uint8_t *image = image_;
        image_ = nullptr;
        return image;
    }

private:
    explicit OwnedImage(uint8_t *image) : image_(image) {}
    void Reset()
    {
        if (image_ != nullptr) {
            ReleaseImage(image_);
            image_ = nullptr;
        }
    }

    uint8_t *image_ = nullptr;
};

}  // namespace zem

#endif
