// record_layouts.h -- the five output records as data: for each, the header or
// entry fields it reports, in record order.
//
// A record is packed, and each of its fields has the size and kind of the field
// it is taken from, so the list of names fixes every offset. The fillers, zemtool
// and the tests' expected records all read these lists; the checks below hold
// them to the structures of zem.h.
#ifndef ZEM_RECORD_LAYOUTS_H
#define ZEM_RECORD_LAYOUTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "format.h"
#include "zem.h"

namespace zem::records {

// One field of a record: its name, offset in the record, size and kind, and
// where the filler takes it from (header offsets count from the image's start,
// entry offsets from the entry's).
struct RecordField {
    format::Field field;
    uint32_t sourceOffset;
};

template <std::size_t N>
consteval std::array<RecordField, N> PackRecord(std::span<const format::Field> source,
                                                const std::string_view (&names)[N])
{
    std::array<RecordField, N> fields{};
    uint32_t offset = 0;
    for (std::size_t i = 0; i < N; i++) {
        const format::Field &from = *format::FindField(source, names[i]);
        fields[i] = {{from.name, offset, from.size, from.kind}, from.offset};
        offset += from.size;
    }
    return fields;
}

inline constexpr std::string_view kSetInfo1Names[] = {
    "setCode1",  "setCode2",  "setName",   "setValue1", "setValue2", "setValue3",
    "setValue4", "setWord1",  "setWord2",  "setWord3",  "setWord4",  "setWord5",
    "setWord6",  "setWord7",  "setWord8",  "setWords"};
inline constexpr std::string_view kSetInfo2Names[] = {"setCode1", "setCode2", "setName", "setValue4"};

inline constexpr std::string_view kEntry1Names[] = {
    "keyName1", "keyName2", "text1",  "text2",  "word01", "word02",   "word03", "word04",
    "word05",   "word06",   "word07", "word08", "word09", "word10",   "word11", "word12",
    "word13",   "word14",   "word15", "word16", "word17", "word18",   "word19", "word20",
    "word21",   "word22",   "wordQuad", "dword1", "dword2"};
inline constexpr std::string_view kEntry2Names[] = {
    "keyName1", "keyName2", "word01", "word02", "word03",
    "word07",   "word18",   "wordQuad", "dword1", "dword2"};
inline constexpr std::string_view kEntry3Names[] = {
    "keyName1",  "keyName2",  "word01",    "word02",   "word03",   "word05",   "word07",
    "word11",    "word12",    "dword1",    "dword2",   "extWord",  "extByte1", "extByte2",
    "extByte3",  "extWord1",  "extWord2",  "extWord3", "extWord4", "extWord5", "extDword1",
    "extDword2", "extWord6",  "extBlock1", "extBlock2", "extText1", "extText2", "extWord7"};

inline constexpr auto kSetInfo1 = PackRecord(format::kHeaderFields, kSetInfo1Names);
inline constexpr auto kSetInfo2 = PackRecord(format::kHeaderFields, kSetInfo2Names);
inline constexpr auto kEntry1 = PackRecord(format::kEntryFields, kEntry1Names);
inline constexpr auto kEntry2 = PackRecord(format::kEntryFields, kEntry2Names);
inline constexpr auto kEntry3 = PackRecord(format::kEntryFields, kEntry3Names);

template <std::size_t N> constexpr uint32_t RecordSize(const std::array<RecordField, N> &fields)
{
    return fields[N - 1].field.end();
}

// The position of the record's field of that name, or N when it has none.
// (An index rather than a pointer: compilers that instrument addresses do not
// fold pointer comparisons in constant expressions.)
template <std::size_t N>
constexpr std::size_t RecordFieldIndex(const std::array<RecordField, N> &fields, std::string_view name)
{
    for (std::size_t i = 0; i < N; i++) {
        if (fields[i].field.name == name) {
            return i;
        }
    }
    return N;
}

// Whether the record's field of that name stands at `offset` with `size` bytes.
template <std::size_t N>
constexpr bool FieldIsAt(const std::array<RecordField, N> &fields, std::string_view name, std::size_t offset,
                         std::size_t size)
{
    std::size_t i = RecordFieldIndex(fields, name);
    return i < N && fields[i].field.offset == offset && fields[i].field.size == size;
}

// The layouts of zem.h, checked field by field: offset and size of every
// member, and the size of the whole record.
#define ZEM_CHECK_RECORD_FIELD(layout, record, member)                                               \
    static_assert(FieldIsAt(layout, #member, offsetof(record, member), sizeof(((record *)nullptr)->member)), \
                  #record "." #member " differs from its layout")

static_assert(RecordSize(kSetInfo1) == sizeof(ZEM_SET_INFO_1));
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setCode1);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setCode2);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setName);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setValue1);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setValue2);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setValue3);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setValue4);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setWord1);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setWord2);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setWord3);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setWord4);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setWord5);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setWord6);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setWord7);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setWord8);
ZEM_CHECK_RECORD_FIELD(kSetInfo1, ZEM_SET_INFO_1, setWords);

