// bench_files.h -- the files every benchmark reads, written once per run into a
// private folder: plain files of 1 and 256 entries, and 256 + 256 base and
// companion pairs sharing no keys, half of them, or all of them. The same
// files on every system, so the native and the Windows figures compare.
#ifndef ZEM_BENCH_FILES_H
#define ZEM_BENCH_FILES_H

#include <string>

#include "format_facts.h"

namespace bench {

std::string PlainFile(int entries);         // 1 or 256
std::string BaseFile(int sharedKeys);       // 0, 128 or 256: the base of a pair
std::string CompanionFile(int sharedKeys);  // its companion
// A pair of 128 + 128 entries sharing no keys: the one merge here whose result
// (256 entries) is neither of its two images, so a merged image is built.
std::string BuiltMergeBaseFile();
std::string BuiltMergeCompanionFile();

}  // namespace bench

#endif
