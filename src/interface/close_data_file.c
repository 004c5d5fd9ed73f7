/* close_data_file.c -- releasing the image behind a data handle. */
#include "data_image.h"
#include "operations.h"
#include "platform.h"
#include "validate_image.h"

/* Only a value that carries a live image's tag goes to the heap: a second close
 * of the same handle, or a pointer the open never issued, is refused instead of
 * being handed to the heap as an unknown block. The image's contents are not
 * validated: every live image can be closed. */
ZEM_BOOL ZEM_CALL CloseDataFile(HZEMDATA hData)
{
    if (hData == NULL || hData == ZEM_INVALID_DATA_HANDLE ||
        !IsLiveImageHandle((const uint8_t *)hData)) {
        PlatformSetLastError(ZEM_ERROR_INVALID_HANDLE);
        return 0;
    }
    return ReleaseImage((uint8_t *)hData);
}
