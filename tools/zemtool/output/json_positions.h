// json_positions.h -- where a member or element of a JSON text stands, so that
// an error about a field can name its line and column as a syntax error does.
#ifndef ZEMTOOL_JSON_POSITIONS_H
#define ZEMTOOL_JSON_POSITIONS_H

#include <cstddef>
#include <string>

namespace zemtool {

struct TextPosition {
    std::size_t line;    // from 1
    std::size_t column;  // from 1, in bytes, as the JSON parser counts
};

// For a text that parses as JSON: the position of the member (its key) or the
// array element that `path` names, by the path InputError names fields with
// ("entries[2].keyName1", "" for the top-level value), or of
// the nearest enclosing one that the text holds (a missing field is placed at
// the object that lacks it). Of a member given twice, the last. One pass over
// the text, without recursion, in memory that grows only with the longest key
// and the nesting.
TextPosition PositionOf(const std::string &text, const std::string &path);

}  // namespace zemtool

#endif
