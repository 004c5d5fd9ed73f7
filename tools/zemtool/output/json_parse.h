// json_parse.h -- JSON text into Json for build: members in their written
// order, in time and memory that grow with the text, to a bounded depth, and
// every failure in zemtool's own words with its line and column.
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

// A text that cannot be read as JSON: what() says why, in words of its own,
// with at most a short excerpt of the text.
class JsonTextError : public std::runtime_error {
public:
    JsonTextError(std::size_t line, std::size_t column, const std::string &why)
        : std::runtime_error(why), line(line), column(column)
    {
    }
    std::size_t line, column;  // from 1, in bytes, as the parser counts them
};

// The error at byte `offset` of the text, placed by line and column.
JsonTextError ErrorAt(const std::string &text, std::size_t offset, const std::string &why);

// The value the text holds; a member given twice keeps its first place and
// its last value. Throws JsonTextError for text that is no JSON, for a number
// beyond any a double holds and for nesting deeper than kMaxJsonDepth (at the
// bracket that opens the first level too many); the parser's own exceptions
// never leave it.
Json ParseJson(const std::string &text);

// At most about `limit` bytes of `text`, its end kept (where a parser stopped),
// "..." standing for what is left out; never a part of a UTF-8 sequence.
std::string Excerpt(const std::string &text, std::size_t limit = 40);

}  // namespace zemtool

#endif
