// json_parse.cpp -- a parser's events built into a Json value. The library's
// own builder looks every key up in the ordered object, a list, which makes
// an object of n members cost n squared; here a hash index per open object
// finds a key given twice.
#include "json_parse.h"

#include <unordered_map>
#include <vector>

namespace zemtool {
namespace {

class OrderedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit OrderedBuilder(Json &root) : root_(root) {}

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
        if (added) members.emplace_back(std::move(name), nullptr);
        member_ = &members[found->second].second;
        return true;
    }

    template <typename Exception> bool parse_error(std::size_t, const std::string &, const Exception &error)
    {
        throw error;
    }

private:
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

    Json &root_;
    std::vector<Frame> open_;
    Json *member_ = nullptr;
    bool tooDeep_ = false;
};

// Where the first bracket one level too deep stands. The parser stopped
// there, so the text before it is valid JSON and only strings can hold a
// bracket that opens nothing.
JsonTooDeep TooDeepAt(const std::string &text)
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
            if (++depth > kMaxJsonDepth) break;
        } else if (c == '}' || c == ']') {
            depth--;
        }
    }
    return JsonTooDeep(line, column);
}

}  // namespace

Json ParseJson(const std::string &text)
{
    Json root;
    OrderedBuilder builder(root);
    bool parsed = Json::sax_parse(text, &builder);
    if (!parsed && builder.tooDeep()) throw TooDeepAt(text);
    return root;
}

}  // namespace zemtool
