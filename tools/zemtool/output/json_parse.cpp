// json_parse.cpp -- a parser's events built into a Json value. The library's
// own builder looks every key up in the ordered object, a list, which makes
// an object of n members cost n squared; here a hash index per open object
// finds a key given twice. The parser's errors are put in words here, placed
// by scanning the text once: the parser's own message holds the whole token
// it stopped in, which may be most of the text.
#include "json_parse.h"

#include <unordered_map>
#include <vector>

namespace zemtool {

JsonTextError ErrorAt(const std::string &text, std::size_t offset, const std::string &why)
{
    std::size_t line = 1, lineStart = 0;
    for (std::size_t at = 0; at < offset && at < text.size(); at++) {
        if (text[at] == '\n') {
            line++;
            lineStart = at + 1;
        }
    }
    return JsonTextError(line, offset - lineStart + 1, why);
}

namespace {

class OrderedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    OrderedBuilder(const std::string &text, Json &root) : text_(text), root_(root) {}

    bool tooDeep() const { return tooDeep_; }

    bool null() { return Add(nullptr) != nullptr; }
    bool boolean(bool value) { return Add(value) != nullptr; }
    bool number_integer(number_integer_t value) { return Add(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return Add(value) != nullptr; }
    bool number_float(number_float_t value, const string_t &) { return Add(value) != nullptr; }
    bool string(string_t &value) { return Add(std::move(value)) != nullptr; }
    bool binary(binary_t &value) { return Add(Json::binary(std::move(value))) != nullptr; }

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(string_t &name)
    {
        Frame &frame = open_.back();
        // The members' own list, appended to without the ordered object's
        // linear search for the key.
        Json::object_t::Container &members = *frame.value->get_ptr<Json::object_t *>();
        auto [found, added] = frame.index.try_emplace(name, members.size());
        if (added) {
            members.emplace_back(std::move(name), nullptr);
        }
        member_ = &members[found->second].second;
        return true;
    }

    // `read` counts the bytes the parser has read, the one it stopped at
    // included; `token` is what it read of the token it stopped in.
    template <typename Exception> bool parse_error(std::size_t read, const std::string &token, const Exception &error)
    {
        if (error.id == kNumberOverflow) {
            // Read to its end: the number begins `token` bytes back.
            throw ErrorAt(text_, read >= token.size() ? read - token.size() : 0,
                          "the number " + Excerpt(token) +
                              " is out of range; a data file's numbers are whole numbers from 0 to 4294967295");
        }
        throw ErrorAt(text_, read > 0 ? read - 1 : 0, "not valid JSON: " + Described(error.what(), token));
    }

private:
    static constexpr int kNumberOverflow = 406;  // the parser's out_of_range id for it

    // The parser's message without its own prefix ("[json.exception...] parse
    // error at line 1, column 2: "), the token it quotes cut to an excerpt.
    static std::string Described(const std::string &what, const std::string &token)
    {
        std::size_t cut = what.find(": ");
        std::string words = cut == std::string::npos ? what : what.substr(cut + 2);
        const std::string kQuoted = "; last read: '";
        std::size_t quoted = words.find(kQuoted);
        if (quoted != std::string::npos && words.compare(quoted + kQuoted.size(), token.size(), token) == 0) {
            words.replace(quoted + kQuoted.size(), token.size(), Excerpt(token));
        }
        return words;
    }

    struct Frame {
        Json *value;
        std::unordered_map<std::string, std::size_t> index;  // an object's keys, by place
    };

    template <typename Value> Json *Add(Value &&value)
    {
        if (open_.empty()) {
            root_ = Json(std::forward<Value>(value));
            return &root_;
        }
        Json &parent = *open_.back().value;
        if (parent.is_array()) {
            parent.push_back(Json(std::forward<Value>(value)));
            return &parent.back();
        }
        *member_ = Json(std::forward<Value>(value));
        return member_;
    }

    bool Open(Json empty)
    {
        if (open_.size() >= kMaxJsonDepth) {
            tooDeep_ = true;
            return false;
        }
        open_.push_back({Add(std::move(empty)), {}});
        return true;
    }

    bool Close()
    {
        open_.pop_back();
        return true;
    }

    const std::string &text_;
    Json &root_;
    std::vector<Frame> open_;
    Json *member_ = nullptr;
    bool tooDeep_ = false;
};

// Where the first bracket one level too deep stands. The parser stopped
// there, so the text before it is valid JSON and only strings can hold a
// bracket that opens nothing.
JsonTextError TooDeepAt(const std::string &text)
{
    std::size_t depth = 0, line = 1, column = 0;
    bool inString = false;
    for (std::size_t at = 0; at < text.size(); at++) {
        char c = text[at];
        column++;
        if (c == '\n') {
            line++;
            column = 0;
        } else if (inString) {
            if (c == '\\') {
                at++;
                column++;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxJsonDepth) {
                break;
            }
        } else if (c == '}' || c == ']') {
            depth--;
        }
    }
    return JsonTextError(
        line, column, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels; a data file's JSON needs five");
}

}  // namespace

Json ParseJson(const std::string &text)
{
    Json root;
    OrderedBuilder builder(text, root);
    // The parser takes a NUL byte between tokens for the end of the text and
    // would drop whatever follows; JSON allows one nowhere.
    if (std::size_t nul = text.find('\0'); nul != std::string::npos) {
        throw ErrorAt(text, nul, "not valid JSON: a NUL byte, which JSON allows nowhere");
    }
    bool parsed = Json::sax_parse(text, &builder);
    if (!parsed && builder.tooDeep()) {
        throw TooDeepAt(text);
    }
    return root;
}

std::string Excerpt(const std::string &text, std::size_t limit)
{
    if (text.size() <= limit) {
        return text;
    }
    std::size_t start = text.size() - (limit - 3);
    // Neither a part of the parser's "<U+000A>" for a control character...
    for (std::size_t at = start; at > 0 && at + 8 > start; at--) {
        if (text.compare(at - 1, 3, "<U+") == 0) {
            start = at - 1;
            break;
        }
    }
    // ...nor of a UTF-8 sequence.
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        start++;
    }
    return "..." + text.substr(start);
}

}  // namespace zemtool
