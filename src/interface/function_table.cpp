// function_table.cpp -- the two initialisation exports that fill a host's table.
#include <cstring>

#include "common/status.h"
#include "interface/operations.h"
#include "interface/report_status.h"
#include "platform/platform.h"

namespace zem {
namespace {

// The table's open slot takes the name as an untyped pointer, since one table
// type serves narrow and wide hosts; these pass it on with its real type.
ZEM_BOOL ZEM_CALL OpenNarrowName(HZEMDATA *phData, const void *pName)
{
    return OpenDataFileA(phData, static_cast<const char *>(pName));
}

ZEM_BOOL ZEM_CALL OpenWideName(HZEMDATA *phData, const void *pName)
{
    return OpenDataFileW(phData, static_cast<const ZEM_WCHAR *>(pName));
}

Status FillTable(ZEM_FUNCTION_TABLE *pTable, ZEM_PFN_OPEN open)
{
    // cbSize is probed before it is read, so a wild table pointer fails with
    // the same code as an unwritable table instead of crashing. A declared
    // size above ZEM_MAX_TABLE_SIZE is refused on every system: natively there
    // is no probe, and clearing a size no table has would overrun the caller.
    platform::WriteProbe probe;
    if (pTable == nullptr || probe.IsBad(pTable, sizeof pTable->cbSize) ||
        pTable->cbSize < sizeof(ZEM_FUNCTION_TABLE) || pTable->cbSize > ZEM_MAX_TABLE_SIZE ||
        probe.IsBad(pTable, pTable->cbSize)) {
        return Status::Fail(ErrorCode::InvalidParameter);
    }
    std::memset(pTable, 0, pTable->cbSize);
    pTable->cbSize = sizeof(ZEM_FUNCTION_TABLE);
    pTable->pfnOpen = open;
    pTable->pfnClose = CloseDataFile;
    pTable->pfnGetInfo = GetDataSetInfo;
    pTable->pfnEnumEntries = EnumDataEntries;
    return Status::Ok();
}

}  // namespace
}  // namespace zem

ZEM_API ZEM_BOOL ZEM_CALL ZEM_InitializeA(ZEM_FUNCTION_TABLE *pTable)
{
    return zem::Report(zem::FillTable(pTable, zem::OpenNarrowName));
}

ZEM_API ZEM_BOOL ZEM_CALL ZEM_InitializeW(ZEM_FUNCTION_TABLE *pTable)
{
    return zem::Report(zem::FillTable(pTable, zem::OpenWideName));
}
