// record_filler.h -- one output record filled from its layout.
//
// At compile time a record's layout becomes a list of copy steps: each string
// field is one bounded copy into a field of its own capacity, and each run of
// numbers and blocks that stands contiguous and in the same order in the
// record and in its source becomes one block copy. The steps are unrolled into
// the filler, so each level's copies are compiled for their fixed sizes.
#ifndef ZEM_RECORD_FILLER_H
#define ZEM_RECORD_FILLER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "common/bounded_copy.h"
#include "common/force_inline.h"
#include "query/record_layouts.h"

namespace zem::records {

struct CopyStep {
    uint32_t to;    // offset in the record
    uint32_t from;  // offset in the source
    uint32_t size;  // bytes
    format::Kind kind;
};

// Whether field i continues the block copy that field i - 1 belongs to.
template <std::size_t N> constexpr bool JoinsPrevious(const std::array<RecordField, N> &fields, std::size_t i)
{
    const RecordField &previous = fields[i - 1];
    const RecordField &field = fields[i];
    return !previous.field.isString() && !field.field.isString() &&
           previous.sourceOffset + previous.field.size == field.sourceOffset &&
           previous.field.end() == field.field.offset;
}

template <std::size_t N> constexpr std::size_t CountCopySteps(const std::array<RecordField, N> &fields)
{
    std::size_t steps = 1;
    for (std::size_t i = 1; i < N; i++) {
        steps += JoinsPrevious(fields, i) ? 0 : 1;
    }
    return steps;
}

template <const auto &Layout> consteval auto MakeCopySteps()
{
    std::array<CopyStep, CountCopySteps(Layout)> steps{};
    std::size_t step = 0;
    for (std::size_t i = 0; i < Layout.size(); i++) {
        const RecordField &field = Layout[i];
        if (i > 0 && JoinsPrevious(Layout, i)) {
            steps[step - 1].size += field.field.size;
            steps[step - 1].kind = format::Kind::Block;
        } else {
            steps[step++] = {field.field.offset, field.sourceOffset, field.field.size, field.field.kind};
        }
    }
    return steps;
}

// Every byte of the record belongs to exactly one step, steps follow one
// another in the record, and every step reads inside its source.
template <const auto &Layout, std::size_t N>
constexpr bool StepsTileTheRecord(const std::array<CopyStep, N> &steps, uint32_t sourceSize)
{
    uint32_t next = 0;
    for (const CopyStep &step : steps) {
        if (step.to != next || step.from + step.size > sourceSize) {
            return false;
        }
        next += step.size;
    }
    return next == RecordSize(Layout);
}

template <const auto &Layout> inline constexpr auto kCopySteps = MakeCopySteps<Layout>();

template <const auto &Layout, std::size_t I> inline void CopyStepAt(uint8_t *record, const uint8_t *source)
{
    constexpr CopyStep kStep = kCopySteps<Layout>[I];
    if constexpr (kStep.kind == format::Kind::Wide) {
        BoundedCopyField<char16_t, kStep.size / 2>(record + kStep.to, source + kStep.from);
    } else if constexpr (kStep.kind == format::Kind::Narrow) {
        BoundedCopyField<char, kStep.size>(record + kStep.to, source + kStep.from);
    } else {
        std::memcpy(record + kStep.to, source + kStep.from, kStep.size);
    }
}

// Every step of a record, in order. The two pointers go by value: a lambda
// that captured them by reference would make clang reload both after every
// store into the record (a byte store may alias anything).
template <const auto &Layout, std::size_t... I>
ZEM_FORCE_INLINE void FillRecordSteps(uint8_t *record, const uint8_t *source, std::index_sequence<I...>)
{
    (CopyStepAt<Layout, I>(record, source), ...);
}

// Fills one record of the layout at `record` from `source` (the image for the
// information levels, one entry for the entry levels). Writes only the
// record's fields: bytes of a string field after its terminator keep what the
// caller had there.
// Unrolled for the level's fixed sizes rather than a loop over a step table,
// which costs a filled record far more instructions (docs/PERFORMANCE.md).
// Always inlined, with its steps, into the loop over the entries, which clang
// would otherwise make call it once per record.
template <const auto &Layout> ZEM_FORCE_INLINE void FillRecord(uint8_t *record, const uint8_t *source)
{
    FillRecordSteps<Layout>(record, source, std::make_index_sequence<kCopySteps<Layout>.size()>{});
}

static_assert(StepsTileTheRecord<kSetInfo1>(kCopySteps<kSetInfo1>, format::kHeaderSize));
static_assert(StepsTileTheRecord<kSetInfo2>(kCopySteps<kSetInfo2>, format::kHeaderSize));
static_assert(StepsTileTheRecord<kEntry1>(kCopySteps<kEntry1>, format::kEntrySize));
static_assert(StepsTileTheRecord<kEntry2>(kCopySteps<kEntry2>, format::kEntrySize));
static_assert(StepsTileTheRecord<kEntry3>(kCopySteps<kEntry3>, format::kEntrySize));

}  // namespace zem::records

#endif
