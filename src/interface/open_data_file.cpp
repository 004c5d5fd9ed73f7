// open_data_file.cpp -- turning a file name into a data handle: resolve the
// name, load the file, lay its companion over it (the steps are in open_steps).
#include "open_steps.h"
#include "operations.h"
#include "platform.h"
#include "status.h"

namespace zem {
namespace {

Status Open(HZEMDATA *phData, const char *pszName)
{
    if (phData == nullptr || pszName == nullptr || platform::IsBadWritePtr(phData, sizeof(HZEMDATA))) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    *phData = ZEM_INVALID_DATA_HANDLE;

    platform::PathBuffer fullPath;
    OwnedImage image;
    Status opened = OpenImage(pszName, fullPath, image);
    if (!opened.ok()) {
        return opened;
    }
    *phData = reinterpret_cast<HZEMDATA>(image.Release());
    return Status::Ok();
}

}  // namespace

ZEM_BOOL ZEM_CALL OpenDataFileA(HZEMDATA *phData, const char *pszName) { return Open(phData, pszName).Report(); }

// The wide open only converts the name; a name that fails to convert leaves
// *phData untouched and the conversion's code in the last error.
ZEM_BOOL ZEM_CALL OpenDataFileW(HZEMDATA *phData, const ZEM_WCHAR *pwszName)
{
    platform::PathBuffer narrowName;
    if (platform::WideToNarrow(pwszName, narrowName) == 0) {
        return Status::PlatformFailed().Report();
    }
    return OpenDataFileA(phData, narrowName);
}

}  // namespace zem
