/* function_table.c -- the two initialisation exports that fill a host's table. */
#include <string.h>

#include "operations.h"
#include "platform.h"

/* The table's open slot takes the name as an untyped pointer, since one table
 * type serves narrow and wide hosts; these pass it on with its real type. */
static ZEM_BOOL ZEM_CALL OpenNarrowName(HZEMDATA *phData, const void *pName)
{
    return OpenDataFileA(phData, (const char *)pName);
}

static ZEM_BOOL ZEM_CALL OpenWideName(HZEMDATA *phData, const void *pName)
{
    return OpenDataFileW(phData, (const ZEM_WCHAR *)pName);
}

static ZEM_BOOL FillTable(ZEM_FUNCTION_TABLE *pTable, ZEM_PFN_OPEN open)
{
    /* cbSize is probed before it is read, so a wild table pointer fails with
     * the same code as an unwritable table instead of crashing. */
    if (pTable == NULL || PlatformIsBadWritePtr(pTable, sizeof pTable->cbSize) ||
        pTable->cbSize < sizeof(ZEM_FUNCTION_TABLE) ||
        PlatformIsBadWritePtr(pTable, pTable->cbSize)) {
        PlatformSetLastError(ZEM_ERROR_INVALID_PARAMETER);
        return 0;
    }
    memset(pTable, 0, pTable->cbSize);
    pTable->cbSize = sizeof(ZEM_FUNCTION_TABLE);
    pTable->pfnOpen = open;
    pTable->pfnClose = CloseDataFile;
    pTable->pfnGetInfo = GetDataSetInfo;
    pTable->pfnEnumEntries = EnumDataEntries;
    return 1;
}

ZEM_API ZEM_BOOL ZEM_CALL ZEM_InitializeA(ZEM_FUNCTION_TABLE *pTable)
{
    return FillTable(pTable, OpenNarrowName);
}

ZEM_API ZEM_BOOL ZEM_CALL ZEM_InitializeW(ZEM_FUNCTION_TABLE *pTable)
{
    return FillTable(pTable, OpenWideName);
}
