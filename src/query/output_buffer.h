// output_buffer.h -- the buffer half of the two-call query protocol.
#ifndef ZEM_OUTPUT_BUFFER_H
#define ZEM_OUTPUT_BUFFER_H

#include <cstdint>

#include "status.h"

namespace zem {

// Whether an output word the caller passed may be written: null is allowed
// where the word is optional.
bool IsWritableWord(const uint32_t *word);

// Stores `required` in *pcbNeeded when that is not null, on every call; then
// fails with ERROR_INSUFFICIENT_BUFFER when cbBuf is below it, and with
// ERROR_INVALID_PARAMETER when the buffer is null or its cbBuf bytes are not
// writable. The caller has found pcbNeeded writable (IsWritableWord).
Status CheckOutputBuffer(uint8_t *buffer, uint32_t cbBuf, uint32_t required, uint32_t *pcbNeeded);

}  // namespace zem

#endif
