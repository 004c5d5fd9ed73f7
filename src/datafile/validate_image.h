// validate_image.h -- the one test of whether a block of memory is a usable image.
#ifndef ZEM_VALIDATE_IMAGE_H
#define ZEM_VALIDATE_IMAGE_H

#include <cstdint>

#include "image_verdict.h"

namespace zem {

// Runs the tests in order and names the first that fails, or Usable. Reads
// only bytes it has first found accessible and within the loaded image; never
// changes the image, never touches the last error.
ImageVerdict ExamineImage(const uint8_t *image);

// Whether the value points at accessible memory whose prefix carries the live
// tag: an image this library allocated and has not released. Says nothing
// about the image's contents.
bool IsLiveImageHandle(const uint8_t *image);

}  // namespace zem

#endif
