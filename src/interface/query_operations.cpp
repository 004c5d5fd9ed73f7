// query_operations.cpp -- GetDataSetInfo and EnumDataEntries: handle, level and
// buffer checks in their fixed order, then the level's filler.
#include "common/force_inline.h"
#include "common/status.h"
#include "datafile/format.h"
#include "datafile/image_fields.h"
#include "datafile/validate_image.h"
#include "interface/operations.h"
#include "interface/report_status.h"
#include "query/output_buffer.h"
#include "query/record_filler.h"

namespace zem {
namespace {

// One record per entry, in image order, with the level's copies compiled into
// the loop (a call through the level table per entry cost 2.2 x memcpy at
// level 3, this loop 1.9 x).
template <const auto &Layout> void FillEntries(uint8_t *records, const uint8_t *entries, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        records::FillRecord<Layout>(records, entries);
        entries += format::kEntrySize;
        records += records::RecordSize(Layout);
    }
}

// The levels a query offers, in order from level 1, each by its record layout.
// The fill of the chosen level is compiled into the query: a call through a
// table of fillers cost an information query a fifth of its time, in the
// call and the registers saved around it.
template <const auto &...Layouts> struct Levels {
    static constexpr uint32_t kCount = sizeof...(Layouts);
    static constexpr uint32_t kRecordSizes[kCount] = {records::RecordSize(Layouts)...};

    // The index of an offered level, or kCount for any other.
    static uint32_t IndexOf(uint32_t level) { return level - 1 < kCount ? level - 1 : kCount; }

    // Fills the record of the level at `index` (IndexOf's) from the image.
    ZEM_FORCE_INLINE static void FillInfo(uint32_t index, uint8_t *record, const uint8_t *image)
    {
        uint32_t i = 0;
        (void)((index == i++ && (records::FillRecord<Layouts>(record, image), true)) || ...);
    }

    // Fills `count` records of the level at `index` from the entries.
    ZEM_FORCE_INLINE static void FillEntries(uint32_t index, uint8_t *records, const uint8_t *entries, uint32_t count)
    {
        uint32_t i = 0;
        (void)((index == i++ && (zem::FillEntries<Layouts>(records, entries, count), true)) || ...);
    }
};

using InfoLevels = Levels<records::kSetInfo1, records::kSetInfo2>;
using EntryLevels = Levels<records::kEntry1, records::kEntry2, records::kEntry3>;

// The levels above are the list of levels, compiled: the same levels in the
// same order, each with its record.
template <typename Compiled, std::size_t M> constexpr bool FollowsTheLevelList(const records::LevelLayout (&list)[M])
{
    if (Compiled::kCount != M) {
        return false;
    }
    for (std::size_t i = 0; i < M; i++) {
        if (list[i].level != i + 1 || Compiled::kRecordSizes[i] != list[i].recordSize()) {
            return false;
        }
    }
    return true;
}
static_assert(FollowsTheLevelList<InfoLevels>(records::kInfoLevels));
static_assert(FollowsTheLevelList<EntryLevels>(records::kEntryLevels));

Status QueryInfo(const uint8_t *image, uint32_t level, uint8_t *pInfo, uint32_t cbBuf, uint32_t *pcbNeeded)
{
    platform::WriteProbe probe;
    ImageExamination examined = ExamineImageAndLength(image, probe);
    if (examined.verdict != ImageVerdict::Usable) {
        return Status::Fail(ErrorCode::InvalidHandle);
    }
    uint32_t chosen = InfoLevels::IndexOf(level);
    if (chosen == InfoLevels::kCount) {
        return Status::Fail(ErrorCode::InvalidLevel);
    }
    ImageBlock block = BlockOf(image, examined.loadedLength);
    AskOutputsLowestFirst(probe, pInfo, cbBuf, InfoLevels::kRecordSizes[chosen], pcbNeeded, nullptr);
    if (!IsWritableWord(pcbNeeded, block, probe)) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    Status buffer = CheckOutputBuffer(pInfo, cbBuf, InfoLevels::kRecordSizes[chosen], pcbNeeded, block, probe);
    if (!buffer.ok()) {
        return buffer;
    }
    InfoLevels::FillInfo(chosen, pInfo, image);
    return Status::Ok();
}

Status QueryEntries(const uint8_t *image, uint32_t level, uint8_t *pEntries, uint32_t cbBuf, uint32_t *pcbNeeded,
                    uint32_t *pcReturned)
{
    platform::WriteProbe probe;
    ImageExamination examined = ExamineImageAndLength(image, probe);
    if (examined.verdict != ImageVerdict::Usable) {
        return Status::Fail(ErrorCode::InvalidHandle);
    }
    uint32_t chosen = EntryLevels::IndexOf(level);
    if (chosen == EntryLevels::kCount) {
        return Status::Fail(ErrorCode::InvalidLevel);
    }
    // Both output words are checked before either is written, so a bad one
    // leaves the other as the caller had it.
    ImageBlock block = BlockOf(image, examined.loadedLength);
    AskOutputsLowestFirst(probe, pEntries, cbBuf, EntryLevels::kRecordSizes[chosen] * EntryCountOf(image), pcbNeeded,
                          pcReturned);
    if (pcReturned == nullptr || !IsWritableWord(pcReturned, block, probe) ||
        !IsWritableWord(pcbNeeded, block, probe)) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    // The count is reported before the buffer test, so a size query learns it.
    uint32_t entryCount = EntryCountOf(image);
    *pcReturned = entryCount;
    Status buffer =
        CheckOutputBuffer(pEntries, cbBuf, EntryLevels::kRecordSizes[chosen] * entryCount, pcbNeeded, block, probe);
    if (!buffer.ok()) {
        return buffer;
    }
    EntryLevels::FillEntries(chosen, pEntries, image + format::kHeaderSize, entryCount);
    return Status::Ok();
}

}  // namespace

ZEM_BOOL ZEM_CALL GetDataSetInfo(HZEMDATA hData, ZEM_DWORD level, uint8_t *pInfo, ZEM_DWORD cbBuf, ZEM_DWORD *pcbNeeded)
{
    return Report(QueryInfo(reinterpret_cast<const uint8_t *>(hData), level, pInfo, cbBuf, pcbNeeded));
}

ZEM_BOOL ZEM_CALL EnumDataEntries(HZEMDATA hData, ZEM_DWORD level, uint8_t *pEntries, ZEM_DWORD cbBuf,
                                  ZEM_DWORD *pcbNeeded, ZEM_DWORD *pcReturned)
{
    return Report(
        QueryEntries(reinterpret_cast<const uint8_t *>(hData), level, pEntries, cbBuf, pcbNeeded, pcReturned));
}

}  // namespace zem
