// companion_merge.cpp -- the merge of a companion image and a base image.
#include "datafile/companion_merge.h"

#include <utility>

#include "common/byte_order.h"
#include "datafile/image_fields.h"

namespace zem {
namespace {

using format::HeaderField;

constexpr uint32_t kEntryCountOffset = HeaderField("entryCount").offset;

}  // namespace

void PlanMerge(const uint8_t *companion, const uint8_t *base, MergePlan &plan, OverrideDetail detail)
{
    plan.companionCount = EntryCountOf(companion);
    plan.baseCount = EntryCountOf(base);
    plan.mergedCount = 0;
    plan.difference = DataSetDifference(companion, base);
    if (plan.difference != nullptr) {
        plan.outcome = MergeOutcome::DifferentDataSet;
        return;
    }
    plan.mergedCount = CountMergedEntries(companion, base, plan.marks, format::kMaxEntryCount, detail);
    // A merged image of more than 256 entries would be refused by every query
    // although the open succeeded; keeping the base image leaves a handle that
    // works.
    plan.outcome = plan.mergedCount > format::kMaxEntryCount ? MergeOutcome::TooManyEntries : MergeOutcome::Merges;
}

OwnedImage MergeImages(OwnedImage &companion, const uint8_t *base)
{
    MergePlan plan;
    PlanMerge(companion.get(), base, plan);
    if (plan.outcome != MergeOutcome::Merges) {
        return OwnedImage();
    }
    // The companion's header and entries already stand where the merged
    // image wants them: byte for byte the companion image up to its
    // totalSize, which validation held to 150 + 361 x entryCount. When every
    // base entry is overridden that is the whole merged image; otherwise the
    // block grows to the merged size, the surviving base entries follow, and
    // the counts are set.
    if (plan.mergedCount == plan.companionCount) {
        return std::move(companion);
    }
    uint32_t mergedSize = format::DataFileSize(plan.mergedCount);
    if (!companion.Resize(mergedSize)) {
        return OwnedImage();
    }
    uint8_t *merged = companion.get();
    WriteLittleEndian32(merged + kEntryCountOffset, plan.mergedCount);
    WriteLittleEndian32(merged + HeaderField("totalSize").offset, mergedSize);
    AppendSurvivingEntries(base, plan.marks, merged + format::DataFileSize(plan.companionCount));
    return std::move(companion);
}

}  // namespace zem
