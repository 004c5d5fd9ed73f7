// byte_map.cpp -- the fields behind every byte of a file, as dump --hex walks
// them (byte_fields.h), and the failing bytes from the library's validator.
#include "byte_map.h"

#include "byte_fields.h"
#include "data_file_builder.h"
#include "file_verdict.h"
#include "full_strings.h"
#include "json_output.h"
#include "query/record_layouts.h"

namespace zem_page {
namespace {

using zemtool::Json;

// Describes a data file as JSON for a page that shows its bytes, and gives single field values on
// demand. ByteMapJson joins the validator's verdict, the format's field tables, the fields' places
// in the host's records and the records LayOut finds in the bytes. It carries values for the
// header alone; FieldValue gives the others, one offset at a time. Both walk the same kind of
// layout and leave the wording to Value, so a field reads alike from either.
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

// Each field becomes an array, not an object, so its meaning lies in the order: name, offset,
// size, kind. Offsets count from the record's start; a field at 8 in a record at 100 is at byte
// 108 of the file.
Json Layout(std::span<const zem::format::Field> fields)
{
    Json layout = Json::array();
    for (const zem::format::Field &field : fields) {
        layout.push_back({std::string(field.name), field.offset, field.size, KindName(field.kind)});
    }
    return layout;
}

// A block's value is its bytes, which the map shows beside it.
std::string Value(const zem::FieldRecord &record, const zem::format::Field &field)
{
    if (field.kind == zem::format::Kind::Block) {
        std::span<const uint8_t> bytes = record.Bytes(field.name);
        return zemtool::HexDigits(bytes.data(), bytes.size());
    }
    return zemtool::FieldValueText(record, field, zemtool::NarrowEncoding::Utf8);
}

std::string RecordName(const zemtool::FileRecord &record)
{
    return record.header ? "header" : "entry " + std::to_string(record.entry);
}

constexpr const char *kAfterTheEntries = "after the entries";

// Where a record's fields land in the host's record of that name: field name
// -> [[record, offset in it], ...], added to over the levels.
void AddHostPlaces(Json &places, const std::string &record, std::span<const zem::records::RecordField> fields)
{
    for (const zem::records::RecordField &f : fields) {
        // The first place found for a name creates a null that push_back turns into an array;
        // later levels append to it. A field present in two levels thus has two pairs, in the
        // order of the levels.
        places[std::string(f.field.name)].push_back({record, f.field.offset});
    }
}

}  // namespace

std::string ByteMapJson(const std::vector<uint8_t> &bytes)
{
    zemtool::FileVerdict verdict = zemtool::JudgeBytes(bytes);
    Json map = {{"size", bytes.size()}, {"accepted", verdict.accepted()}, {"failures", Json::array()}};
    for (const zemtool::FailedTest &failure : verdict.failures) {
        map["failures"].push_back({{"code", failure.code}, {"offset", failure.offset}, {"reason", failure.reason}});
    }
    map["layouts"] = {{"header", Layout(zem::format::kHeaderFields)}, {"entry", Layout(zem::format::kEntryFields)}};
    // zem.h names each level's record after the level.
    Json header = Json::object(), entry = Json::object();
    for (const zem::records::LevelLayout &level : zem::records::kInfoLevels) {
        AddHostPlaces(header, "ZEM_SET_INFO_" + std::to_string(level.level), level.fields);
    }
    for (const zem::records::LevelLayout &level : zem::records::kEntryLevels) {
        AddHostPlaces(entry, "ZEM_ENTRY_" + std::to_string(level.level), level.fields);
    }
    map["hostRecords"] = {{"header", std::move(header)}, {"entry", std::move(entry)}};
    zemtool::FileLayout layout = zemtool::LayOut(bytes);
    Json records = Json::array();
    Json fills = Json::array();
    Json headerValues = Json::array();
    for (const zemtool::FileRecord &record : layout.records) {
        records.push_back({{"name", RecordName(record)},
                           {"layout", record.header ? "header" : "entry"},
                           {"offset", record.offset},
                           {"size", record.size}});
        zem::FieldRecord fields = record.Fields(bytes);
        for (const zem::format::Field &field : fields.fields()) {
            // Both numbers count from the record's start: a field at 60 of 8 bytes ends at 68 and
            // is not whole in a record cut to 64. The test must come before the field is read.
            bool whole = field.end() <= record.size;
            if (field.isString() && whole && zemtool::FillsItsField(fields, field)) {
                fills.push_back(record.offset + field.offset);
            }
            // The header's values come with the map: the page shows them all.
            if (record.header) {
                // A cut field still takes its place as null, so that the values stay in step with
                // the header's fields.
                headerValues.push_back(whole ? Json(Value(fields, field)) : Json(nullptr));
            }
        }
    }
    // Bytes left past the last record get a row of their own, with a null layout because no field
    // table describes them. When the records reach the end of the file there is no such row.
    if (layout.next < bytes.size()) {
        records.push_back({{"name", kAfterTheEntries},
                           {"layout", nullptr},
                           {"offset", layout.next},
                           {"size", bytes.size() - layout.next}});
    }
    map["records"] = std::move(records);
    map["fills"] = std::move(fills);
    map["headerValues"] = std::move(headerValues);
    // By default dump throws on a string that is not valid UTF-8; the replace handler writes
    // U+FFFD instead, so bytes from a damaged file cannot stop the map.
    return map.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> FieldValue(const std::vector<uint8_t> &bytes, uint32_t offset)
{
    zemtool::FileLayout layout = zemtool::LayOut(bytes);
    for (const zemtool::FileRecord &record : layout.records) {
        // The end is exclusive: a record at 100 holding 40 bytes covers 100 to 139.
        if (offset < record.offset || offset >= record.offset + record.size) {
            continue;
        }
        zem::FieldRecord fields = record.Fields(bytes);
        for (const zem::format::Field &field : fields.fields()) {
            // Only a field's first byte matches; an offset inside a field, or at a field the file
            // cuts short, finds nothing here.
            if (record.offset + field.offset == offset && field.end() <= record.size) {
                return Value(fields, field);
            }
        }
    }
    // The tail too answers only at its first byte: with 120 bytes and the records ending at 100,
    // offset 100 gives "20 bytes ..." and 101 gives nullopt.
    if (offset == layout.next && layout.next < bytes.size()) {
        return std::to_string(bytes.size() - layout.next) + " bytes the library loads and ignores";
    }
    return std::nullopt;
}

}  // namespace zem_page
