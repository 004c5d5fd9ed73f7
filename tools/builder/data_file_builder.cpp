// data_file_builder.cpp -- data files held as bytes, read and written field by
// field through the format's table.
#include "data_file_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zem {
namespace {

// A misuse of the builder (an unknown name, a value that does not fit): an
// exception where the program has them, otherwise, as in the page's core, the
// end of the program with the reason, since no caller could go on.
template <typename Error> [[noreturn]] void Refuse(const std::string &why)
{
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
    // Callers count on Refuse never returning: Field, for one, dereferences its pointer right
    // after the check. Error must be a type that can be made from a string, such as
    // std::length_error.
    throw Error(why);
#else
    std::fprintf(stderr, "data file builder: %s\n", why.c_str());
    std::abort();
#endif
}

using format::Kind;

// Words for the error messages of FieldOfKind. The switch has no default, so a compiler can warn
// when a new Kind is not handled; the return after it serves a value outside the enumeration.
const char *KindName(Kind kind)
{
    switch (kind) {
    case Kind::Magic: return "a magic";
    case Kind::Number: return "a number";
    case Kind::Numbers: return "an array of numbers";
    case Kind::Block: return "a block";
    case Kind::Wide: return "a wide string";
    case Kind::Narrow: return "a narrow string";
    }
    return "a field";
}

template <typename Text> void CheckFits(const format::Field &field, const Text &text)
{
    // Sizes are counted in units of the field, UTF-16 units for wide strings and bytes for narrow
    // ones. A text of exactly the field's size passes and is stored without a terminator: 32 units
    // fit a field of 32, 33 do not.
    if (text.size() > field.units()) {
        Refuse<std::length_error>(std::string(field.name) + ": " + std::to_string(text.size()) +
                                  " units do not fit a field of " + std::to_string(field.units()));
    }
}

}  // namespace

// Every access by name goes through this lookup, so an unknown name is refused before an offset is
// used.
const format::Field &FieldRecord::Field(std::string_view name) const
{
    const format::Field *field = format::FindField(fields_, name);
    if (field == nullptr) {
        Refuse<std::invalid_argument>("no field named " + std::string(name));
    }
    return *field;
}

// Adds a check of the kind to Field, so that a number is not read as text or an array as a single
// number. Unit, SetUnit and Bytes call Field directly because they accept more than one kind.
const format::Field &FieldRecord::FieldOfKind(std::string_view name, Kind kind) const
{
    const format::Field &field = Field(name);
    if (field.kind != kind) {
        Refuse<std::invalid_argument>(std::string(name) + " is " + KindName(field.kind) + ", not " + KindName(kind));
    }
    return field;
}

uint32_t FieldRecord::Number(std::string_view name) const
{
    const format::Field &field = FieldOfKind(name, Kind::Number);
    return LoadLittleEndian(bytes_.data() + field.offset, field.size);
}

FieldRecord &FieldRecord::SetNumber(std::string_view name, uint32_t value)
{
    const format::Field &field = FieldOfKind(name, Kind::Number);
    // The size is tested first because shifting a 32-bit value by 32 bits is undefined, and a
    // 4-byte field holds any uint32_t anyway. For a 2-byte field 70000 >> 16 is 1 and is refused,
    // while 65535 >> 16 is 0 and fits.
    if (field.size < 4 && value >> (8 * field.size) != 0) {
        Refuse<std::out_of_range>(std::string(name) + ": " + std::to_string(value) + " does not fit " +
                                  std::to_string(field.size) + " bytes");
    }
    StoreLittleEndian(bytes_.data() + field.offset, field.size, value);
    return *this;
}

std::vector<uint16_t> FieldRecord::Numbers(std::string_view name) const
{
    const format::Field &field = FieldOfKind(name, Kind::Numbers);
    std::vector<uint16_t> values;
    for (uint32_t i = 0; i < field.units(); i++) {
        // Each number takes 2 bytes with the low byte first, so number i starts 2 * i bytes into
        // the field.
        values.push_back(static_cast<uint16_t>(LoadLittleEndian(bytes_.data() + field.offset + 2 * i, 2)));
    }
    return values;
}

