// image_fixture.h -- data images made in memory for the core's unit tests.
#ifndef ZEM_IMAGE_FIXTURE_H
#define ZEM_IMAGE_FIXTURE_H

#include <cstring>
#include <memory>
#include <vector>

#include "data_image.h"

// A live image holding a copy of the bytes, released at the end of its scope.
struct ImageDeleter {
    void operator()(uint8_t *image) const { ReleaseImage(image); }
};
using Image = std::unique_ptr<uint8_t, ImageDeleter>;

inline Image MakeImage(const std::vector<uint8_t> &bytes)
{
    uint8_t *image = AllocateImage(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty()) {
        std::memcpy(image, bytes.data(), bytes.size());
    }
    return Image(image);
}

#endif
