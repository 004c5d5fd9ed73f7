// dumped_file.h -- what zemtool dump makes of one file's bytes: its JSON, and
// the words for a file it refuses to dump or warns about. zemtool dump writes
// them; the page exports them. Free of streams and exceptions.
#ifndef ZEMTOOL_DUMPED_FILE_H
#define ZEMTOOL_DUMPED_FILE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_verdict.h"
#include "text_encoding.h"

namespace zemtool {

// A file without the magic is no data file: dumping it is refused, in these
// words, unless forced.
std::optional<std::string> DumpRefusal(const FileVerdict &verdict, bool force);

// Dumped all the same, a file the library refuses is named so.
std::optional<std::string> DumpWarning(const FileVerdict &verdict);

// The JSON of the file's fields as dump writes it, its last line ended; nullopt
// with `why` set for bytes shorter than the header.
std::optional<std::string> DumpJson(const std::vector<uint8_t> &bytes, NarrowEncoding narrow, std::string &why);

}  // namespace zemtool

#endif
