// json_format.cpp -- reading the JSON form of data files (json_output.cpp writes it).
#include "json_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <set>
#include <span>
#include <string_view>

#include "text_encoding.h"
#include "wording.h"

namespace zemtool {
namespace {

// The names of a record's fields, for "did you mean".
std::vector<std::string> FieldNames(const zem::FieldRecord &record)
{
    std::vector<std::string> names;
    for (const zem::format::Field &field : record.fields()) {
        names.emplace_back(field.name);
    }
    return names;
}

// Whether a is b with one insertion, deletion, change or swap of neighbours.
bool OneEditApart(const std::string &a, const std::string &b)
{
    if (a == b) {
        return false;
    }
    // Equal lengths make `shorter` a and `longer` b, so both names stay valid for the change and
    // swap tests below.
    const std::string &shorter = a.size() <= b.size() ? a : b;
    const std::string &longer = a.size() <= b.size() ? b : a;
    if (longer.size() - shorter.size() > 1) {
        return false;
    }
    // `head` ends as the length of the common prefix. It can reach shorter.size() only when the
    // lengths differ, because equal strings have already returned.
    std::size_t head = 0;
    while (head < shorter.size() && shorter[head] == longer[head]) {
        head++;
    }
    if (shorter.size() != longer.size()) {
        // Skips the one extra character of the longer string and requires the rest to match.
        // "magc" against "magic" gives head 3, then compares "c" with "c". If the shorter is a
        // prefix of the longer, both rests are empty and the strings match.
        return shorter.compare(head, std::string::npos, longer, head + 1) == 0;
    }
    if (a.compare(head + 1, std::string::npos, b, head + 1) == 0) {
        return true;  // one change
    }
    // The first test keeps head + 1 a real index and head + 2 within the length that compare
    // accepts. "tiem" against "time" has head 2, finds "em" crossed with "me" and nothing after
    // it, so it is a swap.
    return head + 1 < a.size() && a[head] == b[head + 1] && a[head + 1] == b[head] &&
           a.compare(head + 2, std::string::npos, b, head + 2) == 0;  // a swap
}

// Reads the members of one JSON object, naming each by its path in errors, and
// refuses members it was never asked for (a misspelt name would otherwise be
// dropped without a word).
class ObjectReader {
public:
    // Keeps a reference to the object, not a copy, so the Json must outlive the reader. A value
    // that is no object is refused here, which lets every other method take the object for
    // granted.
    ObjectReader(const Json &object, std::string path, std::optional<NarrowEncoding> narrow = std::nullopt,
                 std::vector<std::string> *warnings = nullptr)
        : object_(object), path_(std::move(path)), narrow_(narrow), warnings_(warnings)
    {
        if (!object_.is_object()) {
            throw InputError(Where(""), "must be an object");
        }
    }

    // Words that tell a person which record a missing field belongs to.
    void DescribeAs(std::string label) { label_ = std::move(label); }

    // Path "entries[2]" and name "keyName1" give "entries[2].keyName1"; at the top level, where
    // the path is empty, the name stands alone.
    std::string Where(const std::string &name) const
    {
        if (name.empty()) {
            return path_;
        }
        return path_.empty() ? name : path_ + "." + name;
    }

    // Only looks. A member tested here but never fetched through Member() still counts as unread,
    // and Finish() refuses it.
    bool Has(const std::string &name) const { return object_.contains(name); }

    const Json &Member(const std::string &name)
    {
        // Marks the name as read, which is what Finish() goes by. Every read of a member must
        // therefore pass through here.
        seen_.insert(name);
        auto found = object_.find(name);
        if (found == object_.end()) {
            // label_ is appended directly, so a label has to bring its own leading space.
            throw InputError(Where(name), "missing" + label_);
        }
        return *found;
    }

    template <typename Number> Number Unsigned(const std::string &name)
    {
        const Json &value = Member(name);
        return NumberValue<Number>(value, Where(name));
    }

