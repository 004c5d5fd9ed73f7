// companion_name.h -- the path of a base file's companion.
//
// A base file's full path contains "ad.zem"; its companion's path is the same
// with the first "ad.zem" reading "ed.zem". A companion whose own path still
// holds the text is a base file in turn, so a path holding it n times names a
// chain of n companions, the k-th with the first k occurrences changed.
#ifndef ZEM_COMPANION_NAME_H
#define ZEM_COMPANION_NAME_H

#include <cstdint>

#include "platform/platform.h"

namespace zem {

// Whether a full path names a base file: it holds "ad.zem", case-sensitively.
bool IsBaseFilePath(const char *path);

// How many companions a full path chains: the occurrences of "ad.zem" in it.
uint32_t CompanionChainLength(const char *path);

// Builds the path of the companion `level` steps down the chain (1: the base
// file's own companion). False when the base path does not fit or holds fewer
// than `level` occurrences of "ad.zem".
bool MakeCompanionName(const char *basePath, platform::PathBuffer &companionPath, uint32_t level = 1);

}  // namespace zem

#endif
