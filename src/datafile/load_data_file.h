// load_data_file.h -- reading a data file into a new image and validating it.
#ifndef ZEM_LOAD_DATA_FILE_H
#define ZEM_LOAD_DATA_FILE_H

#include "data_image.h"
#include "status.h"

namespace zem {

// Opens the file at exactly `path`, reads all of it into a new image, and
// keeps the image only when it is usable. On success `image` owns it. Fails
// with the platform's code when the file cannot be opened or read, with
// ERROR_INVALID_HANDLE when it is not a valid data file, and uncoded for an
// empty file or when memory runs out.
Status LoadDataFile(const char *path, OwnedImage &image);

}  // namespace zem

#endif
