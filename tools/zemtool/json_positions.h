// json_positions.h -- where each member and element of a JSON text stands, so
// that an error about a field can name its line and column as a syntax error
// does.
#ifndef ZEMTOOL_JSON_POSITIONS_H
#define ZEMTOOL_JSON_POSITIONS_H

#include <cstddef>
#include <map>
#include <string>

namespace zemtool {

struct TextPosition {
    std::size_t line;    // from 1
    std::size_t column;  // from 1, in bytes, as the JSON parser counts
};

// For a text that parses as JSON: the position of every member (its key) and
// every array element, by the path InputError names fields with
// ("entries[2].keyName1"); the top-level value is "".
std::map<std::string, TextPosition> JsonPositions(const std::string &text);

// The position of `path`, or of the nearest enclosing member or element that
// the text holds (a missing field is placed at the object that lacks it).
TextPosition PositionOf(const std::map<std::string, TextPosition> &positions, std::string path);

}  // namespace zemtool

#endif
