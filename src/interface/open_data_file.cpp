// open_data_file.cpp -- turning a file name into a data handle: resolve the
// name, load the file, lay its companion chain over it. The steps are
// declared in open_steps.h, where the inspection interface finds them too.
#include "interface/open_steps.h"

#include <cstring>
#include <utility>

#include "common/bounded_copy.h"
#include "common/force_inline.h"
#include "datafile/companion_merge.h"
#include "datafile/companion_name.h"
#include "datafile/load_data_file.h"
#include "interface/operations.h"
#include "interface/report_status.h"

namespace zem {
namespace {

// Whether the existence test finds that nothing of this name exists. A name it
// cannot examine (a folder on its way that may not be searched, a loop of
// symbolic links) may well exist: only a test that answers "no such file" or
// "no such folder" lets a name go on to the driver folder.
bool ExistsNowhere(const char *name) { return !platform::PathExists(name) && NamesNothing(platform::GetLastError()); }

// Records a decision for whoever asked to see them; the open itself does not.
void Note(ResolutionTrace *trace, bool ResolutionTrace::*decision)
{
    if (trace != nullptr) {
        trace->*decision = true;
    }
}

// The name is opened as it stands first, and only an open that fails because
// nothing of that name exists goes on to the driver folder, so the common
// case costs no separate existence test. Where the first open fails for
// another reason (a folder, a file shared away or forbidden, a name the
// system refuses or cannot examine), or opens something that is no disk file,
// the existence test decides as it always would: the code of the failed open
// stands for a name that exists or cannot be examined, the driver folder is
// tried for one that does not exist.
ZEM_FORCE_INLINE Status ResolveAndOpen(const char *name, platform::PathBuffer &fullPath, platform::ScopedFile &file,
                                       platform::FileFacts &facts, ResolutionTrace *trace)
{
    if (BoundedCopy<char, platform::kMaxPath>(fullPath, name)) {
        file.Reset(platform::OpenFileForReading(name));
        if (file.isOpen()) {
            facts = platform::QueryOpenFile(file.get());
            if (facts.kind != platform::FileKind::NotDisk || platform::PathExists(name)) {
                return Status::Ok();
            }
            uint32_t code = platform::GetLastError();
            file.Reset(platform::FileHandle::kNone);
            if (!NamesNothing(code)) {
                platform::SetLastError(code);
                return Status::PlatformFailed();
            }
        } else {
            uint32_t code = platform::GetLastError();
            if (!NamesNothing(code) && !ExistsNowhere(name)) {
                platform::SetLastError(code);
                return Status::PlatformFailed();
            }
        }
    } else if (platform::PathExists(name)) {
        Note(trace, &ResolutionTrace::doesNotFit);
        return Status::Uncoded();
    }
    Note(trace, &ResolutionTrace::dataFolder);
    switch (MakeDataFolderPath(name, fullPath)) {
    case DataFolderPath::Made: break;
    case DataFolderPath::NoDriverDirectory: return Status::PlatformFailed();
    case DataFolderPath::DoesNotFit: Note(trace, &ResolutionTrace::doesNotFit); return Status::Uncoded();
    }
    file.Reset(platform::OpenFileForReading(fullPath));
    if (!file.isOpen()) {
        return Status::PlatformFailed();
    }
    facts = platform::QueryOpenFile(file.get());
    return Status::Ok();
}

// The open's own steps are compiled into it whole; the forms the inspection
// calls are the same code.
ZEM_FORCE_INLINE Status OpenImageSteps(const char *name, platform::PathBuffer &fullPath, OwnedImage &image)
{
    platform::ScopedFile file;
    platform::FileFacts facts{};
    Status opened = ResolveAndOpen(name, fullPath, file, facts, nullptr);
    if (!opened.ok()) {
        return opened;
    }
    Status loaded = LoadOpenFile(file.get(), facts, image);
    file.Reset(platform::FileHandle::kNone);
    if (!loaded.ok()) {
        return loaded;
    }
    // Whether or not the companion merges, the open succeeds: the image is then
    // the merged one or the base image unchanged.
    if (IsBaseFilePath(fullPath)) {
        MergeCompanionChain(fullPath, image);
    }
    return Status::Ok();
}

Status Open(HZEMDATA *phData, const char *pszName)
{
    if (phData == nullptr || pszName == nullptr || platform::IsBadWritePtr(phData, sizeof(HZEMDATA))) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    *phData = ZEM_INVALID_DATA_HANDLE;

    platform::PathBuffer fullPath;
    OwnedImage image;
    Status opened = OpenImageSteps(pszName, fullPath, image);
    if (!opened.ok()) {
        return opened;
    }
    *phData = reinterpret_cast<HZEMDATA>(image.Release());
    return Status::Ok();
}

}  // namespace

DataFolderPath MakeDataFolderPath(const char *name, platform::PathBuffer &path)
{
    if (!platform::GetDriverDirectory(path)) {
        path[0] = '\0';
        return DataFolderPath::NoDriverDirectory;
    }
    if (!BoundedAppend<char, platform::kMaxPath>(path, platform::DataSubfolder()) ||
        !BoundedAppend<char, platform::kMaxPath>(path, name)) {
        return DataFolderPath::DoesNotFit;
    }
    return DataFolderPath::Made;
}

Status OpenNamedFile(const char *name, platform::PathBuffer &fullPath, platform::ScopedFile &file,
                     platform::FileFacts &facts, ResolutionTrace *trace)
{
    return ResolveAndOpen(name, fullPath, file, facts, trace);
}

Status OpenImage(const char *name, platform::PathBuffer &fullPath, OwnedImage &image)
{
    return OpenImageSteps(name, fullPath, image);
}

// The chain is walked from its far end back to the base file, one companion at
// a time, so that stack use stays the same however often the path holds
// "ad.zem": each file is merged with what lies beyond it before it is laid
// over the file before it, exactly as a companion is first merged with its own
// companion. A file that cannot be loaded breaks the chain there: the file
// before it keeps its own image.
Status LoadCompanionChain(const char *basePath, OwnedImage &companion, CompanionTrace *first)
{
    Status status = Status::Uncoded();
    OwnedImage beyond;  // the merged chain after the current level
    for (uint32_t level = CompanionChainLength(basePath); level > 0; level--) {
        platform::PathBuffer path;
        OwnedImage loaded;
        CompanionTrace *shown = level == 1 ? first : nullptr;
        bool named = MakeCompanionName(basePath, path, level);
        if (named && shown != nullptr) {
            std::memcpy(shown->path, path, sizeof path);
        }
        status = named ? LoadDataFile(path, loaded, shown != nullptr ? &shown->load : nullptr) : Status::Uncoded();
        if (!status.ok()) {
            beyond = OwnedImage();
            continue;
        }
        OwnedImage merged = beyond ? MergeImages(beyond, loaded.get()) : OwnedImage();
        beyond = merged ? std::move(merged) : std::move(loaded);
    }
    if (status.ok()) {
        companion = std::move(beyond);
    }
    return status;
}

void MergeCompanionChain(const char *basePath, OwnedImage &image)
{
    OwnedImage companion;
    if (!LoadCompanionChain(basePath, companion).ok()) {
        return;
    }
    OwnedImage merged = MergeImages(companion, image.get());
    if (merged) {
        // The merged image replaces the base image, which is released; the
        // companion's block became the merged image.
        image = std::move(merged);
    }
}

ZEM_BOOL ZEM_CALL OpenDataFileA(HZEMDATA *phData, const char *pszName) { return Report(Open(phData, pszName)); }

// The wide open only converts the name; a name that fails to convert leaves
// *phData untouched and the conversion's code in the last error.
ZEM_BOOL ZEM_CALL OpenDataFileW(HZEMDATA *phData, const ZEM_WCHAR *pwszName)
{
    platform::PathBuffer narrowName;
    if (platform::WideToNarrow(pwszName, narrowName) == 0) {
        return Report(Status::PlatformFailed());
    }
    return OpenDataFileA(phData, narrowName);
}

}  // namespace zem
