// open_data_file.cpp -- turning a file name into a data handle: resolve the
// name, load the file, lay its companion over it.
#include "bounded_copy.h"
#include "companion_merge.h"
#include "load_data_file.h"
#include "operations.h"
#include "platform.h"
#include "status.h"

namespace zem {
namespace {

// A name that exists as a path is used unchanged; any other is a file installed
// in the "3" folder of the printer-driver directory. A path that does not fit
// the buffer is never cut: the open fails.
Status ResolveFullPath(const char *name, platform::PathBuffer &fullPath)
{
    if (platform::PathExists(name)) {
        return BoundedCopy<char, platform::kMaxPath>(fullPath, name) ? Status::Ok() : Status::Uncoded();
    }
    if (!platform::GetDriverDirectory(fullPath)) {
        return Status::PlatformFailed();
    }
    bool fits = BoundedAppend<char, platform::kMaxPath>(fullPath, platform::DataSubfolder()) &&
                BoundedAppend<char, platform::kMaxPath>(fullPath, name);
    return fits ? Status::Ok() : Status::Uncoded();
}

Status Open(HZEMDATA *phData, const char *pszName)
{
    if (phData == nullptr || pszName == nullptr || platform::IsBadWritePtr(phData, sizeof *phData)) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    *phData = ZEM_INVALID_DATA_HANDLE;

    platform::PathBuffer fullPath;
    Status resolved = ResolveFullPath(pszName, fullPath);
    if (!resolved.ok()) {
        return resolved;
    }
    OwnedImage image;
    Status loaded = LoadDataFile(fullPath, image);
    if (!loaded.ok()) {
        return loaded;
    }
    // Whether or not the companion merges, the open succeeds: the image is then
    // the merged one or the base image unchanged.
    if (IsBaseFilePath(fullPath)) {
        MergeCompanion(fullPath, image);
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