FieldRecord &FieldRecord::SetNumbers(std::string_view name, const std::vector<uint16_t> &values)
{
    const format::Field &field = FieldOfKind(name, Kind::Numbers);
    // The count must match exactly, and it is checked before the first store, so a refused call
    // leaves the record as it was.
    if (values.size() != field.units()) {
        Refuse<std::length_error>(std::string(name) + " holds " + std::to_string(field.units()) + " numbers, not " +
                                  std::to_string(values.size()));
    }
    for (uint32_t i = 0; i < field.units(); i++) {
        StoreLittleEndian(bytes_.data() + field.offset + 2 * i, 2, values[i]);
    }
    return *this;
}

// Reads one unit of a string field of either width, wherever it lies, also behind a terminator.
// The index counts units, not bytes.
uint16_t FieldRecord::Unit(std::string_view name, std::size_t index) const
{
    const format::Field &field = Field(name);
    if (!field.isString() || index >= field.units()) {
        Refuse<std::invalid_argument>(std::string(name) + " has no unit " + std::to_string(index));
    }
    return static_cast<uint16_t>(
        LoadLittleEndian(bytes_.data() + field.offset + field.unitSize() * index, field.unitSize()));
}

// Stores a single unit and leaves the rest of the field alone. Fixtures use it for contents
// SetWide cannot give, such as a unit behind the terminator.
FieldRecord &FieldRecord::SetUnit(std::string_view name, std::size_t index, uint16_t unit)
{
    const format::Field &field = Field(name);
    if (!field.isString() || index >= field.units()) {
        Refuse<std::invalid_argument>(std::string(name) + " has no unit " + std::to_string(index));
    }
    StoreLittleEndian(bytes_.data() + field.offset + field.unitSize() * index, field.unitSize(), unit);
    return *this;
}