    // Static and given its path by the caller, so that it also serves array elements, which have
    // no member name of their own.
    template <typename Number> static Number NumberValue(const Json &value, const std::string &where)
    {
        constexpr uint64_t kMax = std::numeric_limits<Number>::max();
        std::string range = "0 to " + std::to_string(kMax);
        // Turns away fractions, and also 3.0, which the parser stores as a floating-point number,
        // as well as strings and null.
        if (!value.is_number_integer()) {
            throw InputError(where, "must be a whole number from " + range);
        }
        // The sign is tested before the cast because a negative number cast to uint64_t turns into
        // a huge positive one: -1 becomes 18446744073709551615. For uint8_t, 255 passes and 256 is
        // refused.
        bool inRange = value.is_number_unsigned()
                           ? value.get<uint64_t>() <= kMax
                           : value.get<int64_t>() >= 0 && static_cast<uint64_t>(value.get<int64_t>()) <= kMax;
        if (!inRange) {
            throw InputError(where, value.dump() + " is out of range " + range);
        }
        return static_cast<Number>(value.get<uint64_t>());
    }

    // The array must have exactly `count` elements; a short one is not padded. An element out of
    // range is reported by its own place, such as "entries[0].keyName1.units[3]".
    std::vector<uint16_t> Numbers(const std::string &name, std::size_t count)
    {
        const Json &value = Member(name);
        if (!value.is_array() || value.size() != count) {
            throw InputError(Where(name), "must be an array of " + std::to_string(count) + " numbers");
        }
        std::vector<uint16_t> out;
        for (std::size_t i = 0; i < count; i++) {
            out.push_back(NumberValue<uint16_t>(value[i], Where(name) + "[" + std::to_string(i) + "]"));
        }
        return out;
    }

    // `count` is in bytes, not digits: a field of 16 bytes takes 32 digits.
    std::vector<uint8_t> HexBytes(const std::string &name, std::size_t count)
    {
        std::vector<uint8_t> bytes = HexValue(Member(name), Where(name));
        if (bytes.size() != count) {
            throw InputError(Where(name),
                             "must hold " + std::to_string(count) + " bytes, not " + std::to_string(bytes.size()));
        }
        return bytes;
    }

    static std::vector<uint8_t> HexValue(const Json &value, const std::string &where)
    {
        // An odd length is refused because the last substr below would hold a single digit: "abc"
        // would otherwise be read as ab and 0c. An empty string passes and gives no bytes.
        if (!value.is_string() || value.get<std::string>().size() % 2 != 0) {
            throw InputError(where, "must be a string of hexadecimal digit pairs");
        }
        std::string text = value.get<std::string>();
        std::vector<uint8_t> out;
        for (char c : text) {
            // Each character is checked first because std::stoul is more lenient: it would take
            // "+1" or " 1" as 1 and stop without complaint at the g of "1g". The cast matters
            // since std::isxdigit is undefined for negative char values.
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                throw InputError(where, "must be a string of hexadecimal digit pairs");
            }
        }
        for (std::size_t i = 0; i < text.size(); i += 2) {
            out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        }
        return out;
    }

    // A wide string field: a string, or {"units": [...]} with every unit.
    void Wide(zem::FieldRecord &record, const zem::format::Field &field)
    {
        std::string name(field.name);
        const Json &value = Member(name);
        std::string where = Where(name);
        // The raw form sets each unit of the field as given, so zeros and unpaired surrogates are
        // allowed and none of the text checks below apply. Finish() runs before the first SetUnit,
        // so a stray member is refused with the record still untouched.
        if (value.is_object()) {
            ObjectReader raw(value, where);
            std::vector<uint16_t> units = raw.Numbers("units", field.units());
            raw.Finish();
            for (std::size_t i = 0; i < units.size(); i++) {
                record.SetUnit(field.name, i, units[i]);
            }
            return;
        }
        if (!value.is_string()) {
            throw InputError(where, "must be a string or {\"units\": [...]}");
        }
        std::optional<std::u16string> text = Utf8ToUtf16(value.get<std::string>());
        if (!text) {
            throw InputError(where, "is not valid UTF-8");
        }
        // Length is counted after conversion, so a character beyond U+FFFF takes two units. A text
        // of exactly field.units() is accepted and only warned about below.
        if (text->size() > field.units()) {
            throw InputError(where, "is " + std::to_string(text->size()) + " UTF-16 units, longer than its field of " +
                                        std::to_string(field.units()) + " (a host sees at most " +
                                        std::to_string(field.units() - 1) + ")");
        }
        if (text->find(u'\0') != std::u16string::npos) {
            throw InputError(where, "must not hold U+0000");
        }
        if (text->size() == field.units()) {
            WarnFull(where, field, "UTF-16 units");
        }
        record.SetWide(field.name, *text);
    }

