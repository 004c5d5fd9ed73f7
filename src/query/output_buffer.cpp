// output_buffer.cpp -- size and writability checks of a caller's output buffer.
#include "output_buffer.h"

#include "platform.h"

namespace zem {

bool IsWritableWord(const uint32_t *word) { return word == nullptr || !platform::IsBadWritePtr(word, sizeof *word); }

Status CheckOutputBuffer(uint8_t *buffer, uint32_t cbBuf, uint32_t required, uint32_t *pcbNeeded)
{
    if (pcbNeeded != nullptr) {
        *pcbNeeded = required;
    }
    // The size test comes first, so the usual size query (no buffer, cbBuf 0)
    // always reports an insufficient buffer.
    if (cbBuf < required) {
        return Status::Fail(ErrorCode::InsufficientBuffer);
    }
    if (buffer == nullptr || platform::IsBadWritePtr(buffer, cbBuf)) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    return Status::Ok();
}

}  // namespace zem
