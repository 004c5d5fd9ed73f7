// load_data_file.cpp -- one read of a whole file into an image, then validation.
#include "load_data_file.h"

#include <utility>

#include "format.h"
#include "platform.h"
#include "validate_image.h"

namespace zem {
namespace {

// The image's loaded length is what the read really delivered, so a file that
// shrank after its size was taken cannot pass validation with zeros standing in
// for data. The file is closed on every path, before the image is judged.
Status ReadWholeFile(const char *path, OwnedImage &image)
{
    platform::ScopedFile file(platform::OpenFileForReading(path));
    if (!file.isOpen()) {
        return Status::PlatformFailed();
    }
    // A pipe, a FIFO or a device is no data file, and reading one could wait
    // for ever.
    platform::FileFacts facts = platform::QueryOpenFile(file.get());
    if (facts.kind == platform::FileKind::Failed) {
        return Status::PlatformFailed();
    }
    if (facts.kind == platform::FileKind::NotDisk) {
        return Status::Fail(ErrorCode::InvalidHandle);
    }
    if (facts.size == 0) {
        return Status::Uncoded();
    }
    // No data file is longer than 92,566 bytes, and nothing after that many can
    // ever be read: only they are loaded, whatever the file's full size.
    uint32_t size = facts.size < format::kMaxDataFileSize ? static_cast<uint32_t>(facts.size)
                                                           : format::kMaxDataFileSize;
    OwnedImage loaded = OwnedImage::Allocate(size);
    if (!loaded) {
        return Status::Uncoded();
    }
    uint32_t bytesRead = 0;
    if (!platform::ReadFile(file.get(), loaded.get(), size, &bytesRead)) {
        return Status::PlatformFailed();
    }
    loaded.SetLoadedLength(bytesRead);
    image = std::move(loaded);
    return Status::Ok();
}

}  // namespace

Status LoadDataFile(const char *path, OwnedImage &image)
{
    OwnedImage loaded;
    Status read = ReadWholeFile(path, loaded);
    if (!read.ok()) {
        return read;
    }
    if (ExamineImage(loaded.get()) != ImageVerdict::Usable) {
        return Status::Fail(ErrorCode::InvalidHandle);
    }
    image = std::move(loaded);
    return Status::Ok();
}

}  // namespace zem
