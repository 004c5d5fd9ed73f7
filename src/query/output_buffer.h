/* output_buffer.h -- the buffer half of the two-call query protocol. */
#ifndef ZEM_OUTPUT_BUFFER_H
#define ZEM_OUTPUT_BUFFER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Stores `required` in *pcbNeeded when that is not null, on every call; then
 * fails with ERROR_INSUFFICIENT_BUFFER when cbBuf is below it, and with
 * ERROR_INVALID_PARAMETER when the buffer is null or its cbBuf bytes are not
 * writable. Nonzero when the buffer may be filled. */
int CheckOutputBuffer(uint8_t *buffer, uint32_t cbBuf, uint32_t required,
                      uint32_t *pcbNeeded);

#ifdef __cplusplus
}
#endif

#endif
