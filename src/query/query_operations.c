/* query_operations.c -- GetDataSetInfo and EnumDataEntries: handle, level and
 * buffer checks in their fixed order, then the level's filler. */
#include "byte_order.h"
#include "layout.h"
#include "level_fillers.h"
#include "operations.h"
#include "output_buffer.h"
#include "platform.h"
#include "validate_image.h"

/* Answers the two queries on a loaded image through tables that pair each level's record size with
   its filler. Both validate the image first, then the level, then the output buffer, and only then
   let the chosen filler write records. The first failed check ends the call with 0, so a refused
   image or level leaves the caller's output words untouched. */
typedef struct InfoLevel {
    uint32_t recordSize;
    void (*fill)(uint8_t *record, const uint8_t *image);
} InfoLevel;

typedef struct EntryLevel {
    uint32_t recordSize;
    void (*fillAll)(uint8_t *records, const uint8_t *entries, uint32_t count);
} EntryLevel;

/* Level n sits at index n - 1, so rows must stay in level order; LEVEL_COUNT makes an added row an
   accepted level. */
static const InfoLevel SET_INFO_LEVELS[] = {
    {sizeof(ZEM_SET_INFO_1), FillSetInfo1},
    {sizeof(ZEM_SET_INFO_2), FillSetInfo2},
};

static const EntryLevel ENTRY_LEVELS[] = {
    {sizeof(ZEM_ENTRY_1), FillEntries1},
    {sizeof(ZEM_ENTRY_2), FillEntries2},
    {sizeof(ZEM_ENTRY_3), FillEntries3},
};

#define LEVEL_COUNT(levels) ((uint32_t)(sizeof(levels) / sizeof((levels)[0])))

/* Levels count from 1; whether `level` is one of the `count` offered. */
static int IsOfferedLevel(uint32_t level, uint32_t count)
{
    /* Zero has to be refused here, since callers index with level - 1, which would wrap to
       0xFFFFFFFF. */
    if (level == 0 || level > count) {
        PlatformSetLastError(ZEM_ERROR_INVALID_LEVEL);
        return 0;
    }
    return 1;
}

ZEM_BOOL ZEM_CALL GetDataSetInfo(HZEMDATA hData, ZEM_DWORD level, uint8_t *pInfo,
                                 ZEM_DWORD cbBuf, ZEM_DWORD *pcbNeeded)
{
    const uint8_t *image = (const uint8_t *)hData;
    if (!ValidateImage(image)) {
        return 0;
    }
    if (!IsOfferedLevel(level, LEVEL_COUNT(SET_INFO_LEVELS))) {
        return 0;
    }
    const InfoLevel *chosen = &SET_INFO_LEVELS[level - 1];
    if (!CheckOutputBuffer(pInfo, cbBuf, chosen->recordSize, pcbNeeded)) {
        return 0;
    }
    chosen->fill(pInfo, image);
    return 1;
}

ZEM_BOOL ZEM_CALL EnumDataEntries(HZEMDATA hData, ZEM_DWORD level, uint8_t *pEntries,
                                  ZEM_DWORD cbBuf, ZEM_DWORD *pcbNeeded,
                                  ZEM_DWORD *pcReturned)
{
    const uint8_t *image = (const uint8_t *)hData;
    if (!ValidateImage(image)) {
        return 0;
    }
    if (!IsOfferedLevel(level, LEVEL_COUNT(ENTRY_LEVELS))) {
        return 0;
    }
    const EntryLevel *chosen = &ENTRY_LEVELS[level - 1];
    /* Unlike pcbNeeded, this pointer is mandatory, and it is tested before the count is stored
       through it. */
    if (pcReturned == NULL) {
        PlatformSetLastError(ZEM_ERROR_INVALID_PARAMETER);
        return 0;
    }
    /* The count is reported before the buffer test, so a size query learns it. */
    uint32_t entryCount = ReadLittleEndian32(image + HEADER_ENTRY_COUNT);
    *pcReturned = entryCount;
    /* Three entries at level 2 require 3 * sizeof(ZEM_ENTRY_2) bytes; with cbBuf 0 the call fails,
       yet leaves the caller both numbers for sizing a second call. */
    if (!CheckOutputBuffer(pEntries, cbBuf, chosen->recordSize * entryCount, pcbNeeded)) {
        return 0;
    }
    /* Entries start right after the header. */
    chosen->fillAll(pEntries, image + HEADER_SIZE, entryCount);
    return 1;
}
