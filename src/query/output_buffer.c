/* output_buffer.c -- size and writability checks of a caller's output buffer. */
#include "output_buffer.h"

#include "platform.h"

int CheckOutputBuffer(uint8_t *buffer, uint32_t cbBuf, uint32_t required,
                      uint32_t *pcbNeeded)
{
    if (pcbNeeded != NULL) {
        *pcbNeeded = required;
    }
    /* The size test comes first, so the usual size query (no buffer, cbBuf 0)
     * always reports an insufficient buffer. */
    if (cbBuf < required) {
        PlatformSetLastError(ZEM_ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (buffer == NULL || PlatformIsBadWritePtr(buffer, cbBuf)) {
        PlatformSetLastError(ZEM_ERROR_INVALID_PARAMETER);
        return 0;
    }
    return 1;
}
