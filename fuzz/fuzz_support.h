// fuzz_support.h -- what the fuzz targets share: a private folder for the files
// they write, the library's table, and queries at every level with buffers of
// every size around the required one.
#ifndef ZEM_FUZZ_SUPPORT_H
#define ZEM_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "zem.h"

namespace fuzz {

// A folder of this process's own, created on first use; it also serves as the
// printer-driver directory, so bare names resolve inside it.
const std::string &Folder();

void WriteFile(const std::string &path, const uint8_t *data, std::size_t size);

// Ends the process with the check's words when `condition` is false: a finding
// for the fuzzer.
void Require(bool condition, const char *what);

const ZEM_FUNCTION_TABLE &NarrowTable();
const ZEM_FUNCTION_TABLE &WideTable();

// Runs every query at every level (and one level past them) on the handle with
// buffers of 0, required - 1, required and required + 16 bytes, and aborts when
// a query writes past the required size, reports a size that disagrees with
// the entry count, or succeeds on a buffer that is too small.
void QueryEverything(HZEMDATA handle);

}  // namespace fuzz

#endif
