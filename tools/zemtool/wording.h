// wording.h -- the few turns of phrase every command shares: how a message
// about a file starts, and a count with its noun.
#ifndef ZEMTOOL_WORDING_H
#define ZEMTOOL_WORDING_H

#include <cstdint>
#include <ostream>
#include <string>

#include "text_encoding.h"

namespace zemtool {

// The start of every message about a file: "zemtool: FILE: ", the name shown as
// NameForDisplay shows it, in text and JSON alike.
inline std::ostream &AboutFile(std::ostream &err, const std::string &path)
{
    return err << "zemtool: " << NameForDisplay(path) << ": ";
}

// "1 entry", "3 entries".
inline std::string Counted(uint64_t count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace zemtool

#endif
