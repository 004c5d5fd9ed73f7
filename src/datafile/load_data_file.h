// load_data_file.h -- reading a data file into a new image and validating it.
#ifndef ZEM_LOAD_DATA_FILE_H
#define ZEM_LOAD_DATA_FILE_H

#include "common/status.h"
#include "datafile/data_image.h"
#include "datafile/image_verdict.h"
#include "platform/platform.h"

namespace zem {

// How many of a file's bytes are loaded: all of them, but never more than the
// largest data file, since nothing after that many can ever be read.
uint32_t LoadedSizeFor(uint64_t fileSize);

// Reads the open file, whose facts the caller has asked the system for, into a
// new image, and keeps the image only when it is usable. On success `image`
// owns it. Fails with the platform's code when the facts or the read failed,
// with ERROR_INVALID_HANDLE when the file is no disk file or no valid data
// file, and uncoded for an empty file or when memory runs out.
Status LoadOpenFile(platform::FileHandle file, const platform::FileFacts &facts, OwnedImage &image);

// What a load decided, for whoever shows it; the open itself keeps none of it.
struct LoadTrace {
    bool empty = false;                           // the file holds no byte: nothing was validated
    ImageVerdict verdict = ImageVerdict::Usable;  // the validator's verdict on the bytes read
    OwnedImage refused;                           // the bytes read, when the validator refused them
};

// Opens the file at exactly `path` and loads it as LoadOpenFile does; the
// file is closed before it returns. `trace`, when given, receives what the
// load decided.
Status LoadDataFile(const char *path, OwnedImage &image, LoadTrace *trace = nullptr);

}  // namespace zem

#endif
