// companion_merge.h -- laying a companion file over a base file.
//
// A base file's full path contains "ad.zem"; its companion's path is the same
// with the first "ad.zem" reading "ed.zem". When the companion exists, is a
// valid data file and describes the same data set, the two are merged: the
// companion's header and all its entries, then every base entry that no
// companion entry overrides.
#ifndef ZEM_COMPANION_MERGE_H
#define ZEM_COMPANION_MERGE_H

#include <cstdint>

#include "data_image.h"
#include "platform.h"
#include "status.h"

namespace zem {

// Whether a full path names a base file: it holds "ad.zem", case-sensitively.
bool IsBaseFilePath(const char *path);

// Builds the companion path. False when the base path does not fit or holds
// no "ad.zem".
bool MakeCompanionName(const char *basePath, platform::PathBuffer &companionPath);

// MakeCompanionName, then whether something exists at exactly that path (no
// wildcard matching). The merge itself needs no such test: it opens the
// companion's exact path, and a missing companion fails that open.
bool FindCompanionFile(const char *basePath, platform::PathBuffer &companionPath);

// Loads the companion at companionPath as the merge does: validated like any
// data file, and merged first with its own companion when its path still holds
// "ad.zem".
Status LoadCompanion(const char *companionPath, OwnedImage &companion);

// Loads and merges the companion of the base image read from basePath; a
// companion whose own path still holds "ad.zem" is first merged with its own
// companion. Whether a merge took place: then `image` holds the merged image
// and the base image has been released; otherwise `image` is unchanged.
// Everything else the merge allocated is released before it returns.
bool MergeCompanion(const char *basePath, OwnedImage &image);

// The merged image of two validated images, or an empty one when they
// describe different data sets, the merge would exceed 256 entries, or memory
// runs out. The merged image is built in the companion's own block, which
// already holds the companion's header and entries and is grown for the base
// entries that survive: it is taken over from `companion`, and the base is
// left as it was. So a merge never holds more than two images at once.
OwnedImage MergeImages(OwnedImage &companion, const uint8_t *base);

}  // namespace zem

#endif
