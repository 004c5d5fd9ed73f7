// dumped_file.h -- what zemtool dump makes of one file's bytes: its JSON, and
// the words for a file it refuses to dump or warns about. zemtool dump writes
// them; the page exports them. Free of streams and exceptions.
#ifndef ZEMTOOL_DUMPED_FILE_H
#define ZEMTOOL_DUMPED_FILE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data_file_builder.h"
#include "file_verdict.h"
#include "text_encoding.h"

namespace zemtool {

// A file without the magic is no data file: dumping it is refused, in these
// words, unless forced.
std::optional<std::string> DumpRefusal(const FileVerdict &verdict, bool force);

// Dumped all the same, a file the library refuses is named so.
std::optional<std::string> DumpWarning(const FileVerdict &verdict);

// The JSON of a file that holds at least a header, as build reads it, its last
// line ended; `name` goes first, as "file", when given.
std::string DumpJson(const zem::DataFileSpec &spec, NarrowEncoding narrow, const std::optional<std::string> &name);

// Why bytes shorter than the header give no JSON.
std::string TooShortToDump(std::size_t size);

}  // namespace zemtool

#endif
