// record_layouts.h -- the five output records as data: for each, one row per
// member of its zem.h structure, in record order, naming the header or entry
// field the member is taken from.
//
// A row carries the member's name, offset and size as zem.h declares them. A
// record is packed and each member has the size and kind of its source field,
// so the rows also fix the layout; building it checks, member by member, that
// zem.h agrees. The fillers, zemtool and the tests read these layouts.
#ifndef ZEM_RECORD_LAYOUTS_H
#define ZEM_RECORD_LAYOUTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "datafile/format.h"
#include "zem.h"

namespace zem::records {

// One field of a record: its name, offset in the record, size and kind, and
// where the filler takes it from (header offsets count from the image's start,
// entry offsets from the entry's).
struct RecordField {
    format::Field field;
    uint32_t sourceOffset;
};

// One member of a zem.h record, named as the field it is taken from.
struct RecordMember {
    std::string_view name;
    std::size_t offset;
    std::size_t size;
};

#define ZEM_RECORD_MEMBER(record, member) \
    ::zem::records::RecordMember { #member, offsetof(record, member), sizeof(((record *)nullptr)->member) }

// The first member that zem.h places elsewhere than the packed layout of the
// source fields, or N when all agree and the record is `recordSize` bytes.
template <std::size_t N> consteval std::size_t
FirstMemberOutOfPlace(std::span<const format::Field> source, const RecordMember (&members)[N], std::size_t recordSize)
{
    // Fields are found by index, not by pointer: compilers that instrument
    // addresses do not fold pointer comparisons in constant expressions.
    std::size_t offset = 0;
    for (std::size_t i = 0; i < N; i++) {
        std::size_t from = 0;
        while (from < source.size() && source[from].name != members[i].name) {
            from++;
        }
        if (from == source.size() || members[i].offset != offset || members[i].size != source[from].size) {
            return i;
        }
        offset += source[from].size;
    }
    return offset == recordSize ? N : N + 1;
}

// The layout the rows describe: each member at the next offset, with its
// source field's size and kind. A name the source does not hold fails the build.
template <std::size_t N>
consteval std::array<RecordField, N> PackRecord(std::span<const format::Field> source, const RecordMember (&members)[N])
{
    std::array<RecordField, N> fields{};
    uint32_t offset = 0;
    for (std::size_t i = 0; i < N; i++) {
        const format::Field &from = *format::FindField(source, members[i].name);
        fields[i] = {{from.name, offset, from.size, from.kind}, from.offset};
        offset += from.size;
    }
    return fields;
}

inline constexpr RecordMember kSetInfo1Members[] = {
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setCode1),  ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setCode2),
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setName),   ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setValue1),
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setValue2), ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setValue3),
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setValue4), ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setWord1),
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setWord2),  ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setWord3),
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setWord4),  ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setWord5),
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setWord6),  ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setWord7),
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setWord8),  ZEM_RECORD_MEMBER(ZEM_SET_INFO_1, setWords),
};

inline constexpr RecordMember kSetInfo2Members[] = {
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_2, setCode1),
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_2, setCode2),
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_2, setName),
    ZEM_RECORD_MEMBER(ZEM_SET_INFO_2, setValue4),
};

inline constexpr RecordMember kEntry1Members[] = {
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, keyName1), ZEM_RECORD_MEMBER(ZEM_ENTRY_1, keyName2),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, text1),    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, text2),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word01),   ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word02),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word03),   ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word04),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word05),   ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word06),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word07),   ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word08),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word09),   ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word10),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word11),   ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word12),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word13),   ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word14),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word15),   ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word16),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word17),   ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word18),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word19),   ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word20),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word21),   ZEM_RECORD_MEMBER(ZEM_ENTRY_1, word22),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, wordQuad), ZEM_RECORD_MEMBER(ZEM_ENTRY_1, dword1),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_1, dword2),
};

