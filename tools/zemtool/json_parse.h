// json_parse.h -- JSON text into Json for build: members in their written
// order, in time that grows with the text, to a bounded depth.
#ifndef ZEMTOOL_JSON_PARSE_H
#define ZEMTOOL_JSON_PARSE_H

#include <cstddef>
#include <stdexcept>
#include <string>

#include "json_format.h"

namespace zemtool {

// Deeper than any data file's JSON goes (five levels), and shallow enough for
// every recursive walk of the value.
inline constexpr std::size_t kMaxJsonDepth = 64;

// An object or array nested deeper than kMaxJsonDepth, at the bracket that
// opens the first level too many.
class JsonTooDeep : public std::runtime_error {
public:
    JsonTooDeep(std::size_t line, std::size_t column)
        : std::runtime_error("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"), line(line),
          column(column) {}
    std::size_t line, column;  // from 1, as the parser counts them
};

// The value the text holds; a member given twice keeps its first place and
// its last value. Throws Json::parse_error (or the parser's other exceptions)
// for text that is no JSON, JsonTooDeep for nesting too deep.
Json ParseJson(const std::string &text);

}  // namespace zemtool

#endif
