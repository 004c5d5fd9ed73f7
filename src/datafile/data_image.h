/* data_image.h -- the in-memory image of a data file, and its handle.
 *
 * An image is one zero-filled heap block: an 8-byte prefix holding a tag that
 * marks a live image and the number of bytes loaded, then the file's bytes. The
 * data handle is the address of the first file byte, so the bytes at a handle
 * are the file's bytes. */
#ifndef ZEM_DATA_IMAGE_H
#define ZEM_DATA_IMAGE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IMAGE_PREFIX_SIZE 8u

/* A new live image with room for `length` bytes, all zero, its loaded length
 * set to `length`; null when memory runs out. */
uint8_t *AllocateImage(uint32_t length);

/* Records how many bytes really arrived, which may be fewer than allocated. */
void SetImageLoadedLength(uint8_t *image, uint32_t length);

/* The number of file bytes held by a live image. */
uint32_t ImageLoadedLength(const uint8_t *image);

/* Nonzero when the prefix before `image` carries the live tag. The caller has
 * made sure the prefix is readable. */
int ImageIsLive(const uint8_t *image);

/* Clears the live tag, then returns the block to the heap; the heap's result. */
int ReleaseImage(uint8_t *image);

#ifdef __cplusplus
}
#endif

#endif
