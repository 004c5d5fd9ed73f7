// close_data_file.cpp -- releasing the image behind a data handle.
#include "common/status.h"
#include "datafile/data_image.h"
#include "datafile/validate_image.h"
#include "interface/operations.h"
#include "interface/report_status.h"

namespace zem {

// Only a value that carries a live image's tag goes to the heap: a second close
// of the same handle, or a pointer the open never issued, is refused instead of
// being handed to the heap as an unknown block. The image's contents are not
// validated: every live image can be closed. The heap's own failure is passed on.
ZEM_BOOL ZEM_CALL CloseDataFile(HZEMDATA hData)
{
    auto *image = reinterpret_cast<uint8_t *>(hData);
    if (hData == nullptr || hData == ZEM_INVALID_DATA_HANDLE || !IsLiveImageHandle(image)) {
        return Report(Status::Fail(ErrorCode::InvalidHandle));
    }
    return ReleaseImage(image) ? Report(Status::Ok()) : Report(Status::PlatformFailed());
}

}  // namespace zem
