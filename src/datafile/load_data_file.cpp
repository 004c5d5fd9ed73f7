// load_data_file.cpp -- one read of a whole file into an image, then validation.
#include "datafile/load_data_file.h"

#include <cstring>
#include <utility>

#include "common/force_inline.h"
#include "datafile/format.h"
#include "datafile/validate_image.h"

namespace zem {

// No data file is longer than the largest one the format allows: only that
// many bytes are loaded, whatever the file's full size.
uint32_t LoadedSizeFor(uint64_t fileSize)
{
    return fileSize < format::kMaxDataFileSize ? static_cast<uint32_t>(fileSize) : format::kMaxDataFileSize;
}

namespace {

// Both forms of the load, compiled into each so that the open's own form keeps
// no trace it does not use.
ZEM_FORCE_INLINE Status Load(platform::FileHandle file, const platform::FileFacts &facts, OwnedImage &image,
                             LoadTrace *trace)
{
    if (facts.kind == platform::FileKind::Failed) {
        return Status::PlatformFailed();
    }
    // A pipe, a FIFO or a device is no data file, and reading one could wait
    // for ever.
    if (facts.kind == platform::FileKind::NotDisk) {
        return Status::Fail(ErrorCode::InvalidHandle);
    }
    if (facts.size == 0) {
        if (trace != nullptr) {
            trace->empty = true;
        }
        return Status::Uncoded();
    }
    uint32_t size = LoadedSizeFor(facts.size);
    OwnedImage loaded = OwnedImage::Allocate(size);
    if (!loaded) {
        return Status::Uncoded();
    }
    uint32_t bytesRead = 0;
    if (!platform::ReadFile(file, loaded.get(), size, &bytesRead)) {
        return Status::PlatformFailed();
    }
    // The image's loaded length is what the read really delivered, so a file
    // that shrank after its size was taken cannot pass validation with zeros
    // standing in for data; the bytes it did not deliver are cleared, as only
    // they were not written.
    std::memset(loaded.get() + bytesRead, 0, size - bytesRead);
    loaded.SetLoadedLength(bytesRead);
    ImageVerdict verdict = ExamineImage(loaded.get());
    if (verdict != ImageVerdict::Usable) {
        if (trace != nullptr) {
            trace->verdict = verdict;
            trace->refused = std::move(loaded);
        }
        return Status::Fail(ErrorCode::InvalidHandle);
    }
    image = std::move(loaded);
    return Status::Ok();
}

}  // namespace

Status LoadOpenFile(platform::FileHandle file, const platform::FileFacts &facts, OwnedImage &image)
{
    return Load(file, facts, image, nullptr);
}

Status LoadDataFile(const char *path, OwnedImage &image, LoadTrace *trace)
{
    platform::ScopedFile file(platform::OpenFileForReading(path));
    if (!file.isOpen()) {
        return Status::PlatformFailed();
    }
    return Load(file.get(), platform::QueryOpenFile(file.get()), image, trace);
}

}  // namespace zem
