/* companion_merge.c -- finding, opening and merging the companion of a base file. */
#include "companion_merge.h"

#include <string.h>

#include "bounded_copy.h"
#include "byte_order.h"
#include "data_image.h"
#include "layout.h"
#include "operations.h"

static uint32_t EntryCountOf(const uint8_t *image)
{
    return ReadLittleEndian32(image + HEADER_ENTRY_COUNT);
}

static const uint8_t *EntryOf(const uint8_t *image, uint32_t index)
{
    return image + HEADER_SIZE + (size_t)ENTRY_SIZE * index;
}

int MakeCompanionName(const char *basePath, char *companionPath)
{
    if (!BoundedCopy(companionPath, PLATFORM_MAX_PATH, basePath)) {
        return 0;
    }
    char *pattern = strstr(companionPath, BASE_FILE_PATTERN);
    if (pattern == NULL) {
        return 0;
    }
    pattern[0] = 'e';
    return 1;
}

int FindCompanionFile(const char *basePath, char *companionPath)
{
    return MakeCompanionName(basePath, companionPath) && PlatformFileExists(companionPath);
}

int MergeCompanion(const char *basePath, uint8_t **pImage)
{
    char companionPath[PLATFORM_MAX_PATH];
    if (!FindCompanionFile(basePath, companionPath)) {
        return 0;
    }
    /* The companion is opened like any data file, so it is validated, and a
     * path that still holds the pattern merges the companion's own companion
     * into it first. */
    HZEMDATA companionHandle;
    if (!OpenDataFileA(&companionHandle, companionPath)) {
        return 0;
    }
    uint8_t *companion = (uint8_t *)companionHandle;
    uint8_t *merged;
    if (!MergeImages(companion, *pImage, &merged)) {
        ReleaseImage(companion);
        return 0;
    }
    ReleaseImage(*pImage);
    if (merged != companion) {
        ReleaseImage(companion);
    }
    *pImage = merged;
    return 1;
}

int MergeImages(uint8_t *companion, const uint8_t *base, uint8_t **pMerged)
{
    *pMerged = (uint8_t *)base;
    if (!SameDataSet(companion, base)) {
        return 0;
    }
    uint8_t overridden[MAX_ENTRY_COUNT];
    uint32_t mergedCount = CountMergedEntries(companion, base, overridden);
    /* A merged image of more than 256 entries would be refused by every query
     * although the open succeeded; keeping the base image leaves a handle that
     * works. */
    if (mergedCount > MAX_ENTRY_COUNT) {
        return 0;
    }
    uint32_t mergedSize = DATA_FILE_SIZE(mergedCount);
    if (mergedCount == EntryCountOf(companion)) {
        /* Every base entry is overridden, so the merged image is the
         * companion's header and entries alone: byte for byte the companion
         * image up to its totalSize, which validation held to 150 + 361 x
         * entryCount. That image serves as the merged one, without a third
         * image and a copy of the whole set; bytes a longer companion file
         * held after totalSize fall outside it. */
        SetImageLoadedLength(companion, mergedSize);
        *pMerged = companion;
        return 1;
    }
    uint8_t *merged = AllocateImage(mergedSize);
    if (merged == NULL) {
        return 0;
    }
    memcpy(merged, companion, HEADER_SET_INFO);
    WriteLittleEndian32(merged + HEADER_ENTRY_COUNT, mergedCount);
    WriteLittleEndian32(merged + HEADER_TOTAL_SIZE, mergedSize);
    memcpy(merged + HEADER_SET_INFO, companion + HEADER_SET_INFO, HEADER_SET_INFO_SIZE);
    CopyMergedEntries(companion, base, overridden, merged + HEADER_SIZE);
    *pMerged = merged;
    return 1;
}

int WideFieldsEqual(const uint8_t *a, const uint8_t *b, uint32_t units)
{
    for (uint32_t i = 0; i < units; i++) {
        uint16_t unitA = ReadLittleEndian16(a + 2 * i);
        if (unitA != ReadLittleEndian16(b + 2 * i)) {
            return 0;
        }
        if (unitA == 0) {
            return 1;
        }
    }
    return 1;
}

int SameDataSet(const uint8_t *a, const uint8_t *b)
{
    return a[HEADER_SET_CODE1] == b[HEADER_SET_CODE1] &&
           a[HEADER_SET_CODE2] == b[HEADER_SET_CODE2] &&
           WideFieldsEqual(a + HEADER_SET_NAME, b + HEADER_SET_NAME, SET_NAME_UNITS);
}

