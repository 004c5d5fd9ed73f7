// data_file_builder.h -- data files as values, and their exact bytes.
//
// DataFileSpec mirrors the file field by field, string fields as their full
// arrays of units, so building a spec read from a file gives the file's bytes
// back (the bytes of a string field after its terminator included). The tests
// build every fixture with it, and zemtool's build and dump commands use it.
#ifndef ZEM_DATA_FILE_BUILDER_H
#define ZEM_DATA_FILE_BUILDER_H

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zem {

// A string field of N units; text shorter than N is followed by zero units.
template <typename Unit, std::size_t N>
using StringField = std::array<Unit, N>;
using WideField32 = StringField<char16_t, 32>;
using WideField16 = StringField<char16_t, 16>;
using NarrowField16 = StringField<char, 16>;

// Fills a field with the text and zeros after it; the text may take all N
// units, in which case the field holds no terminator. Throws
// std::length_error when the text is longer than the field.
template <typename Unit, std::size_t N>
StringField<Unit, N> MakeField(const std::basic_string<Unit> &text)
{
    if (text.size() > N) {
        throw std::length_error("string of " + std::to_string(text.size()) +
                                " units does not fit a field of " + std::to_string(N));
    }
    StringField<Unit, N> field{};
    for (std::size_t i = 0; i < text.size(); i++) {
        field[i] = text[i];
    }
    return field;
}
WideField32 Wide32(const std::u16string &text);
WideField16 Wide16(const std::u16string &text);
NarrowField16 Narrow16(const std::string &text);

// The text of a field: its units up to the terminator, or all of them.
template <typename Unit, std::size_t N>
std::basic_string<Unit> FieldText(const StringField<Unit, N> &field)
{
    std::basic_string<Unit> text;
    for (Unit unit : field) {
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

struct EntrySpec {
    WideField32 keyName1{};
    WideField32 keyName2{};
    WideField16 text1{};
    WideField16 text2{};
    std::array<uint16_t, 22> words{};  // word01 .. word22
    std::array<uint16_t, 4> wordQuad{};
    uint32_t dword1 = 0;
    uint32_t dword2 = 0;
    uint16_t extWord = 0;
    uint8_t extByte1 = 0;
    uint8_t extByte2 = 0;
    uint8_t extByte3 = 0;
    uint16_t extWord1 = 0;
    uint16_t extWord2 = 0;
    uint16_t extWord3 = 0;
    uint16_t extWord4 = 0;
    uint16_t extWord5 = 0;
    uint32_t extDword1 = 0;
    uint32_t extDword2 = 0;
    uint16_t extWord6 = 0;
    std::array<uint8_t, 20> extBlock1{};
    std::array<uint8_t, 30> extBlock2{};
    NarrowField16 extText1{};
    NarrowField16 extText2{};
    uint16_t extWord7 = 0;

    // word number n, counting from 1 as the format does.
    uint16_t &Word(int n) { return words.at(static_cast<std::size_t>(n - 1)); }
    uint16_t Word(int n) const { return words.at(static_cast<std::size_t>(n - 1)); }
};

struct DataFileSpec {
    std::array<uint8_t, 4> magic{{'Z', 'E', 'M', 'F'}};
    uint32_t version = 0x01000000u;
    // Left empty, both are derived from the entries; set, they are written as
    // given, which is how damaged files are made.
    std::optional<uint32_t> totalSize;
    std::optional<uint32_t> entryCount;
    std::array<uint8_t, 16> reserved{};
    uint8_t setCode1 = 0;
    uint8_t setCode2 = 0;
    WideField32 setName{};
    std::array<uint32_t, 4> setValues{};  // setValue1 .. setValue4
    std::array<uint16_t, 8> setWordN{};   // setWord1 .. setWord8
    std::array<uint16_t, 10> setWords{};
    std::vector<EntrySpec> entries;
    std::vector<uint8_t> trailing;  // bytes after the last entry
};

constexpr std::size_t kHeaderSize = 150;
constexpr std::size_t kEntrySize = 361;
constexpr std::size_t kMaxEntries = 256;

// The file's bytes.
std::vector<uint8_t> BuildDataFile(const DataFileSpec &spec);

// Reads a file's fields back. Fails (nullopt) only when the bytes are shorter
// than the header; entries are read as far as whole entries lie within both the
// bytes and the stored entry count, and whatever follows them is `trailing`.
// totalSize and entryCount are kept as stored when they differ from what the
// entries imply, so BuildDataFile(*ParseDataFile(b)) == b for every such file.
std::optional<DataFileSpec> ParseDataFile(const std::vector<uint8_t> &bytes);

// Fixtures whose every field differs from entry to entry and from field to field,
// so a value read from the wrong offset or the wrong entry shows.
EntrySpec MakeEntry(uint32_t seed, const std::u16string &key1, const std::u16string &key2);
DataFileSpec MakeDataSet(uint8_t code1, uint8_t code2, const std::u16string &name,
                         std::size_t entryCount, uint32_t seed = 1);

// Little-endian stores into built bytes, for damaging a file in a test.
void PutU32(std::vector<uint8_t> &bytes, std::size_t offset, uint32_t value);

}  // namespace zem

#endif
