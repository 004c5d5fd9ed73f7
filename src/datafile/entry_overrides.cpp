// entry_overrides.cpp -- the override test of the merge, and its copies.
#include "datafile/entry_overrides.h"

#include <cstring>

#include "common/force_inline.h"
#include "datafile/image_fields.h"
#include "datafile/key_digest.h"

namespace zem {
namespace {

using format::EntryField;
using format::HeaderField;

constexpr format::Field kKeyName1 = EntryField("keyName1");
constexpr format::Field kKeyName2 = EntryField("keyName2");
constexpr format::Field kSetCode1 = HeaderField("setCode1");
constexpr format::Field kSetCode2 = HeaderField("setCode2");
constexpr format::Field kSetName = HeaderField("setName");

// The override test asked of every pair would take up to 256 x 256 pairs of
// comparisons. Instead the companion's keys are hashed once into two small
// open-addressing tables on the stack, and each base key is looked up there;
// a candidate whose hash agrees is confirmed by comparing the fields, so the
// result is exactly the pairwise one. With every key shared, hashing and
// looking up are nearly all of a merge's instructions: key_digest.h hashes
// and compares a key sixteen bytes at a time where SSE2 is there, and both
// are compiled into the lookup (docs/PERFORMANCE.md has the figures).
constexpr uint32_t kKeyTableSlots = 1024;  // a power of two, four times the most companion entries
constexpr uint32_t kSlotBits = 10;
static_assert(kKeyTableSlots == 1u << kSlotBits && kKeyTableSlots >= 4 * format::kMaxEntryCount);

// A slot is its companion entry + 1 (0 when empty) and a tag, sixteen bits of
// the key's hash that the slot's position does not say: a probe compares only
// the candidates whose tag agrees. A table at most a quarter full keeps the
// probes short. Only the entries are cleared; a tag is read only where its
// entry was written. 4 KiB a table.
struct KeyTable {
    uint16_t entryPlusOne[kKeyTableSlots];
    uint16_t tag[kKeyTableSlots];
};
static_assert(format::kMaxEntryCount < UINT16_MAX);

// The slot from the hash's top bits, the tag from its low half.
ZEM_FORCE_INLINE uint32_t HomeSlot(uint32_t hash) { return hash >> (32 - kSlotBits); }
ZEM_FORCE_INLINE uint16_t TagOf(uint32_t hash) { return static_cast<uint16_t>(hash); }

// Every companion entry's key at keyOffset, hashed into an empty table.
void FillKeyTable(KeyTable &table, const uint8_t *companion, uint32_t companionCount, uint32_t keyOffset)
{
    std::memset(table.entryPlusOne, 0, sizeof table.entryPlusOne);
    const uint8_t *key = EntryOf(companion, 0) + keyOffset;
    for (uint32_t entryPlusOne = 1; entryPlusOne <= companionCount; entryPlusOne++, key += format::kEntrySize) {
        uint32_t hash = Keys::Of(key).hash;
        uint32_t slot = HomeSlot(hash);
        while (table.entryPlusOne[slot] != 0) {
            slot = (slot + 1) & (kKeyTableSlots - 1);
        }
        table.entryPlusOne[slot] = static_cast<uint16_t>(entryPlusOne);
        table.tag[slot] = TagOf(hash);
    }
}

// The first companion entry, in file order, whose key at keyOffset equals
// `key`, plus one; 0 when none does. Equal keys hash alike and start their
// probe at the same slot, and entries went in in file order, so the first
// equal key a probe meets belongs to the earliest such entry.
ZEM_FORCE_INLINE uint32_t FindKey(const KeyTable &table, const uint8_t *companion, const uint8_t *key,
                                  uint32_t keyOffset)
{
    const Keys::Digest digest = Keys::Of(key);
    const uint16_t tag = TagOf(digest.hash);
    uint32_t slot = HomeSlot(digest.hash);
    for (;;) {
        uint32_t candidate = table.entryPlusOne[slot];
        if (candidate == 0) {
            return 0;
        }
        if (table.tag[slot] == tag && Keys::Equal(EntryOf(companion, candidate - 1) + keyOffset, key, digest)) {
            return candidate;
        }
        slot = (slot + 1) & (kKeyTableSlots - 1);
    }
}

}  // namespace

bool WideFieldsEqual(const uint8_t *a, const uint8_t *b, uint32_t units) { return WideUnitsEqual(a, b, units); }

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

// The merge's count: which base entries some companion entry overrides, each
// with one entry that does. The keyName2 table is built only when a base
// entry's keyName1 finds no match: where every base entry is overridden by
// its first key, it is never needed. The count stops as soon as it exceeds
// stopAbove. The two counts are functions of their own, so that the merge's
// loop carries nothing an inspection needs.
uint32_t CountForMerge(const uint8_t *companion, const uint8_t *base, OverrideMarks &marks, uint32_t stopAbove)
{
    uint32_t companionCount = EntryCountOf(companion);
    uint32_t baseCount = EntryCountOf(base);
    KeyTable keys1, keys2;
    FillKeyTable(keys1, companion, companionCount, kKeyName1.offset);
    bool keys2Filled = false;
    uint32_t survivors = 0;
    const uint8_t *baseEntry = EntryOf(base, 0);
    for (uint32_t i = 0; i < baseCount; i++, baseEntry += format::kEntrySize) {
        uint32_t match = FindKey(keys1, companion, baseEntry + kKeyName1.offset, kKeyName1.offset);
        if (match == 0) {
            if (!keys2Filled) {
                FillKeyTable(keys2, companion, companionCount, kKeyName2.offset);
                keys2Filled = true;
            }
            match = FindKey(keys2, companion, baseEntry + kKeyName2.offset, kKeyName2.offset);
            if (match == 0) {
                survivors++;
                if (companionCount + survivors > stopAbove) {
                    marks.replacedBy[i] = 0;
                    break;
                }
            }
        }
        marks.replacedBy[i] = static_cast<uint16_t>(match);
    }
    return companionCount + survivors;
}

// An inspection's count: for every base entry the first companion entry, in
// file order, whose keyName1 or keyName2 equals the base entry's, and the key
// that matched (keyName1 where both do), counted to the end.
uint32_t CountFirstMatches(const uint8_t *companion, const uint8_t *base, OverrideMarks &marks)
{
    uint32_t companionCount = EntryCountOf(companion);
    uint32_t baseCount = EntryCountOf(base);
    KeyTable keys1, keys2;
    FillKeyTable(keys1, companion, companionCount, kKeyName1.offset);
    FillKeyTable(keys2, companion, companionCount, kKeyName2.offset);
    uint32_t survivors = 0;
    const uint8_t *baseEntry = EntryOf(base, 0);
    for (uint32_t i = 0; i < baseCount; i++, baseEntry += format::kEntrySize) {
        uint32_t match = FindKey(keys1, companion, baseEntry + kKeyName1.offset, kKeyName1.offset);
        uint32_t match2 = FindKey(keys2, companion, baseEntry + kKeyName2.offset, kKeyName2.offset);
        MatchedKey key = MatchedKey::KeyName1;
        if (match2 != 0 && (match == 0 || match2 < match)) {
            match = match2;
            key = MatchedKey::KeyName2;
        }
        marks.replacedBy[i] = static_cast<uint16_t>(match);
        marks.key[i] = match != 0 ? key : MatchedKey::None;
        survivors += match != 0 ? 0u : 1u;
    }
    return companionCount + survivors;
}

}  // namespace

uint32_t CountMergedEntries(const uint8_t *companion, const uint8_t *base, OverrideMarks &marks, uint32_t stopAbove,
                            OverrideDetail detail)
{
    return detail == OverrideDetail::FirstMatch ? CountFirstMatches(companion, base, marks)
                                                : CountForMerge(companion, base, marks, stopAbove);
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
