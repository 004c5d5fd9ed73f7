// data_file_builder.cpp -- writing and reading data files field by field.
#include "data_file_builder.h"

#include <cstring>

namespace zem {

WideField32 Wide32(const std::u16string &text) { return MakeField<char16_t, 32>(text); }
WideField16 Wide16(const std::u16string &text) { return MakeField<char16_t, 16>(text); }
NarrowField16 Narrow16(const std::string &text) { return MakeField<char, 16>(text); }

namespace {

// Appends fields in file order, little-endian.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t> &out) : out_(out) {}

    void U8(uint8_t value) { out_.push_back(value); }
    void U16(uint16_t value)
    {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value)
    {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    template <std::size_t N> void Bytes(const std::array<uint8_t, N> &bytes)
    {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    template <std::size_t N> void Units(const std::array<uint16_t, N> &units)
    {
        for (uint16_t unit : units) U16(unit);
    }
    template <std::size_t N> void Wide(const StringField<char16_t, N> &field)
    {
        for (char16_t unit : field) U16(static_cast<uint16_t>(unit));
    }
    template <std::size_t N> void Narrow(const StringField<char, N> &field)
    {
        for (char unit : field) U8(static_cast<uint8_t>(unit));
    }

private:
    std::vector<uint8_t> &out_;
};

// Reads fields in file order; the caller has checked that they are there.
class ByteReader {
public:
    ByteReader(const std::vector<uint8_t> &in, std::size_t offset) : in_(in), at_(offset) {}

    uint8_t U8() { return in_[at_++]; }
    uint16_t U16()
    {
        uint16_t low = U8();
        return static_cast<uint16_t>(low | (U8() << 8));
    }
    uint32_t U32()
    {
        uint32_t low = U16();
        return low | (static_cast<uint32_t>(U16()) << 16);
    }
    template <std::size_t N> void Bytes(std::array<uint8_t, N> &bytes)
    {
        for (auto &byte : bytes) byte = U8();
    }
    template <std::size_t N> void Units(std::array<uint16_t, N> &units)
    {
        for (auto &unit : units) unit = U16();
    }
    template <std::size_t N> void Wide(StringField<char16_t, N> &field)
    {
        for (auto &unit : field) unit = static_cast<char16_t>(U16());
    }
    template <std::size_t N> void Narrow(StringField<char, N> &field)
    {
        for (auto &unit : field) unit = static_cast<char>(U8());
    }

private:
    const std::vector<uint8_t> &in_;
    std::size_t at_;
};

void WriteEntry(ByteWriter &w, const EntrySpec &e)
{
    w.Wide(e.keyName1);
    w.Wide(e.keyName2);
    w.Wide(e.text1);
    w.Wide(e.text2);
    w.Units(e.words);
    w.Units(e.wordQuad);
    w.U32(e.dword1);
    w.U32(e.dword2);
    w.U16(e.extWord);
    w.U8(e.extByte1);
    w.U8(e.extByte2);
    w.U8(e.extByte3);
    w.U16(e.extWord1);
    w.U16(e.extWord2);
    w.U16(e.extWord3);
    w.U16(e.extWord4);
    w.U16(e.extWord5);
    w.U32(e.extDword1);
    w.U32(e.extDword2);
    w.U16(e.extWord6);
    w.Bytes(e.extBlock1);
    w.Bytes(e.extBlock2);
    w.Narrow(e.extText1);
    w.Narrow(e.extText2);
    w.U16(e.extWord7);
}

EntrySpec ReadEntry(ByteReader &r)
{
    EntrySpec e;
    r.Wide(e.keyName1);
    r.Wide(e.keyName2);
    r.Wide(e.text1);
    r.Wide(e.text2);
    r.Units(e.words);
    r.Units(e.wordQuad);
    e.dword1 = r.U32();
    e.dword2 = r.U32();
    e.extWord = r.U16();
    e.extByte1 = r.U8();
    e.extByte2 = r.U8();
    e.extByte3 = r.U8();
    e.extWord1 = r.U16();
    e.extWord2 = r.U16();
    e.extWord3 = r.U16();
    e.extWord4 = r.U16();
    e.extWord5 = r.U16();
    e.extDword1 = r.U32();
    e.extDword2 = r.U32();
    e.extWord6 = r.U16();
    r.Bytes(e.extBlock1);
    r.Bytes(e.extBlock2);
    r.Narrow(e.extText1);
    r.Narrow(e.extText2);
    e.extWord7 = r.U16();
    return e;
}

uint32_t DerivedTotalSize(std::size_t entryCount)
{
    return static_cast<uint32_t>(kHeaderSize + kEntrySize * entryCount);
}

}  // namespace

std::vector<uint8_t> BuildDataFile(const DataFileSpec &spec)
{
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + kEntrySize * spec.entries.size() + spec.trailing.size());
    ByteWriter w(out);
    w.Bytes(spec.magic);
    w.U32(spec.version);
    w.U32(spec.totalSize.value_or(DerivedTotalSize(spec.entries.size())));
    w.U32(spec.entryCount.value_or(static_cast<uint32_t>(spec.entries.size())));
    w.Bytes(spec.reserved);
    w.U8(spec.setCode1);
    w.U8(spec.setCode2);
    w.Wide(spec.setName);
    for (uint32_t value : spec.setValues) w.U32(value);
    w.Units(spec.setWordN);
    w.Units(spec.setWords);
    for (const EntrySpec &entry : spec.entries) WriteEntry(w, entry);
    out.insert(out.end(), spec.trailing.begin(), spec.trailing.end());
    return out;
}

std::optional<DataFileSpec> ParseDataFile(const std::vector<uint8_t> &bytes)
{
    if (bytes.size() < kHeaderSize) {
        return std::nullopt;
    }
    DataFileSpec spec;
    ByteReader r(bytes, 0);
    r.Bytes(spec.magic);
    spec.version = r.U32();
    uint32_t totalSize = r.U32();
    uint32_t entryCount = r.U32();
    r.Bytes(spec.reserved);
    spec.setCode1 = r.U8();
    spec.setCode2 = r.U8();
    r.Wide(spec.setName);
    for (auto &value : spec.setValues) value = r.U32();
    r.Units(spec.setWordN);
    r.Units(spec.setWords);

    std::size_t wholeEntries = (bytes.size() - kHeaderSize) / kEntrySize;
    std::size_t readable = entryCount < wholeEntries ? entryCount : wholeEntries;
    ByteReader entries(bytes, kHeaderSize);
    for (std::size_t i = 0; i < readable; i++) spec.entries.push_back(ReadEntry(entries));
    spec.trailing.assign(bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + kEntrySize * readable),
                         bytes.end());

