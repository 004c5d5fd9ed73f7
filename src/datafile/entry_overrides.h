// entry_overrides.h -- which base entries a companion overrides, and the
// copies that build a merged image's entries.
//
// A companion entry overrides a base entry when their keyName1 fields or their
// keyName2 fields hold equal strings; keys are compared only with the key of
// the same name, and base entries never with one another.
#ifndef ZEM_ENTRY_OVERRIDES_H
#define ZEM_ENTRY_OVERRIDES_H

#include <cstdint>

#include "format.h"

namespace zem {

// One flag per base entry, set when some companion entry overrides it.
struct OverrideMarks {
    uint8_t overridden[format::kMaxEntryCount];
};

// Whether two wide-string fields of `units` code units hold the same string:
// equal unit by unit up to and including the terminator. A field with no
// terminator compares as all of its units, so two such fields are equal when
// every unit is, and a comparison never reads past either field.
bool WideFieldsEqual(const uint8_t *a, const uint8_t *b, uint32_t units);

// Whether two validated images have equal setCode1, setCode2 and setName.
bool SameDataSet(const uint8_t *a, const uint8_t *b);

// Marks every base entry that some companion entry overrides and returns the
// merged entry count: every companion entry plus every base entry not
// overridden. Both images must have passed validation (at most 256 entries).
// Once the count is known to exceed `stopAbove` the test stops and returns a
// count above it, the marks then incomplete: a merge that cannot be made need
// not be counted to its end.
uint32_t CountMergedEntries(const uint8_t *companion, const uint8_t *base, OverrideMarks &marks,
                            uint32_t stopAbove = UINT32_MAX);

// Copies the base entries not overridden, in their order, to destination
// (where the merged image's entries after the companion's begin).
void AppendSurvivingEntries(const uint8_t *base, const OverrideMarks &marks, uint8_t *destination);

}  // namespace zem

#endif
