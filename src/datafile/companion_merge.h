// companion_merge.h -- laying a companion image over a base image.
//
// Images in, image out: the merge neither names nor loads files (the open does
// that). When both images describe the same data set, the merged image holds
// the companion's header and all its entries, then every base entry that no
// companion entry overrides, in file order.
#ifndef ZEM_COMPANION_MERGE_H
#define ZEM_COMPANION_MERGE_H

#include <cstdint>

#include "datafile/data_image.h"
#include "datafile/entry_overrides.h"
#include "datafile/format.h"

namespace zem {

// What a merge of two validated images comes to, and why.
enum class MergeOutcome : uint8_t {
    Merges,
    DifferentDataSet,  // an identity field differs: `difference` names it
    TooManyEntries,    // the merged image would hold more than 256 entries
};

struct MergePlan {
    MergeOutcome outcome;
    const format::Field *difference;  // DifferentDataSet: setCode1, setCode2 or setName
    uint32_t companionCount;
    uint32_t baseCount;
    // Merges and, counted to the end for an inspection, TooManyEntries: the
    // companion's entries plus the base entries that survive.
    uint32_t mergedCount;
    OverrideMarks marks;  // which base entries are replaced, and by what
};

// Decides the merge of two validated images without building it. An
// inspection (OverrideDetail::FirstMatch) records for each replaced base
// entry the first companion entry that overrides it and counts in full.
void PlanMerge(const uint8_t *companion, const uint8_t *base, MergePlan &plan,
               OverrideDetail detail = OverrideDetail::ForMerge);

// The merged image of two validated images, or an empty one when they
// describe different data sets, the merge would exceed 256 entries, or memory
// runs out. The merged image is built in the companion's own block, which
// already holds the companion's header and entries and is grown for the base
// entries that survive: it is taken over from `companion`, and the base is
// left as it was. So a merge never holds more than two images at once. On
// failure `companion` still holds its image.
OwnedImage MergeImages(OwnedImage &companion, const uint8_t *base);

}  // namespace zem

#endif
