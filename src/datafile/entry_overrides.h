// entry_overrides.h -- which base entries a companion overrides, and the
// copies that build a merged image's entries.
//
// A companion entry overrides a base entry when their keyName1 fields or their
// keyName2 fields hold equal strings; keys are compared only with the key of
// the same name, and base entries never with one another.
#ifndef ZEM_ENTRY_OVERRIDES_H
#define ZEM_ENTRY_OVERRIDES_H

#include <cstdint>

#include "datafile/format.h"

namespace zem {

// For each base entry, the companion entry that overrides it and the key that
// matched; replacedBy 0 when no companion entry does and the entry survives.
// Only the base's own entries are marked.
enum class MatchedKey : uint8_t { None, KeyName1, KeyName2 };
struct OverrideMarks {
    uint16_t replacedBy[format::kMaxEntryCount];  // companion entry + 1, or 0
    MatchedKey key[format::kMaxEntryCount];
};
static_assert(format::kMaxEntryCount < UINT16_MAX);

// How much of the reason a count records. The merge needs only which base
// entries are overridden: the companion entry recorded for each is then one
// that overrides it, and the key is not recorded. An inspection records the
// first companion entry, in file order, whose keyName1 or keyName2 equals the
// base entry's, the key that matched (keyName1 where both do), and always
// counts to the end.
enum class OverrideDetail { ForMerge, FirstMatch };

// Whether two wide-string fields of `units` code units hold the same string:
// equal unit by unit up to and including the terminator. A field with no
// terminator compares as all of its units, so two such fields are equal when
// every unit is, and a comparison never reads past either field.
bool WideFieldsEqual(const uint8_t *a, const uint8_t *b, uint32_t units);

// The first identity field in which two validated images differ (setCode1,
// setCode2, setName, in that order), or null when they describe the same data set.
const format::Field *DataSetDifference(const uint8_t *a, const uint8_t *b);

// Marks every base entry that some companion entry overrides and returns the
// merged entry count: every companion entry plus every base entry not
// overridden. Both images must have passed validation (at most 256 entries).
// For the merge, once the count is known to exceed `stopAbove` the test stops
// and returns a count above it, the marks then incomplete: a merge that cannot
// be made need not be counted to its end.
uint32_t CountMergedEntries(const uint8_t *companion, const uint8_t *base, OverrideMarks &marks,
                            uint32_t stopAbove = UINT32_MAX, OverrideDetail detail = OverrideDetail::ForMerge);

// Copies the base entries not overridden, in their order, to destination
// (where the merged image's entries after the companion's begin).
void AppendSurvivingEntries(const uint8_t *base, const OverrideMarks &marks, uint8_t *destination);

}  // namespace zem

#endif
