// record_fields.cpp -- reading fields out of packed output records, by the
// records' layouts.
#include "record_fields.h"

#include <cstring>

#include "data_file_builder.h"
#include "query/record_layouts.h"
#include "text_encoding.h"

namespace zemtool {
namespace {

using zem::LoadLittleEndian;

// One field of a record as JSON: strings as text (or, when they are none,
// as dump writes them: {"units": [...]}, {"bytes": "hex"}), blocks as hex. The record's
// members may stand at odd addresses, so they are read byte by byte.
Json FieldValue(const zem::format::Field &field, const uint8_t *record, NarrowEncoding narrow)
{
    const uint8_t *at = record + field.offset;
    switch (field.kind) {
    case zem::format::Kind::Number: return LoadLittleEndian(at, field.size);
    case zem::format::Kind::Numbers: {
        Json numbers = Json::array();
        for (uint32_t i = 0; i < field.units(); i++) {
            numbers.push_back(LoadLittleEndian(at + 2 * i, 2));
        }
        return numbers;
    }
    case zem::format::Kind::Wide: {
        std::u16string text;
        for (uint32_t i = 0; i < field.units(); i++) {
            char16_t unit = static_cast<char16_t>(LoadLittleEndian(at + 2 * i, 2));
            if (unit == 0) {
                break;
            }
            text.push_back(unit);
        }
        // Text that is no UTF-16 keeps its units, as dump keeps them.
        if (std::optional<std::string> utf8 = Utf16ToUtf8(text)) {
            return *utf8;
        }
        Json units = Json::array();
        for (char16_t unit : text) {
            units.push_back(static_cast<uint32_t>(unit));
        }
        return Json{{"units", units}};
    }
    case zem::format::Kind::Narrow: {
        const char *text = reinterpret_cast<const char *>(at);
        std::string bytes(text, strnlen(text, field.size));
        // Bytes that are no text of the encoding keep their values, as dump
        // keeps them.
        if (std::optional<std::string> decoded = DecodeNarrow(bytes, narrow)) {
            return *decoded;
        }
        return Json{{"bytes", HexDigits(at, bytes.size())}};
    }
    case zem::format::Kind::Magic:
    case zem::format::Kind::Block: return HexDigits(at, field.size);
    }
    return nullptr;
}

Json RecordFields(std::span<const zem::records::RecordField> layout, const uint8_t *record, NarrowEncoding narrow)
{
    Json j = Json::object();
    for (const zem::records::RecordField &field : layout) {
        j[std::string(field.field.name)] = FieldValue(field.field, record, narrow);
    }
    return j;
}

}  // namespace

Json SetInfo1Fields(const uint8_t *record, NarrowEncoding narrow)
{
    return RecordFields(zem::records::kSetInfo1, record, narrow);
}

uint32_t EntryRecordSize(uint32_t level)
{
    const zem::records::LevelLayout *layout = zem::records::FindLevel(zem::records::kEntryLevels, level);
    return layout ? layout->recordSize() : 0;
}

Json EntryFields(uint32_t level, const uint8_t *record, NarrowEncoding narrow)
{
    const zem::records::LevelLayout *layout = zem::records::FindLevel(zem::records::kEntryLevels, level);
    return layout ? RecordFields(layout->fields, record, narrow) : Json();
}

std::string EntryLevelWords()
{
    std::vector<uint32_t> levels = EntryLevels();
    std::string words;
    for (std::size_t i = 0; i < levels.size(); i++) {
        words += (i == 0 ? "" : i + 1 == levels.size() ? " or " : ", ") + std::to_string(levels[i]);
    }
    return words;
}

std::vector<uint32_t> EntryLevels()
{
    std::vector<uint32_t> levels;
    for (const zem::records::LevelLayout &layout : zem::records::kEntryLevels) {
        levels.push_back(layout.level);
    }
    return levels;
}

}  // namespace zemtool
