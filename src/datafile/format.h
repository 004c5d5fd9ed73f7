// format.h -- the data-file format as data: every field of the header and of
// an entry, with its name, offset, size and kind.
//
// A data file is a 150-byte header followed by 1 to 256 entries of 361 bytes;
// entry k starts at file offset 150 + 361 x k. Everything is packed and
// little-endian, so 16- and 32-bit fields at odd offsets are normal. This table
// is the one statement of that layout: the library's validator, merge and
// fillers, the builder, zemtool and the tests all read it.
#ifndef ZEM_FORMAT_H
#define ZEM_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zem::format {

enum class Kind : uint8_t {
    Magic,    // four ASCII bytes
    Number,   // one unsigned integer of 1, 2 or 4 bytes
    Numbers,  // an array of unsigned 16-bit integers
    Block,    // opaque bytes, always moved whole
    Wide,     // UTF-16LE string, 2 bytes a unit, terminated within the field
    Narrow,   // 8-bit string in the system code page, terminated within the field
};

struct Field {
    std::string_view name;
    uint32_t offset;  // from the start of the file (header) or of the entry
    uint32_t size;    // in bytes
    Kind kind;

    constexpr uint32_t end() const { return offset + size; }
    constexpr bool isString() const { return kind == Kind::Wide || kind == Kind::Narrow; }
    // Bytes of one unit of a string or one element of an array.
    constexpr uint32_t unitSize() const { return kind == Kind::Wide || kind == Kind::Numbers ? 2 : 1; }
    constexpr uint32_t units() const { return size / unitSize(); }
};

inline constexpr uint32_t kHeaderSize = 150;
inline constexpr uint32_t kEntrySize = 361;
inline constexpr uint32_t kMaxEntryCount = 256;
inline constexpr char kMagic[4] = {'Z', 'E', 'M', 'F'};
inline constexpr uint32_t kVersion = 0x01000000;  // file bytes 00 00 00 01

// 150 + 361 x n, in the 32-bit arithmetic the format is defined in.
constexpr uint32_t DataFileSize(uint32_t entryCount) { return kHeaderSize + kEntrySize * entryCount; }
inline constexpr uint32_t kMaxDataFileSize = DataFileSize(kMaxEntryCount);  // 92,566

inline constexpr Field kHeaderFields[] = {
    {"magic", 0, 4, Kind::Magic},
    {"version", 4, 4, Kind::Number},
    {"totalSize", 8, 4, Kind::Number},
    {"entryCount", 12, 4, Kind::Number},
    {"reserved", 16, 16, Kind::Block},  // carried into a merged image, never read
    // The set information block, 0x20 to 0x95: setCode1, setCode2 and setName
    // identify the data set.
    {"setCode1", 32, 1, Kind::Number},
    {"setCode2", 33, 1, Kind::Number},
    {"setName", 34, 64, Kind::Wide},
    {"setValue1", 98, 4, Kind::Number},
    {"setValue2", 102, 4, Kind::Number},
    {"setValue3", 106, 4, Kind::Number},
    {"setValue4", 110, 4, Kind::Number},
    {"setWord1", 114, 2, Kind::Number},
    {"setWord2", 116, 2, Kind::Number},
    {"setWord3", 118, 2, Kind::Number},
    {"setWord4", 120, 2, Kind::Number},
    {"setWord5", 122, 2, Kind::Number},
    {"setWord6", 124, 2, Kind::Number},
    {"setWord7", 126, 2, Kind::Number},
    {"setWord8", 128, 2, Kind::Number},
    {"setWords", 130, 20, Kind::Numbers},
};

