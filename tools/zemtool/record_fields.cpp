// record_fields.cpp -- reading fields out of packed output records.
#include "record_fields.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "text_encoding.h"
#include "zem.h"

namespace zemtool {
namespace {

// Reads one field of a packed record by its offset; the record's own members
// may stand at odd addresses and are never used through pointers.
class RecordReader {
public:
    explicit RecordReader(const uint8_t *record) : record_(record) {}

    template <typename Number> Number Value(std::size_t offset) const
    {
        Number value;
        std::memcpy(&value, record_ + offset, sizeof value);
        return value;
    }

    std::string Wide(std::size_t offset, std::size_t units) const
    {
        std::u16string text;
        for (std::size_t i = 0; i < units; i++) {
            char16_t unit = static_cast<char16_t>(Value<uint16_t>(offset + 2 * i));
            if (unit == 0) break;
            text.push_back(unit);
        }
        return Utf16ForDisplay(text);
    }

    std::string Narrow(std::size_t offset, std::size_t size) const
    {
        const char *text = reinterpret_cast<const char *>(record_ + offset);
        return BytesToLatin1Utf8(std::string(text, strnlen(text, size)));
    }

    Json Words(std::size_t offset, std::size_t count) const
    {
        Json words = Json::array();
        for (std::size_t i = 0; i < count; i++) words.push_back(Value<uint16_t>(offset + 2 * i));
        return words;
    }

    std::string Hex(std::size_t offset, std::size_t size) const { return HexDigits(record_ + offset, size); }

private:
    const uint8_t *record_;
};

#define FIELD_AT(type, field) offsetof(type, field)

}  // namespace

Json SetInfo1Fields(const uint8_t *record)
{
    RecordReader r(record);
    Json j;
    j["setCode1"] = r.Value<uint8_t>(FIELD_AT(ZEM_SET_INFO_1, setCode1));
    j["setCode2"] = r.Value<uint8_t>(FIELD_AT(ZEM_SET_INFO_1, setCode2));
    j["setName"] = r.Wide(FIELD_AT(ZEM_SET_INFO_1, setName), 32);
    for (int i = 0; i < 4; i++) {
        j["setValue" + std::to_string(i + 1)] = r.Value<uint32_t>(FIELD_AT(ZEM_SET_INFO_1, setValue1) + 4 * i);
    }
    for (int i = 0; i < 8; i++) {
        j["setWord" + std::to_string(i + 1)] = r.Value<uint16_t>(FIELD_AT(ZEM_SET_INFO_1, setWord1) + 2 * i);
    }
    j["setWords"] = r.Words(FIELD_AT(ZEM_SET_INFO_1, setWords), 10);
    return j;
}

uint32_t EntryRecordSize(uint32_t level)
{
    switch (level) {
    case 1: return sizeof(ZEM_ENTRY_1);
    case 2: return sizeof(ZEM_ENTRY_2);
    case 3: return sizeof(ZEM_ENTRY_3);
    default: return 0;
    }
}

Json EntryFields(uint32_t level, const uint8_t *record)
{
    RecordReader r(record);
    Json j;
    // Every level opens with the two keys, at the same offsets.
    j["keyName1"] = r.Wide(FIELD_AT(ZEM_ENTRY_1, keyName1), 32);
    j["keyName2"] = r.Wide(FIELD_AT(ZEM_ENTRY_1, keyName2), 32);
    if (level == 1) {
        j["text1"] = r.Wide(FIELD_AT(ZEM_ENTRY_1, text1), 16);
        j["text2"] = r.Wide(FIELD_AT(ZEM_ENTRY_1, text2), 16);
        for (int n = 1; n <= 22; n++) {
            char name[8];
            std::snprintf(name, sizeof name, "word%02d", n);
            j[name] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_1, word01) + 2 * (n - 1));
        }
        j["wordQuad"] = r.Words(FIELD_AT(ZEM_ENTRY_1, wordQuad), 4);
        j["dword1"] = r.Value<uint32_t>(FIELD_AT(ZEM_ENTRY_1, dword1));
        j["dword2"] = r.Value<uint32_t>(FIELD_AT(ZEM_ENTRY_1, dword2));
    } else if (level == 2) {
        j["word01"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_2, word01));
        j["word02"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_2, word02));
        j["word03"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_2, word03));
        j["word07"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_2, word07));
        j["word18"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_2, word18));
        j["wordQuad"] = r.Words(FIELD_AT(ZEM_ENTRY_2, wordQuad), 4);
        j["dword1"] = r.Value<uint32_t>(FIELD_AT(ZEM_ENTRY_2, dword1));
        j["dword2"] = r.Value<uint32_t>(FIELD_AT(ZEM_ENTRY_2, dword2));
    } else {
        j["word01"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_3, word01));
        j["word02"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_3, word02));
        j["word03"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_3, word03));
        j["word05"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_3, word05));
        j["word07"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_3, word07));
        j["word11"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_3, word11));
        j["word12"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_3, word12));
        j["dword1"] = r.Value<uint32_t>(FIELD_AT(ZEM_ENTRY_3, dword1));
        j["dword2"] = r.Value<uint32_t>(FIELD_AT(ZEM_ENTRY_3, dword2));
        j["extWord"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_3, extWord));
        j["extByte1"] = r.Value<uint8_t>(FIELD_AT(ZEM_ENTRY_3, extByte1));
        j["extByte2"] = r.Value<uint8_t>(FIELD_AT(ZEM_ENTRY_3, extByte2));
        j["extByte3"] = r.Value<uint8_t>(FIELD_AT(ZEM_ENTRY_3, extByte3));
        for (int n = 1; n <= 5; n++) {
            j["extWord" + std::to_string(n)] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_3, extWord1) + 2 * (n - 1));
        }
        j["extDword1"] = r.Value<uint32_t>(FIELD_AT(ZEM_ENTRY_3, extDword1));
        j["extDword2"] = r.Value<uint32_t>(FIELD_AT(ZEM_ENTRY_3, extDword2));
        j["extWord6"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_3, extWord6));
        j["extBlock1"] = r.Hex(FIELD_AT(ZEM_ENTRY_3, extBlock1), 20);
        j["extBlock2"] = r.Hex(FIELD_AT(ZEM_ENTRY_3, extBlock2), 30);
        j["extText1"] = r.Narrow(FIELD_AT(ZEM_ENTRY_3, extText1), 16);
        j["extText2"] = r.Narrow(FIELD_AT(ZEM_ENTRY_3, extText2), 16);
        j["extWord7"] = r.Value<uint16_t>(FIELD_AT(ZEM_ENTRY_3, extWord7));
    }
    return j;
}

}  // namespace zemtool
