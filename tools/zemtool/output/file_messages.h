// file_messages.h -- how every message of zemtool's about a file starts.
#ifndef ZEMTOOL_FILE_MESSAGES_H
#define ZEMTOOL_FILE_MESSAGES_H

#include <ostream>
#include <string>

#include "text_encoding.h"

namespace zemtool {

// The start of every message about a file: "zemtool: FILE: ", the name shown as
// NameForDisplay shows it, in text and JSON alike ("" for an empty name).
inline std::ostream &AboutFile(std::ostream &err, const std::string &path)
{
    return err << "zemtool: " << (path.empty() ? "\"\"" : NameForDisplay(path)) << ": ";
}

}  // namespace zemtool

#endif
