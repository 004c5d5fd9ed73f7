// entry_overrides.cpp -- the override test of the merge, and its copies.
#include "entry_overrides.h"

#include <cstring>

#include "byte_order.h"

namespace zem {
namespace {

using format::EntryField;
using format::HeaderField;

constexpr format::Field kKeyName1 = EntryField("keyName1");
constexpr format::Field kKeyName2 = EntryField("keyName2");
constexpr format::Field kSetName = HeaderField("setName");
constexpr uint32_t kKeyUnits = kKeyName1.units();
static_assert(kKeyName2.units() == kKeyUnits);

uint32_t EntryCountOf(const uint8_t *image) { return ReadLittleEndian32(image + HeaderField("entryCount").offset); }

const uint8_t *EntryOf(const uint8_t *image, uint32_t index)
{
    return image + format::kHeaderSize + static_cast<std::size_t>(format::kEntrySize) * index;
}

// The override test asked of every pair would take up to 256 x 256 pairs of
// comparisons. Instead the companion's keys are hashed once into two small
// open-addressing tables on the stack, and each base key is looked up there;
// equal hashes are confirmed by comparing the fields, so the result is exactly
// the pairwise one.
constexpr uint32_t kKeyTableSlots = 512;  // a power of two, twice the most companion entries
static_assert(kKeyTableSlots >= 2 * format::kMaxEntryCount && (kKeyTableSlots & (kKeyTableSlots - 1)) == 0);

struct KeySlot {
    uint32_t hash;
    uint32_t entryPlusOne;  // 0 marks an empty slot
};

struct KeyTable {
    KeySlot slots[kKeyTableSlots];
};

// FNV-1a over the units before the terminator, or all of them: exactly the
// units WideFieldsEqual compares, so equal fields hash alike.
uint32_t HashKey(const uint8_t *field)
{
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; i < kKeyUnits; i++) {
        uint16_t unit = ReadLittleEndian16(field + 2 * i);
        if (unit == 0) {
            break;
        }
        hash = (hash ^ unit) * 16777619u;
    }
    return hash;
}

void InsertKey(KeyTable &table, uint32_t hash, uint32_t entry)
{
    uint32_t slot = hash & (kKeyTableSlots - 1);
    while (table.slots[slot].entryPlusOne != 0) {
        slot = (slot + 1) & (kKeyTableSlots - 1);
    }
    table.slots[slot] = {hash, entry + 1};
}

// Whether any companion entry's key at keyOffset equals the base entry's.
bool ContainsKey(const KeyTable &table, const uint8_t *companion, const uint8_t *baseEntry, uint32_t keyOffset)
{
    uint32_t hash = HashKey(baseEntry + keyOffset);
    uint32_t slot = hash & (kKeyTableSlots - 1);
    while (table.slots[slot].entryPlusOne != 0) {
        const KeySlot &candidate = table.slots[slot];
        if (candidate.hash == hash &&
            WideFieldsEqual(EntryOf(companion, candidate.entryPlusOne - 1) + keyOffset, baseEntry + keyOffset,
                            kKeyUnits)) {
            return true;
        }
        slot = (slot + 1) & (kKeyTableSlots - 1);
    }
    return false;
}

}  // namespace

bool WideFieldsEqual(const uint8_t *a, const uint8_t *b, uint32_t units)
{
    for (uint32_t i = 0; i < units; i++) {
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

bool SameDataSet(const uint8_t *a, const uint8_t *b)
{
    constexpr uint32_t kCode1 = HeaderField("setCode1").offset;
    constexpr uint32_t kCode2 = HeaderField("setCode2").offset;
    return a[kCode1] == b[kCode1] && a[kCode2] == b[kCode2] &&
           WideFieldsEqual(a + kSetName.offset, b + kSetName.offset, kSetName.units());
}

uint32_t CountMergedEntries(const uint8_t *companion, const uint8_t *base, OverrideMarks &marks)
{
    uint32_t companionCount = EntryCountOf(companion);
    uint32_t baseCount = EntryCountOf(base);
    KeyTable keys1, keys2;
    std::memset(&keys1, 0, sizeof keys1);
    std::memset(&keys2, 0, sizeof keys2);
    for (uint32_t j = 0; j < companionCount; j++) {
        const uint8_t *entry = EntryOf(companion, j);
        InsertKey(keys1, HashKey(entry + kKeyName1.offset), j);
        InsertKey(keys2, HashKey(entry + kKeyName2.offset), j);
    }
    uint32_t survivors = 0;
    std::memset(marks.overridden, 0, sizeof marks.overridden);
    for (uint32_t i = 0; i < baseCount; i++) {
        const uint8_t *baseEntry = EntryOf(base, i);
        bool overridden = ContainsKey(keys1, companion, baseEntry, kKeyName1.offset) ||
                          ContainsKey(keys2, companion, baseEntry, kKeyName2.offset);
        marks.overridden[i] = overridden ? 1 : 0;
        survivors += overridden ? 0u : 1u;
    }
    return companionCount + survivors;
}

void CopyMergedEntries(const uint8_t *companion, const uint8_t *base, const OverrideMarks &marks,
                       uint8_t *destination)
{
    uint32_t companionCount = EntryCountOf(companion);
    std::memcpy(destination, EntryOf(companion, 0), static_cast<std::size_t>(format::kEntrySize) * companionCount);
    destination += static_cast<std::size_t>(format::kEntrySize) * companionCount;
    uint32_t baseCount = EntryCountOf(base);
    for (uint32_t i = 0; i < baseCount; i++) {
        if (!marks.overridden[i]) {
            std::memcpy(destination, EntryOf(base, i), format::kEntrySize);
            destination += format::kEntrySize;
        }
    }
}

}  // namespace zem
