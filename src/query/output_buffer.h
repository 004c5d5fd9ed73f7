// output_buffer.h -- the buffer half of the two-call query protocol. Every
// query runs it, so it is defined here, inline.
#ifndef ZEM_OUTPUT_BUFFER_H
#define ZEM_OUTPUT_BUFFER_H

#include <cstddef>
#include <cstdint>

#include "common/status.h"
#include "datafile/data_image.h"
#include "platform/platform.h"

namespace zem {

// Whether the byteCount bytes at address share a byte with the block: two
// comparisons. A range that wraps around the address space compares as
// outside, and the probe refuses it anyway.
inline bool Overlaps(const void *address, std::size_t byteCount, const ImageBlock &block)
{
    uintptr_t first = reinterpret_cast<uintptr_t>(address);
    return first < block.end && block.first < first + byteCount;
}

// Whether an output word the caller passed may be written: null is allowed
// where the word is optional. The probe is the query's own.
inline bool IsWritableWord(const uint32_t *word, const ImageBlock &block, platform::WriteProbe &probe)
{
    return word == nullptr || (!Overlaps(word, sizeof *word, block) && !probe.IsBad(word, sizeof *word));
}

// Tells the probe, before the output checks, of the ranges they will ask
// about: the words, and the buffer when the size test will let it through
// (as only then does its check ask). The system describes memory from the
// page asked about upward, so in the checks' order a stack buffer below
// pcbNeeded cost a question of its own; asked about first, its region
// answers for the words above it too. pcReturned is null where the query has
// none.
inline void AskOutputsLowestFirst(platform::WriteProbe &probe, const uint8_t *buffer, uint32_t cbBuf, uint32_t required,
                                  const uint32_t *pcbNeeded, const uint32_t *pcReturned)
{
    const platform::WriteProbe::Range ranges[] = {
        {cbBuf >= required ? buffer : nullptr, cbBuf},
        {pcbNeeded, sizeof *pcbNeeded},
        {pcReturned, sizeof *pcReturned},
    };
    probe.AskLowestFirst(ranges, sizeof ranges / sizeof ranges[0]);
}

// Stores `required` in *pcbNeeded when that is not null, on every call; then
// fails with ERROR_INSUFFICIENT_BUFFER when cbBuf is below it, and with
// ERROR_INVALID_PARAMETER when the buffer is null, overlaps the image's block
// or its cbBuf bytes are not writable. The caller has found pcbNeeded
// writable (IsWritableWord).
inline Status CheckOutputBuffer(uint8_t *buffer, uint32_t cbBuf, uint32_t required, uint32_t *pcbNeeded,
                                const ImageBlock &block, platform::WriteProbe &probe)
{
    if (pcbNeeded != nullptr) {
        *pcbNeeded = required;
    }
    // The size test comes first, so the usual size query (no buffer, cbBuf 0)
    // always reports an insufficient buffer.
    if (cbBuf < required) {
        return Status::Fail(ErrorCode::InsufficientBuffer);
    }
    if (buffer == nullptr || Overlaps(buffer, cbBuf, block) || probe.IsBad(buffer, cbBuf)) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    return Status::Ok();
}

}  // namespace zem

#endif
