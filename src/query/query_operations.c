/* query_operations.c -- GetDataSetInfo and EnumDataEntries: handle, level and
 * buffer checks in their fixed order, then the level's filler. */
#include "byte_order.h"
#include "layout.h"
#include "level_fillers.h"
#include "operations.h"
#include "output_buffer.h"
#include "platform.h"
#include "validate_image.h"

typedef void (*RecordFiller)(uint8_t *record, const uint8_t *source);

typedef struct Level {
    uint32_t recordSize;
    RecordFiller fill;
} Level;

static const Level SET_INFO_LEVELS[] = {
    {sizeof(ZEM_SET_INFO_1), FillSetInfo1},
    {sizeof(ZEM_SET_INFO_2), FillSetInfo2},
};

static const Level ENTRY_LEVELS[] = {
    {sizeof(ZEM_ENTRY_1), FillEntry1},
    {sizeof(ZEM_ENTRY_2), FillEntry2},
    {sizeof(ZEM_ENTRY_3), FillEntry3},
};

#define LEVEL_COUNT(levels) ((uint32_t)(sizeof(levels) / sizeof((levels)[0])))

/* Levels count from 1; null when the level is not offered. */
static const Level *FindLevel(const Level *levels, uint32_t count, uint32_t level)
{
    if (level == 0 || level > count) {
        PlatformSetLastError(ZEM_ERROR_INVALID_LEVEL);
        return NULL;
    }
    return &levels[level - 1];
}

ZEM_BOOL ZEM_CALL GetDataSetInfo(HZEMDATA hData, ZEM_DWORD level, uint8_t *pInfo,
                                 ZEM_DWORD cbBuf, ZEM_DWORD *pcbNeeded)
{
    const uint8_t *image = (const uint8_t *)hData;
    if (!ValidateImage(image)) {
        return 0;
    }
    const Level *chosen = FindLevel(SET_INFO_LEVELS, LEVEL_COUNT(SET_INFO_LEVELS), level);
    if (chosen == NULL) {
        return 0;
    }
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
    const Level *chosen = FindLevel(ENTRY_LEVELS, LEVEL_COUNT(ENTRY_LEVELS), level);
    if (chosen == NULL) {
        return 0;
    }
    if (pcReturned == NULL) {
        PlatformSetLastError(ZEM_ERROR_INVALID_PARAMETER);
        return 0;
    }
    /* The count is reported before the buffer test, so a size query learns it. */
    uint32_t entryCount = ReadLittleEndian32(image + HEADER_ENTRY_COUNT);
    *pcReturned = entryCount;
    if (!CheckOutputBuffer(pEntries, cbBuf, chosen->recordSize * entryCount, pcbNeeded)) {
        return 0;
    }
    const uint8_t *entry = image + HEADER_SIZE;
    uint8_t *record = pEntries;
    for (uint32_t i = 0; i < entryCount; i++) {
        chosen->fill(record, entry);
        entry += ENTRY_SIZE;
        record += chosen->recordSize;
    }
    return 1;
}
