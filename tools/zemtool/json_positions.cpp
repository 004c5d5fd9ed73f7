// json_positions.cpp -- a scan of a valid JSON text that notes where each value
// begins.
#include "json_positions.h"

#include <cctype>

namespace zemtool {
namespace {

// Walks the text once, from front to back. Value hands objects to Members and arrays to Elements,
// which call Value again for what they hold, so the recursion is as deep as the nesting. All of
// them move one shared cursor, and each leaves it just past what it read. The cursor is not reset,
// so a scanner serves for one Scan.
class PositionScanner {
public:
    explicit PositionScanner(const std::string &text) : text_(text) {}

    std::map<std::string, TextPosition> Scan()
    {
        SkipSpace();
        positions_[""] = Here();
        Value("");
        return positions_;
    }

private:
    TextPosition Here() const { return {line_, column_}; }

    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    // The cursor moves only here, which keeps line and column in step with it.
    void Advance()
    {
        if (at_ >= text_.size()) return;
        if (text_[at_++] == '\n') {
            line_++;
            column_ = 1;
        } else {
            column_++;
        }
    }

    void SkipSpace()
    {
        while (std::isspace(static_cast<unsigned char>(Peek()))) Advance();
    }

    // A string's characters; escapes stand for the character after the
    // backslash, enough to match the plain names of fields.
    std::string String()
    {
        std::string value;
        Advance();  // the opening quote
        while (at_ < text_.size() && Peek() != '"') {
            if (Peek() == '\\') Advance();
            value.push_back(Peek());
            Advance();
        }
        Advance();  // the closing quote
        return value;
    }

    void Value(const std::string &path)
    {
        SkipSpace();
        char c = Peek();
        if (c == '{') {
            Members(path);
        } else if (c == '[') {
            Elements(path);
        } else if (c == '"') {
            String();
        } else {
            // A number, true, false or null has no closing mark, so it runs to the next space,
            // comma or closing bracket, which is left for the caller.
            while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(Peek())) && Peek() != ',' &&
                   Peek() != '}' && Peek() != ']') {
                Advance();
            }
        }
    }

    void Members(const std::string &path)
    {
        Advance();  // {
        for (SkipSpace(); at_ < text_.size() && Peek() != '}'; SkipSpace()) {
            if (Peek() == ',') {
                Advance();
                continue;
            }
            // Taken before String moves on, so the position is that of the key's opening quote.
            TextPosition where = Here();
            std::string key = String();
            std::string member = path.empty() ? key : path + "." + key;
            // A key given twice keeps its later position.
            positions_[member] = where;
            SkipSpace();
            Advance();  // :
            Value(member);
        }
        Advance();  // }
    }

    void Elements(const std::string &path)
    {
        Advance();  // [
        std::size_t index = 0;
        for (SkipSpace(); at_ < text_.size() && Peek() != ']'; SkipSpace()) {
            if (Peek() == ',') {
                Advance();
                continue;
            }
            std::string element = path + "[" + std::to_string(index++) + "]";
            positions_[element] = Here();
            Value(element);
        }
        Advance();  // ]
    }

    const std::string &text_;
    std::size_t at_ = 0, line_ = 1, column_ = 1;
    std::map<std::string, TextPosition> positions_;
};

}  // namespace

std::map<std::string, TextPosition> JsonPositions(const std::string &text) { return PositionScanner(text).Scan(); }

TextPosition PositionOf(const std::map<std::string, TextPosition> &positions, std::string path)
{
    if (path == "(top level)") path.clear();
    // Cuts the last step off the path until something is found: "entries[2].keyName1" falls back
    // to "entries[2]", then "entries", then the top level.
    for (;;) {
        auto found = positions.find(path);
        if (found != positions.end()) return found->second;
        // Reached only when the map lacks even the top level, and it ends the loop.
        if (path.empty()) return {1, 1};
        std::size_t cut = path.find_last_of(".[");
        path = cut == std::string::npos ? "" : path.substr(0, cut);
    }
}

}  // namespace zemtool
