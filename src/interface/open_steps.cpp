// open_steps.cpp -- resolving a name, loading its file, laying companions over it.
#include "open_steps.h"

#include <utility>

#include "bounded_copy.h"
#include "companion_merge.h"
#include "companion_name.h"
#include "load_data_file.h"

namespace zem {
namespace {

bool NamesNothing(uint32_t code)
{
    return code == static_cast<uint32_t>(ErrorCode::FileNotFound) ||
           code == static_cast<uint32_t>(ErrorCode::PathNotFound);
}

// Whether the existence test finds that nothing of this name exists. A name it
// cannot examine (a folder on its way that may not be searched, a loop of
// symbolic links) may well exist: only a test that answers "no such file" or
// "no such folder" lets a name go on to the driver folder.
bool ExistsNowhere(const char *name)
{
    return !platform::PathExists(name) && NamesNothing(platform::GetLastError());
}

}  // namespace

// The name is opened as it stands first, and only an open that fails because
// nothing of that name exists goes on to the driver folder, so the common
// case costs no separate existence test. Where the first open fails for
// another reason (a folder, a file shared away or forbidden, a name the
// system refuses or cannot examine), or opens something that is no disk file,
// the existence test decides as it always would: the code of the failed open
// stands for a name that exists or cannot be examined, the driver folder is
// tried for one that does not exist.
Status OpenNamedFile(const char *name, platform::PathBuffer &fullPath, platform::ScopedFile &file,
                     platform::FileFacts &facts, ResolutionTrace *trace)
{
    ResolutionTrace unused;
    ResolutionTrace &steps = trace != nullptr ? *trace : unused;
    steps = ResolutionTrace();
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
            if (!NamesNothing(code) && !ExistsNowhere(name)) {
                platform::SetLastError(code);
                return Status::PlatformFailed();
            }
        }
    } else if (platform::PathExists(name)) {
        steps.doesNotFit = true;
        return Status::Uncoded();
    }
    steps.dataFolder = true;
    if (!platform::GetDriverDirectory(fullPath)) {
        fullPath[0] = '\0';
        return Status::PlatformFailed();
    }
    if (!BoundedAppend<char, platform::kMaxPath>(fullPath, platform::DataSubfolder()) ||
        !BoundedAppend<char, platform::kMaxPath>(fullPath, name)) {
        steps.doesNotFit = true;
        return Status::Uncoded();
    }
    file.Reset(platform::OpenFileForReading(fullPath));
    if (!file.isOpen()) {
        return Status::PlatformFailed();
    }
    facts = platform::QueryOpenFile(file.get());
    return Status::Ok();
}

// The chain is walked from its far end back to the base file, one companion at
// a time, so that stack use stays the same however often the path holds
// "ad.zem": each file is merged with what lies beyond it before it is laid
// over the file before it, exactly as a companion is first merged with its own
// companion. A file that cannot be loaded breaks the chain there: the file
// before it keeps its own image.
Status LoadCompanionChain(const char *basePath, OwnedImage &companion, ImageVerdict *verdict)
{
    Status status = Status::Uncoded();
    OwnedImage beyond;  // the merged chain after the current level
    for (uint32_t level = CompanionChainLength(basePath); level > 0; level--) {
        platform::PathBuffer path;
        OwnedImage loaded;
        status = MakeCompanionName(basePath, path, level)
                     ? LoadDataFile(path, loaded, level == 1 ? verdict : nullptr)
                     : Status::Uncoded();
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

Status OpenImage(const char *name, platform::PathBuffer &fullPath, OwnedImage &image)
{
    platform::ScopedFile file;
    platform::FileFacts facts{};
    Status opened = OpenNamedFile(name, fullPath, file, facts);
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

}  // namespace zem