/* The override test -- a companion entry overrides a base entry when their
 * keyName1 fields or their keyName2 fields are equal -- asked of every pair
 * would take up to 256 x 256 pairs of comparisons. Instead the companion's keys
 * are hashed once into two small open-addressing tables on the stack, and each
 * base key is looked up there; equal hashes are confirmed by comparing the
 * fields, so the result is exactly the pairwise one. */
#define KEY_TABLE_SLOTS 512u /* a power of two, twice the most companion entries */

typedef struct KeySlot {
    uint32_t hash;
    uint32_t entryPlusOne; /* 0 marks an empty slot */
} KeySlot;

typedef struct KeyTable {
    KeySlot slots[KEY_TABLE_SLOTS];
} KeyTable;

/* FNV-1a over the units before the terminator, or all of them: exactly the
 * units WideFieldsEqual compares, so equal fields hash alike. */
static uint32_t HashKey(const uint8_t *field)
{
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; i < KEY_NAME_UNITS; i++) {
        uint16_t unit = ReadLittleEndian16(field + 2 * i);
        if (unit == 0) {
            break;
        }
        hash = (hash ^ unit) * 16777619u;
    }
    return hash;
}

static void InsertKey(KeyTable *table, uint32_t hash, uint32_t entry)
{
    uint32_t slot = hash & (KEY_TABLE_SLOTS - 1);
    while (table->slots[slot].entryPlusOne != 0) {
        slot = (slot + 1) & (KEY_TABLE_SLOTS - 1);
    }
    table->slots[slot].hash = hash;
    table->slots[slot].entryPlusOne = entry + 1;
}

/* Whether any companion entry's key at keyOffset equals the base entry's. */
static int ContainsKey(const KeyTable *table, const uint8_t *companion, const uint8_t *baseEntry,
                       uint32_t keyOffset)
{
    uint32_t hash = HashKey(baseEntry + keyOffset);
    uint32_t slot = hash & (KEY_TABLE_SLOTS - 1);
    while (table->slots[slot].entryPlusOne != 0) {
        const KeySlot *candidate = &table->slots[slot];
        if (candidate->hash == hash &&
            WideFieldsEqual(EntryOf(companion, candidate->entryPlusOne - 1) + keyOffset,
                            baseEntry + keyOffset, KEY_NAME_UNITS)) {
            return 1;
        }
        slot = (slot + 1) & (KEY_TABLE_SLOTS - 1);
    }
    return 0;
}

uint32_t CountMergedEntries(const uint8_t *companion, const uint8_t *base,
                            uint8_t *overridden)
{
    uint32_t companionCount = EntryCountOf(companion);
    uint32_t baseCount = EntryCountOf(base);
    KeyTable keys1, keys2;
    memset(&keys1, 0, sizeof keys1);
    memset(&keys2, 0, sizeof keys2);
    for (uint32_t j = 0; j < companionCount; j++) {
        const uint8_t *entry = EntryOf(companion, j);
        InsertKey(&keys1, HashKey(entry + ENTRY_KEY_NAME1), j);
        InsertKey(&keys2, HashKey(entry + ENTRY_KEY_NAME2), j);
    }
    uint32_t survivors = 0;
    memset(overridden, 0, MAX_ENTRY_COUNT);
    for (uint32_t i = 0; i < baseCount; i++) {
        const uint8_t *baseEntry = EntryOf(base, i);
        overridden[i] = (uint8_t)(ContainsKey(&keys1, companion, baseEntry, ENTRY_KEY_NAME1) ||
                                  ContainsKey(&keys2, companion, baseEntry, ENTRY_KEY_NAME2));
        survivors += overridden[i] ? 0u : 1u;
    }
    return companionCount + survivors;
}

void CopyMergedEntries(const uint8_t *companion, const uint8_t *base,
                       const uint8_t *overridden, uint8_t *destination)
{
    uint32_t companionCount = EntryCountOf(companion);
    memcpy(destination, EntryOf(companion, 0), (size_t)ENTRY_SIZE * companionCount);
    destination += (size_t)ENTRY_SIZE * companionCount;
    uint32_t baseCount = EntryCountOf(base);
    for (uint32_t i = 0; i < baseCount; i++) {
        if (!overridden[i]) {
            memcpy(destination, EntryOf(base, i), ENTRY_SIZE);
            destination += ENTRY_SIZE;
        }
    }
}