inline constexpr Field kEntryFields[] = {
    // The base part, 0x000 to 0x0FB.
    {"keyName1", 0, 64, Kind::Wide},
    {"keyName2", 64, 64, Kind::Wide},
    {"text1", 128, 32, Kind::Wide},
    {"text2", 160, 32, Kind::Wide},
    {"word01", 192, 2, Kind::Number},
    {"word02", 194, 2, Kind::Number},
    {"word03", 196, 2, Kind::Number},
    {"word04", 198, 2, Kind::Number},
    {"word05", 200, 2, Kind::Number},
    {"word06", 202, 2, Kind::Number},
    {"word07", 204, 2, Kind::Number},
    {"word08", 206, 2, Kind::Number},
    {"word09", 208, 2, Kind::Number},
    {"word10", 210, 2, Kind::Number},
    {"word11", 212, 2, Kind::Number},
    {"word12", 214, 2, Kind::Number},
    {"word13", 216, 2, Kind::Number},
    {"word14", 218, 2, Kind::Number},
    {"word15", 220, 2, Kind::Number},
    {"word16", 222, 2, Kind::Number},
    {"word17", 224, 2, Kind::Number},
    {"word18", 226, 2, Kind::Number},
    {"word19", 228, 2, Kind::Number},
    {"word20", 230, 2, Kind::Number},
    {"word21", 232, 2, Kind::Number},
    {"word22", 234, 2, Kind::Number},
    {"wordQuad", 236, 8, Kind::Numbers},
    {"dword1", 244, 4, Kind::Number},
    {"dword2", 248, 4, Kind::Number},
    // The extension, 0x0FC to 0x168, which only enumeration level 3 reports.
    {"extWord", 252, 2, Kind::Number},
    {"extByte1", 254, 1, Kind::Number},
    {"extByte2", 255, 1, Kind::Number},
    {"extByte3", 256, 1, Kind::Number},
    {"extWord1", 257, 2, Kind::Number},
    {"extWord2", 259, 2, Kind::Number},
    {"extWord3", 261, 2, Kind::Number},
    {"extWord4", 263, 2, Kind::Number},
    {"extWord5", 265, 2, Kind::Number},
    {"extDword1", 267, 4, Kind::Number},
    {"extDword2", 271, 4, Kind::Number},
    {"extWord6", 275, 2, Kind::Number},
    {"extBlock1", 277, 20, Kind::Block},
    {"extBlock2", 297, 30, Kind::Block},
    {"extText1", 327, 16, Kind::Narrow},
    {"extText2", 343, 16, Kind::Narrow},
    {"extWord7", 359, 2, Kind::Number},
};

// The field of that name, or null.
constexpr const Field *FindField(std::span<const Field> fields, std::string_view name)
{
    for (const Field &field : fields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

// Compile-time lookups: a name the table does not hold fails the build.
consteval Field HeaderField(std::string_view name) { return *FindField(kHeaderFields, name); }
consteval Field EntryField(std::string_view name) { return *FindField(kEntryFields, name); }

// Whether the fields follow one another from offset 0 without a gap or an
// overlap, end exactly at `size`, and carry distinct names.
constexpr bool TilesExactly(std::span<const Field> fields, uint32_t size)
{
    uint32_t next = 0;
    for (std::size_t i = 0; i < fields.size(); i++) {
        const Field &field = fields[i];
        bool sizeFits = field.kind == Kind::Number ? field.size == 1 || field.size == 2 || field.size == 4
                                                   : field.size % field.unitSize() == 0;
        if (field.offset != next || field.size == 0 || !sizeFits) {
            return false;
        }
        for (std::size_t j = 0; j < i; j++) {
            if (fields[j].name == field.name) {
                return false;
            }
        }
        next = field.end();
    }
    return next == size;
}
static_assert(TilesExactly(kHeaderFields, kHeaderSize));
static_assert(TilesExactly(kEntryFields, kEntrySize));

// What a validator reads before it trusts totalSize: magic to entryCount.
inline constexpr uint32_t kFixedHeaderSize = HeaderField("entryCount").end();  // 16 bytes
static_assert(kFixedHeaderSize == 16);

}  // namespace zem::format

#endif
