// gather_floor.cpp -- the fields of each record moved whole, by the records'
// layouts.
#include "gather_floor.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "datafile/format.h"
#include "query/record_layouts.h"

namespace bench {
namespace {

struct Run {
    uint32_t recordOffset;
    uint32_t sourceOffset;
    uint32_t size;
};

// The record's fields as runs: fields that follow one another both in the
// record and in the entry are one run, moved as one block.
template <const auto &Layout> consteval std::size_t CountRuns()
{
    std::size_t runs = 1;
    for (std::size_t i = 1; i < Layout.size(); i++) {
        runs += Layout[i].sourceOffset != Layout[i - 1].sourceOffset + Layout[i - 1].field.size;
    }
    return runs;
}

template <const auto &Layout> consteval std::array<Run, CountRuns<Layout>()> MakeRuns()
{
    std::array<Run, CountRuns<Layout>()> runs{};
    std::size_t run = 0;
    runs[0] = {Layout[0].field.offset, Layout[0].sourceOffset, Layout[0].field.size};
    for (std::size_t i = 1; i < Layout.size(); i++) {
        if (Layout[i].sourceOffset != runs[run].sourceOffset + runs[run].size) {
            runs[++run] = {Layout[i].field.offset, Layout[i].sourceOffset, 0};
        }
        runs[run].size += Layout[i].field.size;
    }
    return runs;
}

template <const auto &Layout> inline constexpr auto kRuns = MakeRuns<Layout>();

// One fixed-size copy per run, unrolled, so the compiler emits each as a few
// vector moves.
template <const auto &Layout, std::size_t... I>
inline void GatherRecord(uint8_t *record, const uint8_t *entry, std::index_sequence<I...>)
{
    (std::memcpy(record + kRuns<Layout>[I].recordOffset, entry + kRuns<Layout>[I].sourceOffset, kRuns<Layout>[I].size),
     ...);
}

template <const auto &Layout> void GatherAll(const uint8_t *entries, uint32_t count, uint8_t *records)
{
    for (uint32_t i = 0; i < count; i++) {
        GatherRecord<Layout>(records, entries, std::make_index_sequence<kRuns<Layout>.size()>{});
        entries += zem::format::kEntrySize;
        records += zem::records::RecordSize(Layout);
    }
}

}  // namespace

void GatherFloor(unsigned level, const uint8_t *entries, uint32_t count, uint8_t *records)
{
    switch (level) {
    case 1: return GatherAll<zem::records::kEntry1>(entries, count, records);
    case 2: return GatherAll<zem::records::kEntry2>(entries, count, records);
    case 3: return GatherAll<zem::records::kEntry3>(entries, count, records);
    }
    std::abort();
}

}  // namespace bench