    // A text that fills its field has no terminator, and every record the
    // library fills keeps one unit less of it.
    void WarnFull(const std::string &where, const zem::format::Field &field, const char *units)
    {
        // Readers made without a warnings list, such as those for the raw forms, leave this null.
        if (warnings_ != nullptr) {
            warnings_->push_back(FillsField(where, field.units(), units));
        }
    }

    // A narrow string field: text in the input's byte encoding, or {"bytes": "hex"}.
    void Narrow(zem::FieldRecord &record, const zem::format::Field &field)
    {
        std::string name(field.name);
        const Json &value = Member(name);
        std::string where = Where(name);
        if (value.is_object()) {
            ObjectReader raw(value, where);
            std::vector<uint8_t> bytes = raw.HexBytes("bytes", field.size);
            raw.Finish();
            // HexBytes has already held the count to field.size, so the copy replaces the field's
            // bytes in full, zeros included.
            std::copy(bytes.begin(), bytes.end(), record.Bytes(field.name).begin());
            return;
        }
        if (!value.is_string()) {
            throw InputError(where, "must be a string or {\"bytes\": \"hex\"}");
        }
        const std::string &text = value.get<std::string>();
        // A host reads these bytes in its own code page; which bytes "é" is
        // must be the producer's choice, never zemtool's.
        if (!narrow_ && !IsAscii(text)) {
            throw InputError(where, "holds non-ASCII text, and no encoding is chosen for its bytes; name one with "
                                    "--narrow-encoding (utf-8, windows-1252 or latin-1) or a \"narrowEncoding\" "
                                    "member, or write {\"bytes\": \"hex\"}");
        }
        // The fallback is reached only by ASCII text, whose bytes are the same in all three
        // encodings, so it settles nothing on the user's behalf.
        NarrowEncoding encoding = narrow_.value_or(NarrowEncoding::Utf8);
        std::optional<std::string> bytes = EncodeNarrow(text, encoding);
        if (!bytes) {
            throw InputError(where, std::string("holds a character that ") + NarrowEncodingName(encoding) +
                                        " cannot encode; write {\"bytes\": \"hex\"} or choose another "
                                        "--narrow-encoding");
        }
        // The limit applies to the encoded bytes, not the characters: "é" takes two bytes in UTF-8
        // but one in Latin-1, so the same text can fit under one encoding and not the other.
        if (bytes->size() > field.size) {
            throw InputError(where, "is " + std::to_string(bytes->size()) + " bytes in " +
                                        NarrowEncodingName(encoding) + ", longer than its field of " +
                                        std::to_string(field.size) + " (a host sees at most " +
                                        std::to_string(field.size - 1) + ")");
        }
        if (bytes->find('\0') != std::string::npos) {
            throw InputError(where, "must not hold U+0000");
        }
        if (bytes->size() == field.size) {
            WarnFull(where, field, "bytes");
        }
        record.SetNarrow(field.name, *bytes);
    }

    void Magic(zem::FieldRecord &record, const zem::format::Field &field)
    {
        const Json &value = Member(std::string(field.name));
        // Each character stands for one byte, so "é", two bytes in the JSON text, becomes the
        // single byte E9. U+0000 is allowed here, unlike in the string fields. Only the length is
        // checked, not whether the bytes are the usual magic.
        std::optional<std::string> bytes =
            value.is_string() ? Latin1Utf8ToBytes(value.get<std::string>()) : std::nullopt;
        if (!bytes || bytes->size() != field.size) {
            throw InputError(Where(std::string(field.name)),
                             "must be a string of " + std::to_string(field.size) + " characters from U+0000 to U+00FF");
        }
        std::copy(bytes->begin(), bytes->end(), record.Bytes(field.name).begin());
    }

