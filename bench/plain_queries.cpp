/* plain_queries.cpp -- see plain_queries.h. Offsets are the documented ones;
 * the code is plain C but for thread_local. */
#include "plain_queries.h"

#include "format_facts.h"

#include <cstring>
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#define PLAIN_BAD_WRITE(address, size) IsBadWritePtr((void *)(address), (UINT_PTR)(size))
#define PLAIN_FAIL(code) (SetLastError(code), 0)
#else
/* Off Windows there is no probe of the system's: the plain query makes the
 * test the library's stand-in makes, null or wrapping round, out of line as
 * the library calls its stand-in. */
__attribute__((noinline)) static bool PlainBadWrite(const void *address, size_t size)
{
    uintptr_t first = (uintptr_t)address;
    return address == NULL || first + size < first;
}
static thread_local unsigned long plainLastError;
#define PLAIN_BAD_WRITE(address, size) PlainBadWrite((address), (size))
#define PLAIN_FAIL(code) (plainLastError = (code), 0)
#endif

static uint32_t Load32(const uint8_t *bytes)
{
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

ZEM_BOOL PlainGetDataSetInfo(HZEMDATA hData, ZEM_DWORD level, uint8_t *pInfo, ZEM_DWORD cbBuf, ZEM_DWORD *pcbNeeded)
{
    const uint8_t *image = (const uint8_t *)hData;
    uint32_t totalSize, entryCount, required, i;
    if (PLAIN_BAD_WRITE(image, facts::kFixedHeaderSize)) {
        return PLAIN_FAIL(6);
    }
    totalSize = Load32(image + facts::kTotalSizeOffset);
    if (PLAIN_BAD_WRITE(image, totalSize)) {
        return PLAIN_FAIL(6);
    }
    entryCount = Load32(image + facts::kEntryCountOffset);
    if (std::memcmp(image, "ZEMF", 4) != 0 || entryCount == 0 || entryCount > facts::kMaxEntries ||
        Load32(image + facts::kVersionOffset) != 0x01000000u || totalSize != facts::FileSize(entryCount)) {
        return PLAIN_FAIL(6);
    }
    if (level == 1) {
        required = facts::kInfoRecordSizes[1];
    } else if (level == 2) {
        required = facts::kInfoRecordSizes[2];
    } else {
        return PLAIN_FAIL(124);
    }
    if (pcbNeeded != NULL) {
        *pcbNeeded = required;
    }
    if (cbBuf < required) {
        return PLAIN_FAIL(122);
    }
    if (pInfo == NULL || PLAIN_BAD_WRITE(pInfo, cbBuf)) {
        return PLAIN_FAIL(87);
    }

    pInfo[0] = image[0x20];
    pInfo[1] = image[0x21];
    /* setName: at most 31 units, then a terminator. */
    for (i = 0; i < 31 && (image[0x22 + 2 * i] | image[0x23 + 2 * i]) != 0; i++) {
        std::memcpy(pInfo + 2 + 2 * i, image + 0x22 + 2 * i, 2);
    }
    pInfo[2 + 2 * i] = 0;
    pInfo[3 + 2 * i] = 0;
    if (level == 1) {
        /* setValue1 to setValue4, setWord1 to setWord8, setWords: field by field. */
        for (i = 0; i < 4; i++) {
            std::memcpy(pInfo + 66 + 4 * i, image + 0x62 + 4 * i, 4);
        }
        for (i = 0; i < 8; i++) {
            std::memcpy(pInfo + 82 + 2 * i, image + 0x72 + 2 * i, 2);
        }
        std::memcpy(pInfo + 98, image + 0x82, 20);
    } else {
        std::memcpy(pInfo + 66, image + 0x6E, 4); /* setValue4 */
    }
    return 1;
}