inline constexpr RecordMember kEntry2Members[] = {
    ZEM_RECORD_MEMBER(ZEM_ENTRY_2, keyName1), ZEM_RECORD_MEMBER(ZEM_ENTRY_2, keyName2),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_2, word01),   ZEM_RECORD_MEMBER(ZEM_ENTRY_2, word02),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_2, word03),   ZEM_RECORD_MEMBER(ZEM_ENTRY_2, word07),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_2, word18),   ZEM_RECORD_MEMBER(ZEM_ENTRY_2, wordQuad),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_2, dword1),   ZEM_RECORD_MEMBER(ZEM_ENTRY_2, dword2),
};

inline constexpr RecordMember kEntry3Members[] = {
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, keyName1),  ZEM_RECORD_MEMBER(ZEM_ENTRY_3, keyName2),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, word01),    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, word02),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, word03),    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, word05),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, word07),    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, word11),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, word12),    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, dword1),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, dword2),    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extWord),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extByte1),  ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extByte2),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extByte3),  ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extWord1),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extWord2),  ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extWord3),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extWord4),  ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extWord5),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extDword1), ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extDword2),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extWord6),  ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extBlock1),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extBlock2), ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extText1),
    ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extText2),  ZEM_RECORD_MEMBER(ZEM_ENTRY_3, extWord7),
};
#undef ZEM_RECORD_MEMBER

template <std::size_t N> constexpr std::size_t RowCount(const RecordMember (&)[N]) { return N; }

// zem.h against the packed layouts: a failure names the first member out of
// place (its row number; one past the last row means the record's size).
static_assert(FirstMemberOutOfPlace(format::kHeaderFields, kSetInfo1Members, sizeof(ZEM_SET_INFO_1)) ==
              RowCount(kSetInfo1Members));
static_assert(FirstMemberOutOfPlace(format::kHeaderFields, kSetInfo2Members, sizeof(ZEM_SET_INFO_2)) ==
              RowCount(kSetInfo2Members));
static_assert(FirstMemberOutOfPlace(format::kEntryFields, kEntry1Members, sizeof(ZEM_ENTRY_1)) ==
              RowCount(kEntry1Members));
static_assert(FirstMemberOutOfPlace(format::kEntryFields, kEntry2Members, sizeof(ZEM_ENTRY_2)) ==
              RowCount(kEntry2Members));
static_assert(FirstMemberOutOfPlace(format::kEntryFields, kEntry3Members, sizeof(ZEM_ENTRY_3)) ==
              RowCount(kEntry3Members));

inline constexpr auto kSetInfo1 = PackRecord(format::kHeaderFields, kSetInfo1Members);
inline constexpr auto kSetInfo2 = PackRecord(format::kHeaderFields, kSetInfo2Members);
inline constexpr auto kEntry1 = PackRecord(format::kEntryFields, kEntry1Members);
inline constexpr auto kEntry2 = PackRecord(format::kEntryFields, kEntry2Members);
inline constexpr auto kEntry3 = PackRecord(format::kEntryFields, kEntry3Members);

template <std::size_t N> constexpr uint32_t RecordSize(const std::array<RecordField, N> &fields)
{
    return fields[N - 1].field.end();
}

// A level a host can ask for and the record it gets there.
struct LevelLayout {
    uint32_t level;
    std::span<const RecordField> fields;

    constexpr uint32_t recordSize() const { return fields.back().field.end(); }
};

// The levels, in order, counted from 1: the one list the queries' tables,
// zemtool, the page and the tests read.
inline constexpr LevelLayout kInfoLevels[] = {{1, kSetInfo1}, {2, kSetInfo2}};
inline constexpr LevelLayout kEntryLevels[] = {{1, kEntry1}, {2, kEntry2}, {3, kEntry3}};

// The layout of a level, or null for a level the queries do not offer.
template <std::size_t N> constexpr const LevelLayout *FindLevel(const LevelLayout (&levels)[N], uint32_t level)
{
    for (const LevelLayout &offered : levels) {
        if (offered.level == level) {
            return &offered;
        }
    }
    return nullptr;
}

}  // namespace zem::records

#endif
