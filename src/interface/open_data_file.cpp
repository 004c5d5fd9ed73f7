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

bool NamesNothing(uint32_t code)
{
    return code == static_cast<uint32_t>(ErrorCode::FileNotFound) ||
           code == static_cast<uint32_t>(ErrorCode::PathNotFound);
}

// The file that a name designates, opened. A name that exists as a path is
// used unchanged; any other is a file installed in the "3" folder of the
// printer-driver directory. A path that does not fit the buffer is never cut:
// the open fails.
//
// The name is opened as it stands first, and only an open that fails because
// nothing of that name exists goes on to the driver folder, so the common
// case costs no separate existence test. Where the first open fails for
// another reason (a folder, a file shared away or forbidden, a name the
// system refuses), or opens something that is no disk file, the existence
// test decides as it always would: the code of the failed open stands for a
// name that exists, the driver folder is tried for one that does not.
Status OpenNamedFile(const char *name, platform::PathBuffer &fullPath, platform::ScopedFile &file,
                     platform::FileFacts &facts)
{
    if (BoundedCopy<char, platform::kMaxPath>(fullPath, name)) {
        file.Reset(platform::OpenFileForReading(name));
        if (file.isOpen()) {
            facts = platform::QueryOpenFile(file.get());
            if (facts.kind != platform::FileKind::NotDisk || platform::PathExists(name)) {
                return Status::Ok();
            }
            file.Reset(platform::FileHandle::kNone);
        } else {
            uint32_t code = platform::GetLastError();
            if (!NamesNothing(code) && platform::PathExists(name)) {
                platform::SetLastError(code);
                return Status::PlatformFailed();
            }
        }
    } else if (platform::PathExists(name)) {
        return Status::Uncoded();
    }
    if (!platform::GetDriverDirectory(fullPath)) {
        return Status::PlatformFailed();
    }
    if (!BoundedAppend<char, platform::kMaxPath>(fullPath, platform::DataSubfolder()) ||
        !BoundedAppend<char, platform::kMaxPath>(fullPath, name)) {
        return Status::Uncoded();
    }
    file.Reset(platform::OpenFileForReading(fullPath));
    if (!file.isOpen()) {
        return Status::PlatformFailed();
    }
    facts = platform::QueryOpenFile(file.get());
    return Status::Ok();
}

Status Open(HZEMDATA *phData, const char *pszName)
{
    if (phData == nullptr || pszName == nullptr || platform::IsBadWritePtr(phData, sizeof(HZEMDATA))) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    *phData = ZEM_INVALID_DATA_HANDLE;

    platform::PathBuffer fullPath;
    platform::ScopedFile file;
    platform::FileFacts facts{};
    Status opened = OpenNamedFile(pszName, fullPath, file, facts);
    if (!opened.ok()) {
        return opened;
    }
    OwnedImage image;
    Status loaded = LoadOpenFile(file.get(), facts, image);
    file.Reset(platform::FileHandle::kNone);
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