    if (entryCount != spec.entries.size()) spec.entryCount = entryCount;
    if (totalSize != DerivedTotalSize(spec.entries.size())) spec.totalSize = totalSize;
    return spec;
}

EntrySpec MakeEntry(uint32_t seed, const std::u16string &key1, const std::u16string &key2)
{
    // Field number f of entry `seed` gets a value that no other field or entry of
    // a small fixture shares.
    auto value = [seed](uint32_t field) { return seed * 0x10000u + field * 0x101u + 1u; };
    auto word = [&](uint32_t field) { return static_cast<uint16_t>(value(field) ^ (seed * 0x3Bu)); };
    auto byte = [&](uint32_t field) { return static_cast<uint8_t>(seed * 13u + field * 7u + 1u); };

    EntrySpec e;
    e.keyName1 = Wide32(key1);
    e.keyName2 = Wide32(key2);
    std::u16string number;
    for (char c : std::to_string(seed)) number.push_back(static_cast<char16_t>(c));
    e.text1 = Wide16(u"first " + number);
    e.text2 = Wide16(u"second " + number);
    uint32_t field = 1;
    for (auto &w : e.words) w = word(field++);
    for (auto &w : e.wordQuad) w = word(field++);
    e.dword1 = value(field++);
    e.dword2 = value(field++);
    e.extWord = word(field++);
    e.extByte1 = byte(field++);
    e.extByte2 = byte(field++);
    e.extByte3 = byte(field++);
    e.extWord1 = word(field++);
    e.extWord2 = word(field++);
    e.extWord3 = word(field++);
    e.extWord4 = word(field++);
    e.extWord5 = word(field++);
    e.extDword1 = value(field++);
    e.extDword2 = value(field++);
    e.extWord6 = word(field++);
    for (auto &b : e.extBlock1) b = byte(field++);
    for (auto &b : e.extBlock2) b = byte(field++);
    e.extText1 = Narrow16("ext one " + std::to_string(seed));
    e.extText2 = Narrow16("ext two " + std::to_string(seed));
    e.extWord7 = word(field++);
    return e;
}

DataFileSpec MakeDataSet(uint8_t code1, uint8_t code2, const std::u16string &name,
                         std::size_t entryCount, uint32_t seed)
{
    DataFileSpec spec;
    for (std::size_t i = 0; i < spec.reserved.size(); i++) {
        spec.reserved[i] = static_cast<uint8_t>(seed * 17u + i);
    }
    spec.setCode1 = code1;
    spec.setCode2 = code2;
    spec.setName = Wide32(name);
    for (std::size_t i = 0; i < spec.setValues.size(); i++) {
        spec.setValues[i] = seed * 0x01000000u + static_cast<uint32_t>(i + 1) * 0x01010101u;
    }
    for (std::size_t i = 0; i < spec.setWordN.size(); i++) {
        spec.setWordN[i] = static_cast<uint16_t>(seed * 0x100u + 0x11u * (i + 1));
    }
    for (std::size_t i = 0; i < spec.setWords.size(); i++) {
        spec.setWords[i] = static_cast<uint16_t>(seed * 0x100u + 0x80u + i);
    }
    for (std::size_t i = 0; i < entryCount; i++) {
        uint32_t entrySeed = seed * 1000u + static_cast<uint32_t>(i);
        std::u16string index;
        for (char c : std::to_string(entrySeed)) index.push_back(static_cast<char16_t>(c));
        spec.entries.push_back(MakeEntry(entrySeed, u"key one " + index, u"key two " + index));
    }
    return spec;
}

void PutU32(std::vector<uint8_t> &bytes, std::size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; i++) {
        bytes.at(offset + static_cast<std::size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
    }
}

}  // namespace zem