static_assert(RecordSize(kSetInfo2) == sizeof(ZEM_SET_INFO_2));
ZEM_CHECK_RECORD_FIELD(kSetInfo2, ZEM_SET_INFO_2, setCode1);
ZEM_CHECK_RECORD_FIELD(kSetInfo2, ZEM_SET_INFO_2, setCode2);
ZEM_CHECK_RECORD_FIELD(kSetInfo2, ZEM_SET_INFO_2, setName);
ZEM_CHECK_RECORD_FIELD(kSetInfo2, ZEM_SET_INFO_2, setValue4);

static_assert(RecordSize(kEntry1) == sizeof(ZEM_ENTRY_1));
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, keyName1);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, keyName2);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, text1);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, text2);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word01);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word02);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word03);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word04);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word05);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word06);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word07);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word08);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word09);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word10);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word11);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word12);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word13);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word14);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word15);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word16);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word17);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word18);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word19);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word20);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word21);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, word22);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, wordQuad);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, dword1);
ZEM_CHECK_RECORD_FIELD(kEntry1, ZEM_ENTRY_1, dword2);

static_assert(RecordSize(kEntry2) == sizeof(ZEM_ENTRY_2));
ZEM_CHECK_RECORD_FIELD(kEntry2, ZEM_ENTRY_2, keyName1);
ZEM_CHECK_RECORD_FIELD(kEntry2, ZEM_ENTRY_2, keyName2);
ZEM_CHECK_RECORD_FIELD(kEntry2, ZEM_ENTRY_2, word01);
ZEM_CHECK_RECORD_FIELD(kEntry2, ZEM_ENTRY_2, word02);
ZEM_CHECK_RECORD_FIELD(kEntry2, ZEM_ENTRY_2, word03);
ZEM_CHECK_RECORD_FIELD(kEntry2, ZEM_ENTRY_2, word07);
ZEM_CHECK_RECORD_FIELD(kEntry2, ZEM_ENTRY_2, word18);
ZEM_CHECK_RECORD_FIELD(kEntry2, ZEM_ENTRY_2, wordQuad);
ZEM_CHECK_RECORD_FIELD(kEntry2, ZEM_ENTRY_2, dword1);
ZEM_CHECK_RECORD_FIELD(kEntry2, ZEM_ENTRY_2, dword2);

static_assert(RecordSize(kEntry3) == sizeof(ZEM_ENTRY_3));
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, keyName1);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, keyName2);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, word01);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, word02);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, word03);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, word05);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, word07);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, word11);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, word12);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, dword1);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, dword2);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extWord);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extByte1);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extByte2);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extByte3);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extWord1);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extWord2);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extWord3);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extWord4);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extWord5);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extDword1);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extDword2);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extWord6);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extBlock1);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extBlock2);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extText1);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extText2);
ZEM_CHECK_RECORD_FIELD(kEntry3, ZEM_ENTRY_3, extWord7);
#undef ZEM_CHECK_RECORD_FIELD

}  // namespace zem::records

#endif
