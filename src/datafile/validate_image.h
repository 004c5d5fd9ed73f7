/* validate_image.h -- the one test of whether a block of memory is a usable image. */
#ifndef ZEM_VALIDATE_IMAGE_H
#define ZEM_VALIDATE_IMAGE_H

#include <stdint.h>

#include "image_verdict.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the tests in order and names the first that fails, or IMAGE_USABLE.
 * Reads only bytes it has first found accessible and within the loaded image;
 * never changes the image, never touches the last error. */
ImageVerdict ExamineImage(const uint8_t *image);

/* Nonzero when the image is usable; otherwise sets the last error to
 * ERROR_INVALID_HANDLE and returns zero. */
int ValidateImage(const uint8_t *image);

/* Nonzero when the value points at accessible memory whose prefix carries the
 * live tag: an image this library allocated and has not released. Says nothing
 * about the image's contents. */
int IsLiveImageHandle(const uint8_t *image);

/* The text of a verdict, for people. */
const char *DescribeImageVerdict(ImageVerdict verdict);

#ifdef __cplusplus
}
#endif

#endif
