/* broken_library.c -- a library with zem's exports whose answers break zem.h's
 * contract, as a --library FILE may be anything: the environment variable
 * ZEM_BROKEN chooses the fault.
 *   small-table  the table comes back with cbSize 8 and every slot empty
 *   big-count    the entries' query reports more records than the bytes it filled
 *   huge-size    the entries' query asks for 0xFFFFFFF0 bytes
 * Every other answer is a one-entry data set's, and a handle is any value. */
#include <stdlib.h>
#include <string.h>

#include "zem.h"

#if defined(_WIN32)
#define EXPORTED __declspec(dllexport)
#else
#define EXPORTED __attribute__((visibility("default")))
#endif

static ZEM_DWORD lastError;

static int Broken(const char *fault)
{
    const char *chosen = getenv("ZEM_BROKEN");
    return chosen != NULL && strcmp(chosen, fault) == 0;
}

static ZEM_BOOL ZEM_CALL Open(HZEMDATA *phData, const void *pName)
{
    (void)pName;
    *phData = (HZEMDATA)(intptr_t)0x1000;
    return 1;
}

static ZEM_BOOL ZEM_CALL Close(HZEMDATA data)
{
    (void)data;
    return 1;
}

static ZEM_BOOL ZEM_CALL GetInfo(HZEMDATA data, ZEM_DWORD level, uint8_t *pInfo, ZEM_DWORD cbBuf, ZEM_DWORD *pcbNeeded)
{
    (void)data;
    (void)level;
    if (pcbNeeded != NULL) {
        *pcbNeeded = sizeof(ZEM_SET_INFO_1);
    }
    if (pInfo == NULL || cbBuf < sizeof(ZEM_SET_INFO_1)) {
        lastError = ZEM_ERROR_INSUFFICIENT_BUFFER;
        return 0;
    }
    memset(pInfo, 0, sizeof(ZEM_SET_INFO_1));
    return 1;
}

static ZEM_BOOL ZEM_CALL EnumEntries(HZEMDATA data, ZEM_DWORD level, uint8_t *pEntries, ZEM_DWORD cbBuf,
                                     ZEM_DWORD *pcbNeeded, ZEM_DWORD *pcReturned)
{
    ZEM_DWORD size = level == 1 ? sizeof(ZEM_ENTRY_1) : level == 2 ? sizeof(ZEM_ENTRY_2) : sizeof(ZEM_ENTRY_3);
    (void)data;
    *pcReturned = Broken("big-count") ? 40 : 1;
    if (pcbNeeded != NULL) {
        *pcbNeeded = Broken("huge-size") ? 0xFFFFFFF0u : size;
    }
    if (pEntries == NULL || cbBuf < size) {
        lastError = ZEM_ERROR_INSUFFICIENT_BUFFER;
        return 0;
    }
    memset(pEntries, 0, size);
    return 1;
}

static ZEM_BOOL Fill(ZEM_FUNCTION_TABLE *pTable)
{
    if (Broken("small-table")) {
        memset(pTable, 0, pTable->cbSize);
        pTable->cbSize = 8;
        return 1;
    }
    pTable->cbSize = sizeof *pTable;
    pTable->pfnOpen = Open;
    pTable->pfnClose = Close;
    pTable->pfnGetInfo = GetInfo;
    pTable->pfnEnumEntries = EnumEntries;
    return 1;
}

EXPORTED ZEM_BOOL ZEM_CALL ZEM_InitializeA(ZEM_FUNCTION_TABLE *pTable) { return Fill(pTable); }
EXPORTED ZEM_BOOL ZEM_CALL ZEM_InitializeW(ZEM_FUNCTION_TABLE *pTable) { return Fill(pTable); }
EXPORTED ZEM_DWORD ZEM_GetLastError(void) { return lastError; }
EXPORTED void ZEM_SetLastError(ZEM_DWORD code) { lastError = code; }
