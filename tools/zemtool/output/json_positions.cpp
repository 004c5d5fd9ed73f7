// json_positions.cpp -- one scan of a valid JSON text that follows the path it
// is asked for. Only members and elements whose path begins the one sought
// have their keys read, and no path of any other value is ever made, so a long
// key over many values costs no more than its own length.
#include "json_positions.h"

#include <cctype>
#include <vector>

#include "text_encoding.h"

namespace zemtool {
namespace {

// Not a prefix of the path sought.
constexpr std::size_t kElsewhere = std::string::npos;

class PathScanner {
public:
    PathScanner(const std::string &text, const std::string &path) : text_(text), path_(path) {}

    TextPosition Find()
    {
        SkipSpace();
        best_ = Here();
        // How much of the path sought the value about to begin stands for.
        std::size_t matched = 0;
        // Up to the end of the top-level value: what follows it is no part
        // of what the parser read.
        for (bool begun = false; at_ < text_.size() && !(begun && open_.empty());) {
            char c = Peek();
            Open *open = open_.empty() ? nullptr : &open_.back();
            if (std::isspace(static_cast<unsigned char>(c)) || c == ':') {
                Advance();
            } else if (c == ',' || c == '}' || c == ']') {
                if (open == nullptr) {
                    break;
                }
                if (c == ',') {
                    open->expectKey = open->object;
                } else {
                    open_.pop_back();
                }
                Advance();
            } else if (open != nullptr && open->object && open->expectKey) {
                TextPosition where = Here();
                open->expectKey = false;
                if (open->matched == kElsewhere) {
                    SkipString();
                    matched = kElsewhere;
                } else {
                    std::string key = Key();
                    matched = Match(open->matched, open->matched == 0 ? key : "." + key, where);
                }
            } else {
                if (open != nullptr && !open->object) {
                    std::size_t index = open->elements++;
                    matched = open->matched == kElsewhere
                                  ? kElsewhere
                                  : Match(open->matched, "[" + std::to_string(index) + "]", Here());
                }
                begun = true;
                if (c == '{' || c == '[') {
                    open_.push_back({c == '{', true, 0, matched});
                    Advance();
                } else if (c == '"') {
                    SkipString();
                } else {
                    SkipScalar();
                }
            }
        }
        return best_;
    }

private:
    struct Open {
        bool object;
        bool expectKey;        // an object's next string is a key
        std::size_t elements;  // an array's elements so far
        std::size_t matched;   // how much of the path sought its own path is, or kElsewhere
    };

    // The path of a member or element: its container's (`matched` bytes of the
    // path sought) and `step`. Returns how much of the path sought it is.
    std::size_t Match(std::size_t matched, const std::string &step, TextPosition where)
    {
        std::size_t end = matched + step.size();
        if (path_.compare(matched, step.size(), step) != 0) {
            return kElsewhere;
        }
        if (end < path_.size() && path_[end] != '.' && path_[end] != '[') {
            return kElsewhere;
        }
        if (end >= bestLength_) {
            best_ = where;
            bestLength_ = end;
        }
        return end;
    }

    TextPosition Here() const { return {line_, column_}; }

    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    void Advance()
    {
        if (at_ >= text_.size()) {
            return;
        }
        if (text_[at_++] == '\n') {
            line_++;
            column_ = 1;
        } else {
            column_++;
        }
    }

    void SkipSpace()
    {
        while (std::isspace(static_cast<unsigned char>(Peek()))) {
            Advance();
        }
    }

    void SkipString()
    {
        Advance();  // the opening quote
        while (at_ < text_.size() && Peek() != '"') {
            if (Peek() == '\\') {
                Advance();
            }
            Advance();
        }
        Advance();  // the closing quote
    }

    void SkipScalar()
    {
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(Peek())) && Peek() != ',' &&
               Peek() != '}' && Peek() != ']') {
            Advance();
        }
    }

    unsigned FourHexDigits()
    {
        unsigned value = 0;
        for (int i = 0; i < 4; i++) {
            char c = Peek();
            value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                           ? c - '0'
                                                           : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
            Advance();
        }
        return value;
    }

    // A key as the parser reads it, escapes decoded, so that it compares
    // equal to the name InputError was given.
    std::string Key()
    {
        std::string key;
        Advance();  // the opening quote
        while (at_ < text_.size() && Peek() != '"') {
            char c = Peek();
            Advance();
            if (c != '\\') {
                key.push_back(c);
                continue;
            }
            char escaped = Peek();
            Advance();
            switch (escaped) {
            case 'b': key.push_back('\b'); break;
            case 'f': key.push_back('\f'); break;
            case 'n': key.push_back('\n'); break;
            case 'r': key.push_back('\r'); break;
            case 't': key.push_back('\t'); break;
            case 'u': {
                std::u16string units(1, static_cast<char16_t>(FourHexDigits()));
                // A valid text pairs every high surrogate with a low one.
                if (units[0] >= 0xD800 && units[0] < 0xDC00 && Peek() == '\\') {
                    Advance();
                    Advance();  // u
                    units.push_back(static_cast<char16_t>(FourHexDigits()));
                }
                key += Utf16ToUtf8(units).value_or("");
                break;
            }
            default: key.push_back(escaped); break;  // " \ /
            }
        }
        Advance();  // the closing quote
        return key;
    }

    const std::string &text_;
    const std::string &path_;
    std::size_t at_ = 0, line_ = 1, column_ = 1;
    std::vector<Open> open_;
    TextPosition best_{1, 1};
    std::size_t bestLength_ = 0;
};

}  // namespace

TextPosition PositionOf(const std::string &text, const std::string &path) { return PathScanner(text, path).Find(); }

}  // namespace zemtool