    void NumberField(zem::FieldRecord &record, const zem::format::Field &field)
    {
        std::string name(field.name);
        // The field's width picks the range: 255 for one byte, 65535 for two, 4294967295
        // otherwise. The value is therefore known to fit before SetNumber gets it.
        uint32_t value = field.size == 1   ? Unsigned<uint8_t>(name)
                         : field.size == 2 ? Unsigned<uint16_t>(name)
                                           : Unsigned<uint32_t>(name);
        record.SetNumber(field.name, value);
    }

    // Every field of the record from the member of its name; `skip` names fields
    // read elsewhere. Numbers, arrays, blocks and the magic left out keep the
    // record's own value; strings must be there.
    void Fields(zem::FieldRecord &record, std::initializer_list<std::string_view> skip = {})
    {
        // Goes in the order of the record's fields, not of the JSON, so with several bad members
        // the first field in the record is the one reported.
        for (const zem::format::Field &field : record.fields()) {
            // A skipped field is not marked as read. The caller must fetch it before Finish(), or
            // its member is refused.
            if (std::find(skip.begin(), skip.end(), field.name) != skip.end()) {
                continue;
            }
            std::string name(field.name);
            // A missing string is let through on purpose: its reader calls Member(), which throws
            // the "missing" error.
            if (!field.isString() && !Has(name)) {
                continue;
            }
            switch (field.kind) {
            case zem::format::Kind::Magic: Magic(record, field); break;
            case zem::format::Kind::Number: NumberField(record, field); break;
            case zem::format::Kind::Numbers: record.SetNumbers(field.name, Numbers(name, field.units())); break;
            case zem::format::Kind::Block: {
                std::vector<uint8_t> bytes = HexBytes(name, field.size);
                std::copy(bytes.begin(), bytes.end(), record.Bytes(field.name).begin());
                break;
            }
            case zem::format::Kind::Wide: Wide(record, field); break;
            case zem::format::Kind::Narrow: Narrow(record, field); break;
            }
        }
    }

    // Refuses every member whose name is none of `names`, before anything is
    // read, so that a misspelt name is reported as such and not as a missing
    // field.
    void RefuseUnknown(const std::vector<std::string> &names) const
    {
        // Needs no earlier reads, since it compares names alone. Given "keyNmae1", it suggests
        // "keyName1" before Fields() can complain that keyName1 is missing.
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (IsComment(it.key())) {
                continue;
            }
            if (std::find(names.begin(), names.end(), it.key()) == names.end()) {
                Refuse(it.key(), names);
            }
        }
    }

    // Refuses every member not read; `names` are those it could have meant.
    void Finish(const std::vector<std::string> &names = {}) const
    {
        // Goes by what was actually read, so it also catches a known name that no code fetched.
        // For the raw "units" and "bytes" objects it is the only check on stray members, and with
        // no names passed it makes no suggestion.
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (seen_.count(it.key()) == 0 && !IsComment(it.key())) {
                Refuse(it.key(), names);
            }
        }
    }

private:
    // A member whose name starts with "//" is a note for people, never a field.
    static bool IsComment(const std::string &name) { return name.rfind(kCommentPrefix, 0) == 0; }

    [[noreturn]] void Refuse(const std::string &name, const std::vector<std::string> &names) const
    {
        std::string meant = NameOneEditAway(name, names);
        throw InputError(Where(name),
                         "is not a field of a data file" + (meant.empty() ? "" : "; did you mean \"" + meant + "\"?"));
    }

    const Json &object_;
    std::string path_;
    std::optional<NarrowEncoding> narrow_;
    // Not owned; null means that warnings are dropped.
    std::vector<std::string> *warnings_;
    std::string label_;
    // Names asked for through Member(), whether or not they were found.
    std::set<std::string> seen_;
};

zem::EntrySpec EntryFromJson(const Json &json, const std::string &path, std::optional<NarrowEncoding> narrow,
                             std::vector<std::string> &warnings)
{
    ObjectReader r(json, path, narrow, &warnings);
    // Takes the index back out of the path, which must therefore look like "entries[12]":
    // std::stoul reads "12]" and stops at the bracket. A path without a number there would make it
    // throw.
    std::size_t index = std::stoul(path.substr(path.find('[') + 1));
    std::string label = " from entry " + std::to_string(index);
    // Adds the entry's keyName1 to the label so that a person can find it in a long file. The
    // contains() test must come first, as operator[] on a const Json needs the key to exist.
    if (json.is_object() && json.contains("keyName1") && json["keyName1"].is_string()) {
        label += " (keyName1 " + QuotedForTerminal(json["keyName1"].get<std::string>()) + ")";
    }
    r.DescribeAs(label + "; string fields have no default");
    zem::EntrySpec e;
    // The order matters: unknown names first, then the fields, and Finish() last, once the reads
    // have been recorded.
    r.RefuseUnknown(FieldNames(e));
    r.Fields(e);
    r.Finish(FieldNames(e));
    return e;
}

}  // namespace

