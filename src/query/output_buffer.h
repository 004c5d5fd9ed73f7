// output_buffer.h -- the buffer half of the two-call query protocol. Every
// query runs it, so it is defined here, inline.
#ifndef ZEM_OUTPUT_BUFFER_H
#define ZEM_OUTPUT_BUFFER_H

#include <cstdint>

#include "common/status.h"
#include "platform/platform.h"

namespace zem {

// Whether an output word the caller passed may be written: null is allowed
// where the word is optional. The probe is the query's own.
inline bool IsWritableWord(const uint32_t *word, platform::WriteProbe &probe)
{
    return word == nullptr || !probe.IsBad(word, sizeof *word);
}

// Stores `required` in *pcbNeeded when that is not null, on every call; then
// fails with ERROR_INSUFFICIENT_BUFFER when cbBuf is below it, and with
// ERROR_INVALID_PARAMETER when the buffer is null or its cbBuf bytes are not
// writable. The caller has found pcbNeeded writable (IsWritableWord).
inline Status CheckOutputBuffer(uint8_t *buffer, uint32_t cbBuf, uint32_t required, uint32_t *pcbNeeded,
                                platform::WriteProbe &probe)
{
    if (pcbNeeded != nullptr) {
        *pcbNeeded = required;
    }
    // The size test comes first, so the usual size query (no buffer, cbBuf 0)
    // always reports an insufficient buffer.
    if (cbBuf < required) {
        return Status::Fail(ErrorCode::InsufficientBuffer);
    }
    if (buffer == nullptr || probe.IsBad(buffer, cbBuf)) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    return Status::Ok();
}

}  // namespace zem

#endif