std::u16string FieldRecord::Wide(std::string_view name) const
{
    FieldOfKind(name, Kind::Wide);
    std::u16string text;
    // The text ends at the first zero unit or at the end of the field, whichever comes first, so a
    // full field without a terminator is read whole and no further.
    for (std::size_t i = 0; i < Field(name).units(); i++) {
        char16_t unit = static_cast<char16_t>(Unit(name, i));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

FieldRecord &FieldRecord::SetWide(std::string_view name, const std::u16string &text)
{
    const format::Field &field = FieldOfKind(name, Kind::Wide);
    CheckFits(field, text);
    // The loop runs over the whole field, not just the text, so zeros replace what was there
    // before: "A4" written over "Letter" leaves nothing of "tter" behind.
    for (std::size_t i = 0; i < field.units(); i++) {
        SetUnit(name, i, i < text.size() ? text[i] : 0);
    }
    return *this;
}

std::string FieldRecord::Narrow(std::string_view name) const
{
    const format::Field &field = FieldOfKind(name, Kind::Narrow);
    const uint8_t *first = bytes_.data() + field.offset;
    // If there is no zero byte, std::find returns the end of the field, and the string is then the
    // full field.
    const uint8_t *end = std::find(first, first + field.size, 0);
    return std::string(first, end);
}

FieldRecord &FieldRecord::SetNarrow(std::string_view name, const std::string &text)
{
    const format::Field &field = FieldOfKind(name, Kind::Narrow);
    CheckFits(field, text);
    // As in SetWide, the remainder of the field is cleared; here size and units are the same, one
    // byte each.
    for (std::size_t i = 0; i < field.size; i++) {
        bytes_[field.offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
    }
    return *this;
}

// Gives the raw bytes of a field of any kind. The span points into this record, so writing to it
// changes the record, and it must not be used after the record is gone.
std::span<uint8_t> FieldRecord::Bytes(std::string_view name)
{
    const format::Field &field = Field(name);
    return std::span<uint8_t>(bytes_).subspan(field.offset, field.size);
}

std::span<const uint8_t> FieldRecord::Bytes(std::string_view name) const
{
    const format::Field &field = Field(name);
    return std::span<const uint8_t>(bytes_).subspan(field.offset, field.size);
}

// Copies raw bytes, so units behind a terminator come along, which Wide and SetWide would lose.
// The name must exist in both records, with fields of the same size, since the copy runs for the
// source's length.
FieldRecord &FieldRecord::CopyField(std::string_view name, const FieldRecord &from)
{
    std::span<const uint8_t> source = from.Bytes(name);
    std::copy(source.begin(), source.end(), Bytes(name).begin());
    return *this;
}

// A new header starts with the format's magic and version. BuildDataFile fills in the size and the
// count later, when the entries are known.
HeaderSpec::HeaderSpec() : FieldRecord(format::kHeaderFields, format::kHeaderSize)
{
    std::copy(std::begin(format::kMagic), std::end(format::kMagic), Bytes("magic").begin());
    SetNumber("version", format::kVersion);
}

std::vector<uint8_t> BuildDataFile(const DataFileSpec &spec)
{
    // The header is copied so that the computed size and count do not end up in the caller's spec.
    HeaderSpec header = spec.header;
    // A value given in the spec wins over the computed one, which is how a fixture makes a file
    // that contradicts itself. Trailing bytes are not part of the computed size: two entries give
    // 872 with or without them.
    header.SetNumber("totalSize",
                     spec.totalSize.value_or(format::DataFileSize(static_cast<uint32_t>(spec.entries.size()))));
    header.SetNumber("entryCount", spec.entryCount.value_or(static_cast<uint32_t>(spec.entries.size())));
    std::vector<uint8_t> out = header.bytes();
    out.reserve(format::kHeaderSize + format::kEntrySize * spec.entries.size() + spec.trailing.size());
    for (const EntrySpec &entry : spec.entries) {
        out.insert(out.end(), entry.bytes().begin(), entry.bytes().end());
    }
    out.insert(out.end(), spec.trailing.begin(), spec.trailing.end());
    return out;
}

// The reverse of BuildDataFile, made so that building the result again gives the same bytes, even
// for a file whose numbers disagree. It gives no value only when the header itself is cut short.
std::optional<DataFileSpec> ParseDataFile(const std::vector<uint8_t> &bytes)
{
    if (bytes.size() < format::kHeaderSize) {
        return std::nullopt;
    }
    DataFileSpec spec;
    std::copy(bytes.begin(), bytes.begin() + format::kHeaderSize, spec.header.bytes().begin());
    uint32_t totalSize = spec.header.Number("totalSize");
    uint32_t entryCount = spec.header.Number("entryCount");

    std::size_t wholeEntries = (bytes.size() - format::kHeaderSize) / format::kEntrySize;
    // The count in the file is not enough to go by: with a count of 257 in a file of 872 bytes,
    // (872 - 150) / 361 = 2 entries are read. A count of 1 in the same file reads one entry and
    // leaves the other 361 bytes as trailing.
    std::size_t readable = std::min<std::size_t>(entryCount, wholeEntries);
    auto at = bytes.begin() + format::kHeaderSize;
    for (std::size_t i = 0; i < readable; i++, at += format::kEntrySize) {
        EntrySpec entry;
        std::copy(at, at + format::kEntrySize, entry.bytes().begin());
        spec.entries.push_back(entry);
    }
    // The iterator now stands behind the last entry read, so this takes what remains, such as part
    // of an entry or entries beyond the count.
    spec.trailing.assign(at, bytes.end());

    // The count and the size are kept only where they differ from what BuildDataFile would
    // compute. A consistent file leaves both unset, so entries can be added to the spec and the
    // numbers follow.
    if (entryCount != spec.entries.size()) {
        spec.entryCount = entryCount;
    }
    if (totalSize != format::DataFileSize(static_cast<uint32_t>(spec.entries.size()))) {
        spec.totalSize = totalSize;
    }
    return spec;
}

EntrySpec MakeEntry(uint32_t seed, const std::u16string &key1, const std::u16string &key2)
{
    // Field number f of entry `seed` gets a value that no other field or entry of
    // a small fixture shares; strings read "<field name> <seed>".
    auto value = [seed](uint32_t field) { return seed * 0x10000u + field * 0x101u + 1u; };
    // Cutting the value to 16 bits drops the part that holds the seed, so the seed is mixed in
    // again. Field 1 of seed 1 gives 0x0102 ^ 0x3B = 0x0139.
    auto word = [&](uint32_t field) { return static_cast<uint16_t>(value(field) ^ (seed * 0x3Bu)); };
    auto byte = [&](uint32_t field) { return static_cast<uint8_t>(seed * 13u + field * 7u + 1u); };

    EntrySpec e;
    // Counts numbers, not fields: each element of an array and each byte of a block takes the next
    // one, while strings take none. A field inserted in the table therefore changes the values of
    // those after it.
    uint32_t number = 1;
    for (const format::Field &field : format::kEntryFields) {
        std::string text = std::string(field.name) + " " + std::to_string(seed);
        // One unit is left free, so that the generated strings always end with a terminator inside
        // the field.
        text.resize(std::min<std::size_t>(text.size(), field.units() - 1));
        switch (field.kind) {
        case Kind::Number:
            // The generator is chosen by the field's width, so SetNumber never gets a value too
            // large for it.
            e.SetNumber(field.name, field.size == 1 ? byte(number) : field.size == 2 ? word(number) : value(number));
            number++;
            break;
        case Kind::Numbers: {
            std::vector<uint16_t> words;
            for (std::size_t i = 0; i < field.units(); i++) {
                words.push_back(word(number++));
            }
            e.SetNumbers(field.name, words);
            break;
        }
        case Kind::Block:
        case Kind::Magic:
            for (uint8_t &b : e.Bytes(field.name)) {
                b = byte(number++);
            }
            break;
        case Kind::Wide: e.SetWide(field.name, std::u16string(text.begin(), text.end())); break;
        case Kind::Narrow: e.SetNarrow(field.name, text); break;
        }
    }
    // The keys are set after the loop, which has already put generated text in both of them.
    e.SetWide("keyName1", key1);
    e.SetWide("keyName2", key2);
    return e;
}

DataFileSpec MakeDataSet(uint8_t code1, uint8_t code2, const std::u16string &name, std::size_t entryCount,
                         uint32_t seed)
{
    DataFileSpec spec;
    HeaderSpec &h = spec.header;
    std::span<uint8_t> reserved = h.Bytes("reserved");
    for (std::size_t i = 0; i < reserved.size(); i++) {
        reserved[i] = static_cast<uint8_t>(seed * 17u + i);
    }
    h.SetNumber("setCode1", code1);
    h.SetNumber("setCode2", code2);
    h.SetWide("setName", name);
    for (uint32_t i = 1; i <= 4; i++) {
        // With seed 1, setValue2 becomes 0x01000000 + 0x02020202 = 0x03020202.
        h.SetNumber("setValue" + std::to_string(i), seed * 0x01000000u + i * 0x01010101u);
    }
    for (uint32_t i = 1; i <= 8; i++) {
        h.SetNumber("setWord" + std::to_string(i), static_cast<uint16_t>(seed * 0x100u + 0x11u * i));
    }
    std::vector<uint16_t> words;
    for (uint32_t i = 0; i < 10; i++) {
        words.push_back(static_cast<uint16_t>(seed * 0x100u + 0x80u + i));
    }
    h.SetNumbers("setWords", words);
    for (std::size_t i = 0; i < entryCount; i++) {
        // Each seed has a block of 1000 entry seeds: seed 1 starts at 1000 and seed 7 at 7000. Two
        // sets with different seeds share no keys as long as they stay below 1000 entries.
        uint32_t entrySeed = seed * 1000u + static_cast<uint32_t>(i);
        std::u16string index;
        for (char c : std::to_string(entrySeed)) {
            index.push_back(static_cast<char16_t>(c));
        }
        spec.entries.push_back(MakeEntry(entrySeed, u"key one " + index, u"key two " + index));
    }
    return spec;
}

void PutU32(std::vector<uint8_t> &bytes, std::size_t offset, uint32_t value)
{
    // Asking at() for the last of the four bytes checks the whole range before anything is
    // written; stepping back 3 gives the first one. In a vector of 14 bytes, offset 12 asks for
    // byte 15 and is refused.
    StoreLittleEndian(&bytes.at(offset + 3) - 3, 4, value);
}

}  // namespace zem