// Returns the first match in the order of `names`. An exact match does not count, because
// OneEditApart is false for equal strings.
std::string NameOneEditAway(const std::string &name, const std::vector<std::string> &names)
{
    for (const std::string &candidate : names) {
        if (OneEditApart(name, candidate)) {
            return candidate;
        }
    }
    return "";
}

zem::DataFileSpec DataFileFromJson(const Json &json, std::optional<NarrowEncoding> narrow,
                                   std::vector<std::string> &warnings)
{
    // Handled before the reader exists, since the reader takes its encoding at construction. A top
    // level that is no object skips this block and is refused by the reader's constructor.
    if (json.is_object() && json.contains(kNarrowEncodingMember)) {
        const Json &named = json[kNarrowEncodingMember];
        std::optional<NarrowEncoding> encoding =
            named.is_string() ? NarrowEncodingNamed(named.get<std::string>()) : std::nullopt;
        // A member that names no known encoding is an error; it does not fall back to the caller's
        // choice.
        if (!encoding) {
            throw InputError(kNarrowEncodingMember, "must be \"utf-8\", \"windows-1252\" or \"latin-1\"");
        }
        // The JSON's own choice replaces the caller's, for the header and for every entry below.
        narrow = *encoding;
    }
    ObjectReader r(json, "", narrow, &warnings);
    if (r.Has(kNarrowEncodingMember)) {
        // Called only to mark the member as read; without it Finish() would refuse the name.
        r.Member(kNarrowEncodingMember);
    }
    // The name a dump of several files gives each document; build reads only
    // the fields.
    if (r.Has(kFileMember)) {
        r.Member(kFileMember);
    }
    r.DescribeAs(" from the header; string fields have no default");
    zem::DataFileSpec spec;
    std::vector<std::string> names = FieldNames(spec.header);
    // These members are not header fields, so they are added by hand. A new top-level member must
    // be listed here too, or RefuseUnknown() rejects it.
    names.insert(names.end(), {"entries", "trailing", kNarrowEncodingMember, kFileMember});
    r.RefuseUnknown(names);
    // These two are stored in `spec` beside the header, and only when given, so that leaving one
    // out differs from giving it a value.
    r.Fields(spec.header, {"totalSize", "entryCount"});
    if (r.Has("totalSize")) {
        spec.totalSize = r.Unsigned<uint32_t>("totalSize");
    }
    if (r.Has("entryCount")) {
        spec.entryCount = r.Unsigned<uint32_t>("entryCount");
    }
    const Json &entries = r.Member("entries");
    if (!entries.is_array()) {
        throw InputError("entries", "must be an array of entries");
    }
    // No entry at all is a mistake unless the entry count is given too, as a
    // dump of a file without a whole entry gives it.
    if ((entries.empty() && !spec.entryCount) || entries.size() > zem::format::kMaxEntryCount) {
        throw InputError("entries", std::to_string(entries.size()) + " entries; a data file holds 1 to " +
                                        std::to_string(zem::format::kMaxEntryCount));
    }
    for (std::size_t i = 0; i < entries.size(); i++) {
        // Entries keep their order in the array. The first bad one throws and ends the whole read,
        // though warnings already added stay in the caller's list.
        spec.entries.push_back(EntryFromJson(entries[i], "entries[" + std::to_string(i) + "]", narrow, warnings));
    }
    if (r.Has("trailing")) {
        // Uses HexValue, not HexBytes, because trailing data has no fixed length; only whole digit
        // pairs are required.
        spec.trailing = ObjectReader::HexValue(r.Member("trailing"), "trailing");
    }
    r.Finish(names);
    return spec;
}

}  // namespace zemtool
