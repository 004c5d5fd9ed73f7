// checked_file.h -- check's judgement of one file, in the words of zemtool
// check: the lines for people and the JSON record for scripts, with the
// verdict, every reason, the companion's fate and the strings hosts see cut.
// zemtool check prints it; the page shows it. Free of streams and exceptions.
#ifndef ZEMTOOL_CHECKED_FILE_H
#define ZEMTOOL_CHECKED_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "json_output.h"

namespace zemtool {

struct CheckedFile {
    Json record;           // one object: file, verdict, reasons, companion, ...
    std::string text;      // the lines check prints without --json
    bool refused = false;  // refused, or a companion that exists but never merges
};

// The bytes of the file at `path` as the library reads them (`longer`: the
// file goes on past them). A file read from standard input has no companion;
// `verbose` adds the missing companion and the replaced entries to the text.
CheckedFile CheckFileBytes(const std::string &path, const std::vector<uint8_t> &bytes, bool longer,
                           bool fromStandardInput, bool verbose);

// The record of a file that cannot be read, and why.
Json UnreadableRecord(const std::string &path, const std::string &why);

}  // namespace zemtool

#endif
