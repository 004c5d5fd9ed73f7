// byte_map.cpp -- the fields behind every byte of a file, from the format's
// tables, and the failing bytes from the library's validator.
#include "byte_map.h"

#include <algorithm>
#include <cstdio>

#include "data_file_builder.h"
#include "file_verdict.h"
#include "full_strings.h"
#include "json_format.h"
#include "text_encoding.h"

namespace zem_page {
namespace {

using zemtool::Json;

const char *KindName(zem::format::Kind kind)
{
    switch (kind) {
    case zem::format::Kind::Magic: return "magic";
    case zem::format::Kind::Number: return "number";
    case zem::format::Kind::Numbers: return "numbers";
    case zem::format::Kind::Block: return "block";
    case zem::format::Kind::Wide: return "wide";
    case zem::format::Kind::Narrow: return "narrow";
    }
    return "block";
}

Json Layout(std::span<const zem::format::Field> fields)
{
    Json layout = Json::array();
    for (const zem::format::Field &field : fields) {
        layout.push_back({std::string(field.name), field.offset, field.size, KindName(field.kind)});
    }
    return layout;
}

// A record of the file: where it starts, and how many of its bytes the file holds.
struct Record {
    std::string name;
    bool header;
    std::size_t offset;
    std::size_t size;
};

// The records as dump --hex walks them: the header, then whole or cut entries
// up to totalSize (or the end of the file, or the 256th), then what follows.
std::vector<Record> Records(const std::vector<uint8_t> &bytes, std::size_t &after)
{
    std::vector<Record> records;
    records.push_back({"header", true, 0, std::min<std::size_t>(bytes.size(), zem::format::kHeaderSize)});
    uint32_t totalSize =
        bytes.size() >= zem::format::kFixedHeaderSize ? zemtool::HeaderNumber(bytes.data(), "totalSize") : 0;
    std::size_t offset = zem::format::kHeaderSize;
    for (uint32_t entry = 0; offset < bytes.size() && entry < zem::format::kMaxEntryCount; entry++) {
        if (totalSize == offset) break;
        records.push_back({"entry " + std::to_string(entry), false, offset,
                           std::min<std::size_t>(bytes.size() - offset, zem::format::kEntrySize)});
        offset += zem::format::kEntrySize;
    }
    after = offset;
    return records;
}

template <typename Spec>
Spec RecordBytes(const std::vector<uint8_t> &bytes, const Record &record)
{
    Spec spec;
    std::copy(bytes.begin() + record.offset, bytes.begin() + record.offset + record.size, spec.bytes().begin());
    return spec;
}

std::string Value(const zem::FieldRecord &record, const zem::format::Field &field)
{
    switch (field.kind) {
    case zem::format::Kind::Magic: {
        std::span<const uint8_t> bytes = record.Bytes(field.name);
        return zemtool::QuotedForTerminal(std::string(bytes.begin(), bytes.end()));
    }
    case zem::format::Kind::Number: {
        uint32_t number = record.Number(field.name);
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%0*x", static_cast<int>(2 * field.size), number);
        return std::to_string(number) + " (" + hex + ")";
    }
    case zem::format::Kind::Numbers: {
        std::string joined;
        for (uint16_t number : record.Numbers(field.name)) joined += (joined.empty() ? "" : ",") + std::to_string(number);
        return joined;
    }
    case zem::format::Kind::Wide: return zemtool::QuotedForTerminal(zemtool::Utf16ForDisplay(record.Wide(field.name)));
    case zem::format::Kind::Narrow: {
        std::string bytes = record.Narrow(field.name);
        return zemtool::QuotedForTerminal(
            zemtool::DecodeNarrow(bytes, zemtool::NarrowEncoding::Utf8).value_or(bytes));
    }
    case zem::format::Kind::Block: {
        std::span<const uint8_t> bytes = record.Bytes(field.name);
        return zemtool::HexDigits(bytes.data(), bytes.size());
    }
    }
    return "";
}

}  // namespace

std::string ByteMapJson(const std::vector<uint8_t> &bytes)
{
    zemtool::FileVerdict verdict = zemtool::JudgeBytes(bytes);
    Json map = {{"size", bytes.size()}, {"accepted", verdict.accepted()}, {"failures", Json::array()}};
    for (const zemtool::FailedTest &failure : verdict.failures) {
        map["failures"].push_back({{"offset", failure.offset}, {"reason", failure.reason}});
    }
    map["layouts"] = {{"header", Layout(zem::format::kHeaderFields)}, {"entry", Layout(zem::format::kEntryFields)}};
    std::size_t after = 0;
    Json records = Json::array();
    Json fills = Json::array();
    for (const Record &record : Records(bytes, after)) {
        records.push_back({{"name", record.name},
                           {"layout", record.header ? "header" : "entry"},
                           {"offset", record.offset},
                           {"size", record.size}});
        zem::FieldRecord spec = record.header ? zem::FieldRecord(RecordBytes<zem::HeaderSpec>(bytes, record))
                                              : zem::FieldRecord(RecordBytes<zem::EntrySpec>(bytes, record));
        for (const zem::format::Field &field : spec.fields()) {
            if (field.isString() && field.end() <= record.size && zemtool::FillsItsField(spec, field)) {
                fills.push_back(record.offset + field.offset);
            }
        }
    }
    if (after < bytes.size()) {
        records.push_back(
            {{"name", "after the entries"}, {"layout", nullptr}, {"offset", after}, {"size", bytes.size() - after}});
    }
    // The header's values with the map: the page shows them all at once.
    Json headerValues = Json::array();
    if (bytes.size() > 0) {
        Record header{"header", true, 0, std::min<std::size_t>(bytes.size(), zem::format::kHeaderSize)};
        zem::HeaderSpec spec = RecordBytes<zem::HeaderSpec>(bytes, header);
        for (const zem::format::Field &field : spec.fields()) {
            headerValues.push_back(field.end() <= header.size ? Json(Value(spec, field)) : Json(nullptr));
        }
    }
    map["headerValues"] = std::move(headerValues);
    map["records"] = std::move(records);
    map["fills"] = std::move(fills);
    return map.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> FieldValue(const std::vector<uint8_t> &bytes, uint32_t offset)
{
    std::size_t after = 0;
    for (const Record &record : Records(bytes, after)) {
        if (offset < record.offset || offset >= record.offset + record.size) continue;
        zem::FieldRecord spec = record.header ? zem::FieldRecord(RecordBytes<zem::HeaderSpec>(bytes, record))
                                              : zem::FieldRecord(RecordBytes<zem::EntrySpec>(bytes, record));
        for (const zem::format::Field &field : spec.fields()) {
            if (record.offset + field.offset == offset && field.end() <= record.size) return Value(spec, field);
        }
    }
    if (offset == after && after < bytes.size()) {
        return std::to_string(bytes.size() - after) + " bytes the library loads and ignores";
    }
    return std::nullopt;
}

}  // namespace zem_page
