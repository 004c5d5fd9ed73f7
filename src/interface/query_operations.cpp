// query_operations.cpp -- GetDataSetInfo and EnumDataEntries: handle, level and
// buffer checks in their fixed order, then the level's filler.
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

struct InfoLevel {
    uint32_t recordSize;
    void (*fill)(uint8_t *record, const uint8_t *image);
};

struct EntryLevel {
    uint32_t recordSize;
    void (*fillAll)(uint8_t *records, const uint8_t *entries, uint32_t count);
};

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

constexpr InfoLevel kInfoLevels[] = {
    {records::RecordSize(records::kSetInfo1), records::FillRecord<records::kSetInfo1>},
    {records::RecordSize(records::kSetInfo2), records::FillRecord<records::kSetInfo2>},
};

constexpr EntryLevel kEntryLevels[] = {
    {records::RecordSize(records::kEntry1), FillEntries<records::kEntry1>},
    {records::RecordSize(records::kEntry2), FillEntries<records::kEntry2>},
    {records::RecordSize(records::kEntry3), FillEntries<records::kEntry3>},
};

// The tables above are the list of levels, compiled: the same levels in the
// same order, each with its record.
template <typename Level, std::size_t N, std::size_t M>
constexpr bool FollowsTheLevelList(const Level (&table)[N], const records::LevelLayout (&list)[M])
{
    if (N != M) {
        return false;
    }
    for (std::size_t i = 0; i < N; i++) {
        if (list[i].level != i + 1 || table[i].recordSize != list[i].recordSize()) {
            return false;
        }
    }
    return true;
}
static_assert(FollowsTheLevelList(kInfoLevels, records::kInfoLevels));
static_assert(FollowsTheLevelList(kEntryLevels, records::kEntryLevels));

template <typename Level, std::size_t N> const Level *OfferedLevel(const Level (&levels)[N], uint32_t level)
{
    // Levels count from 1.
    return level == 0 || level > N ? nullptr : &levels[level - 1];
}

Status QueryInfo(const uint8_t *image, uint32_t level, uint8_t *pInfo, uint32_t cbBuf, uint32_t *pcbNeeded)
{
    platform::WriteProbe probe;
    ImageExamination examined = ExamineImageAndLength(image, probe);
    if (examined.verdict != ImageVerdict::Usable) {
        return Status::Fail(ErrorCode::InvalidHandle);
    }
    const InfoLevel *chosen = OfferedLevel(kInfoLevels, level);
    if (chosen == nullptr) {
        return Status::Fail(ErrorCode::InvalidLevel);
    }
    ImageBlock block = BlockOf(image, examined.loadedLength);
    if (!IsWritableWord(pcbNeeded, block, probe)) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    Status buffer = CheckOutputBuffer(pInfo, cbBuf, chosen->recordSize, pcbNeeded, block, probe);
    if (!buffer.ok()) {
        return buffer;
    }
    chosen->fill(pInfo, image);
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
    const EntryLevel *chosen = OfferedLevel(kEntryLevels, level);
    if (chosen == nullptr) {
        return Status::Fail(ErrorCode::InvalidLevel);
    }
    // Both output words are checked before either is written, so a bad one
    // leaves the other as the caller had it.
    ImageBlock block = BlockOf(image, examined.loadedLength);
    if (pcReturned == nullptr || !IsWritableWord(pcReturned, block, probe) ||
        !IsWritableWord(pcbNeeded, block, probe)) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    // The count is reported before the buffer test, so a size query learns it.
    uint32_t entryCount = EntryCountOf(image);
    *pcReturned = entryCount;
    Status buffer = CheckOutputBuffer(pEntries, cbBuf, chosen->recordSize * entryCount, pcbNeeded, block, probe);
    if (!buffer.ok()) {
        return buffer;
    }
    chosen->fillAll(pEntries, image + format::kHeaderSize, entryCount);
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
