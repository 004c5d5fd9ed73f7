// image_copy.h -- data images made in memory, for tests of the core itself.
#ifndef ZEM_SUPPORT_IMAGE_COPY_H
#define ZEM_SUPPORT_IMAGE_COPY_H

#include <cstring>
#include <stdexcept>
#include <vector>

#include "datafile/data_image.h"

namespace support {

// A live image of the library's own kind holding a copy of the bytes,
// released when its owner goes.
inline zem::OwnedImage ImageCopy(const std::vector<uint8_t> &bytes)
{
    zem::OwnedImage image = zem::OwnedImage::Allocate(static_cast<uint32_t>(bytes.size()));
    if (!image) {
        throw std::runtime_error("no memory for an image");
    }
    if (!bytes.empty()) {
        std::memcpy(image.get(), bytes.data(), bytes.size());
    }
    return image;
}

}  // namespace support

#endif
