// entry_overrides.cpp -- the override test of the merge, and its copies.
#include "datafile/entry_overrides.h"

#include <cstring>

#include "common/byte_order.h"
#include "common/force_inline.h"
#include "common/zero_units.h"
#include "datafile/image_fields.h"

namespace zem {
namespace {

using format::EntryField;
using format::HeaderField;

constexpr format::Field kKeyName1 = EntryField("keyName1");
constexpr format::Field kKeyName2 = EntryField("keyName2");
constexpr format::Field kSetCode1 = HeaderField("setCode1");
constexpr format::Field kSetCode2 = HeaderField("setCode2");
constexpr format::Field kSetName = HeaderField("setName");
constexpr uint32_t kKeyUnits = kKeyName1.units();
static_assert(kKeyName2.units() == kKeyUnits);

// The override test asked of every pair would take up to 256 x 256 pairs of
// comparisons. Instead the companion's keys are hashed once into two small
// open-addressing tables on the stack, and each base key is looked up there;
// equal hashes are confirmed by comparing the fields, so the result is exactly
// the pairwise one. (With every key shared, hashing and looking up are nearly
// all of a merge's instructions, so each key is hashed four units a step; the
// figures are in docs/PERFORMANCE.md.)
constexpr uint32_t kKeyTableSlots = 512;  // a power of two, twice the most companion entries
static_assert(kKeyTableSlots >= 2 * format::kMaxEntryCount && (kKeyTableSlots & (kKeyTableSlots - 1)) == 0);

struct KeySlot {
    uint32_t hash;
    uint32_t entryPlusOne;  // 0 marks an empty slot
};

struct KeyTable {
    KeySlot slots[kKeyTableSlots];
};

// A hash of the units before the terminator, or all of them: exactly the units
// WideFieldsEqual compares, so equal fields hash alike. The field is taken
// eight bytes (four units) at a time; in the word that holds the terminator,
// the terminator and everything after it are masked off. The word is loaded
// little-endian, so its lowest lane is its first unit on any machine.
ZEM_FORCE_INLINE uint32_t HashKey(const uint8_t *field)
{
    // One multiply a word, and the mixing that spreads high bits downward only
    // once at the end: the hashing is most of a merge's instructions.
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    uint64_t hash = 0x243F6A8885A308D3u;
    for (uint32_t offset = 0; offset < 2 * kKeyUnits; offset += 8) {
        uint64_t word = LoadLittleEndian<uint64_t>(field + offset);
        uint64_t zeros = ZeroUnitFlags<char16_t>(word);
        if (zeros != 0) {
            hash = (hash ^ (word & UnitsBeforeZeroMask<char16_t>(zeros))) * kMultiplier;
            break;
        }
        hash = (hash ^ word) * kMultiplier;
    }
    hash ^= hash >> 32;
    hash *= kMultiplier;
    return static_cast<uint32_t>(hash >> 32);
}

void InsertKey(KeyTable &table, uint32_t hash, uint32_t entry)
{
    uint32_t slot = hash & (kKeyTableSlots - 1);
    while (table.slots[slot].entryPlusOne != 0) {
        slot = (slot + 1) & (kKeyTableSlots - 1);
    }
    table.slots[slot] = {hash, entry + 1};
}

// Every companion entry's key at keyOffset, hashed into an empty table.
void FillKeyTable(KeyTable &table, const uint8_t *companion, uint32_t companionCount, uint32_t keyOffset)
{
    std::memset(&table, 0, sizeof table);
    for (uint32_t j = 0; j < companionCount; j++) {
        InsertKey(table, HashKey(EntryOf(companion, j) + keyOffset), j);
    }
}

// The comparison behind WideFieldsEqual, compiled into the key lookup: called
// out of line there, its call is a large share of a merge's instructions.
ZEM_FORCE_INLINE bool UnitsEqual(const uint8_t *a, const uint8_t *b, uint32_t units)
{
    // Four units at a time while the words agree and hold no terminator; the
    // word where either ends or they differ is settled unit by unit.
    uint32_t i = 0;
    for (; i + 4 <= units; i += 4) {
        uint64_t wordA, wordB;
        std::memcpy(&wordA, a + 2 * i, sizeof wordA);
        std::memcpy(&wordB, b + 2 * i, sizeof wordB);
        if (wordA != wordB || WordHasZeroUnit<char16_t>(wordA)) {
            break;
        }
    }
    for (; i < units; i++) {
        uint16_t unitA = ReadLittleEndian16(a + 2 * i);
        if (unitA != ReadLittleEndian16(b + 2 * i)) {
            return false;
        }
        if (unitA == 0) {
            return true;
        }
    }
    return true;
}

// The first companion entry, in file order, whose key at keyOffset equals the
// base entry's, plus one; 0 when none does. Equal keys hash alike and start
// their probe at the same slot, and entries went in in file order, so the
// first equal key a probe meets belongs to the earliest such entry.
uint32_t FindKey(const KeyTable &table, const uint8_t *companion, const uint8_t *baseEntry, uint32_t keyOffset)
{
    uint32_t hash = HashKey(baseEntry + keyOffset);
    uint32_t slot = hash & (kKeyTableSlots - 1);
    while (table.slots[slot].entryPlusOne != 0) {
        const KeySlot &candidate = table.slots[slot];
        if (candidate.hash == hash &&
            UnitsEqual(EntryOf(companion, candidate.entryPlusOne - 1) + keyOffset, baseEntry + keyOffset, kKeyUnits)) {
            return candidate.entryPlusOne;
        }
        slot = (slot + 1) & (kKeyTableSlots - 1);
    }
    return 0;
}

}  // namespace

bool WideFieldsEqual(const uint8_t *a, const uint8_t *b, uint32_t units) { return UnitsEqual(a, b, units); }

const format::Field *DataSetDifference(const uint8_t *a, const uint8_t *b)
{
    if (a[kSetCode1.offset] != b[kSetCode1.offset]) {
        return &kSetCode1;
    }
    if (a[kSetCode2.offset] != b[kSetCode2.offset]) {
        return &kSetCode2;
    }
    return WideFieldsEqual(a + kSetName.offset, b + kSetName.offset, kSetName.units()) ? nullptr : &kSetName;
}

namespace {

// The count in both its forms, each compiled on its own so that the merge's
// loop carries nothing an inspection needs.
template <OverrideDetail kDetail>
uint32_t Count(const uint8_t *companion, const uint8_t *base, OverrideMarks &marks, uint32_t stopAbove)
{
    constexpr bool kFirstMatch = kDetail == OverrideDetail::FirstMatch;
    uint32_t companionCount = EntryCountOf(companion);
    uint32_t baseCount = EntryCountOf(base);
    // The merge builds the keyName2 table only when a base entry's keyName1
    // finds no match: where every base entry is overridden by its first key,
    // it is never needed.
    KeyTable keys1, keys2;
    FillKeyTable(keys1, companion, companionCount, kKeyName1.offset);
    bool keys2Filled = false;
    uint32_t survivors = 0;
    for (uint32_t i = 0; i < baseCount; i++) {
        const uint8_t *baseEntry = EntryOf(base, i);
        uint32_t match = FindKey(keys1, companion, baseEntry, kKeyName1.offset);
        MatchedKey key = MatchedKey::KeyName1;
        if (kFirstMatch || match == 0) {
            if (!keys2Filled) {
                FillKeyTable(keys2, companion, companionCount, kKeyName2.offset);
                keys2Filled = true;
            }
            uint32_t match2 = FindKey(keys2, companion, baseEntry, kKeyName2.offset);
            if (match2 != 0 && (match == 0 || match2 < match)) {
                match = match2;
                key = MatchedKey::KeyName2;
            }
        }
        marks.replacedBy[i] = static_cast<uint16_t>(match);
        if constexpr (kFirstMatch) {
            marks.key[i] = match != 0 ? key : MatchedKey::None;
        }
        survivors += match != 0 ? 0u : 1u;
        if (!kFirstMatch && companionCount + survivors > stopAbove) {
            break;
        }
    }
    return companionCount + survivors;
}

}  // namespace

uint32_t CountMergedEntries(const uint8_t *companion, const uint8_t *base, OverrideMarks &marks, uint32_t stopAbove,
                            OverrideDetail detail)
{
    return detail == OverrideDetail::FirstMatch ? Count<OverrideDetail::FirstMatch>(companion, base, marks, stopAbove)
                                                : Count<OverrideDetail::ForMerge>(companion, base, marks, stopAbove);
}

void AppendSurvivingEntries(const uint8_t *base, const OverrideMarks &marks, uint8_t *destination)
{
    uint32_t baseCount = EntryCountOf(base);
    for (uint32_t i = 0; i < baseCount; i++) {
        if (marks.replacedBy[i] == 0) {
            std::memcpy(destination, EntryOf(base, i), format::kEntrySize);
            destination += format::kEntrySize;
        }
    }
}

}  // namespace zem
