/* companion_merge.c -- finding, opening and merging the companion of a base file. */
#include "companion_merge.h"

#include <string.h>

#include "bounded_copy.h"
#include "byte_order.h"
#include "data_image.h"
#include "layout.h"
#include "operations.h"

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
    ReleaseImage(companion);
    *pImage = merged;
    return 1;
}

int MergeImages(const uint8_t *companion, const uint8_t *base, uint8_t **pMerged)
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

static uint32_t EntryCountOf(const uint8_t *image)
{
    return ReadLittleEndian32(image + HEADER_ENTRY_COUNT);
}

static const uint8_t *EntryOf(const uint8_t *image, uint32_t index)
{
    return image + HEADER_SIZE + (size_t)ENTRY_SIZE * index;
}

/* One equal key is enough; keys are compared only with the key of the same name. */
static int Overrides(const uint8_t *companionEntry, const uint8_t *baseEntry)
{
    return WideFieldsEqual(companionEntry + ENTRY_KEY_NAME1, baseEntry + ENTRY_KEY_NAME1,
                           KEY_NAME_UNITS) ||
           WideFieldsEqual(companionEntry + ENTRY_KEY_NAME2, baseEntry + ENTRY_KEY_NAME2,
                           KEY_NAME_UNITS);
}

uint32_t CountMergedEntries(const uint8_t *companion, const uint8_t *base,
                            uint8_t *overridden)
{
    uint32_t companionCount = EntryCountOf(companion);
    uint32_t baseCount = EntryCountOf(base);
    uint32_t survivors = 0;
    memset(overridden, 0, MAX_ENTRY_COUNT);
    for (uint32_t i = 0; i < baseCount; i++) {
        const uint8_t *baseEntry = EntryOf(base, i);
        for (uint32_t j = 0; j < companionCount; j++) {
            if (Overrides(EntryOf(companion, j), baseEntry)) {
                overridden[i] = 1;
                break;
            }
        }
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
