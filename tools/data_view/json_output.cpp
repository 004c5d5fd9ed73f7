// json_output.cpp -- writing the JSON form of data files, for dump, diff and
// the page. Free of streams and exceptions.
#include <algorithm>
#include <cstdio>
#include <span>
#include <string_view>

#include "json_output.h"
#include "text_encoding.h"

namespace zemtool {
namespace {

template <typename Bytes> std::string Hex(const Bytes &bytes) { return HexDigits(bytes.data(), bytes.size()); }

// True when every unit after the first terminator is zero, so the text alone
// says everything the field holds.
bool OnlyZerosAfterText(const zem::FieldRecord &record, const zem::format::Field &field, std::size_t length)
{
    for (std::size_t i = length; i < field.units(); i++) {
        if (record.Unit(field.name, i) != 0) {
            return false;
        }
    }
    return true;
}

Json WideToJson(const zem::FieldRecord &record, const zem::format::Field &field)
{
    std::u16string text = record.Wide(field.name);
    std::optional<std::string> utf8 = Utf16ToUtf8(text);
    if (utf8 && OnlyZerosAfterText(record, field, text.size())) {
        return *utf8;
    }
    Json units = Json::array();
    for (std::size_t i = 0; i < field.units(); i++) {
        units.push_back(record.Unit(field.name, i));
    }
    return Json{{"units", units}};
}

Json NarrowToJson(const zem::FieldRecord &record, const zem::format::Field &field, NarrowEncoding narrow)
{
    std::string bytes = record.Narrow(field.name);
    std::optional<std::string> text = DecodeNarrow(bytes, narrow);
    if (text && OnlyZerosAfterText(record, field, bytes.size())) {
        return *text;
    }
    return Json{{"bytes", Hex(record.Bytes(field.name))}};
}

// Every field of a header or entry as a member of its own name, in file order;
// `skip` names fields that are left out.
Json RecordToJson(const zem::FieldRecord &record, NarrowEncoding narrow,
                  std::initializer_list<std::string_view> skip = {})
{
    Json j = Json::object();
    for (const zem::format::Field &field : record.fields()) {
        if (std::find(skip.begin(), skip.end(), field.name) != skip.end()) {
            continue;
        }
        std::string name(field.name);
        std::span<const uint8_t> bytes = record.Bytes(field.name);
        switch (field.kind) {
        case zem::format::Kind::Magic: j[name] = BytesToLatin1Utf8(std::string(bytes.begin(), bytes.end())); break;
        case zem::format::Kind::Number: j[name] = record.Number(field.name); break;
        case zem::format::Kind::Numbers: j[name] = record.Numbers(field.name); break;
        case zem::format::Kind::Block: j[name] = Hex(bytes); break;
        case zem::format::Kind::Wide: j[name] = WideToJson(record, field); break;
        case zem::format::Kind::Narrow: j[name] = NarrowToJson(record, field, narrow); break;
        }
    }
    return j;
}

// Whether a narrow field is written as text that is not ASCII, which only an
// encoding named beside it reads back as the same bytes.
bool HoldsNonAsciiNarrowText(const zem::DataFileSpec &spec, NarrowEncoding narrow)
{
    auto nonAscii = [&](const zem::FieldRecord &record) {
        for (const zem::format::Field &field : record.fields()) {
            if (field.kind != zem::format::Kind::Narrow) {
                continue;
            }
            Json value = NarrowToJson(record, field, narrow);
            if (value.is_string() && !IsAscii(value.get<std::string>())) {
                return true;
            }
        }
        return false;
    };
    return nonAscii(spec.header) || std::any_of(spec.entries.begin(), spec.entries.end(), nonAscii);
}

}  // namespace

Json DataFileToJson(const zem::DataFileSpec &spec, NarrowEncoding narrow)
{
    // totalSize and entryCount appear only where they differ from what the
    // entries imply, in their places in the header.
    Json j = Json::object();
    if (narrow != NarrowEncoding::Utf8 || HoldsNonAsciiNarrowText(spec, narrow)) {
        j[kNarrowEncodingMember] = NarrowEncodingName(narrow);
    }
    Json header = RecordToJson(spec.header, narrow, {"totalSize", "entryCount"});
    for (auto it = header.begin(); it != header.end(); ++it) {
        j[it.key()] = it.value();
        if (it.key() == "version") {
            if (spec.totalSize) {
                j["totalSize"] = *spec.totalSize;
            }
            // A file without a whole entry names its count, which build
            // otherwise takes for a mistake.
            if (spec.entryCount || spec.entries.empty()) {
                j["entryCount"] = spec.entryCount.value_or(0);
            }
        }
    }
    Json entries = Json::array();
    for (const zem::EntrySpec &entry : spec.entries) {
        entries.push_back(RecordToJson(entry, narrow));
    }
    j["entries"] = entries;
    if (!spec.trailing.empty()) {
        j["trailing"] = Hex(spec.trailing);
    }
    return j;
}

std::string FormatJson(const Json &json, int indent)
{
    std::string dumped = json.dump(indent, ' ', false, Json::error_handler_t::replace);
    // The dump is UTF-8, so C2 and E2 are always a character's first byte:
    // C2 80-9F is U+0080-009F, E2 80 A8-AE is U+2028-202E, E2 81 A6-A9 is
    // U+2066-2069. JSON's structure is ASCII, so they stand inside strings.
    std::string out;
    out.reserve(dumped.size());
    char escape[8];
    for (std::size_t i = 0; i < dumped.size(); i++) {
        unsigned char b0 = static_cast<unsigned char>(dumped[i]);
        unsigned char b1 = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0;
        unsigned char b2 = i + 2 < dumped.size() ? static_cast<unsigned char>(dumped[i + 2]) : 0;
        unsigned codePoint = 0;
        std::size_t length = 0;
        if (b0 == 0xC2 && b1 >= 0x80 && b1 <= 0x9F) {
            codePoint = b1, length = 2;
        } else if (b0 == 0xE2 && b1 == 0x80 && b2 >= 0xA8 && b2 <= 0xAE) {
            codePoint = 0x2000 + (b2 - 0x80), length = 3;
        } else if (b0 == 0xE2 && b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9) {
            codePoint = 0x2040 + (b2 - 0x80), length = 3;
        }
        if (length == 0) {
            out.push_back(dumped[i]);
            continue;
        }
        std::snprintf(escape, sizeof escape, "\\u%04x", codePoint);
        out += escape;
        i += length - 1;
    }
    return out;
}

}  // namespace zemtool
