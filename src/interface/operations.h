// operations.h -- the four operations a filled table points at, all defined in
// this folder beside the two initialisations that fill the table: each checks
// its arguments, calls into the core and reports its Status once.
#ifndef ZEM_OPERATIONS_H
#define ZEM_OPERATIONS_H

#include <cstdint>

#include "zem.h"

namespace zem {

ZEM_BOOL ZEM_CALL OpenDataFileA(HZEMDATA *phData, const char *pszName);
ZEM_BOOL ZEM_CALL OpenDataFileW(HZEMDATA *phData, const ZEM_WCHAR *pwszName);
ZEM_BOOL ZEM_CALL CloseDataFile(HZEMDATA hData);
ZEM_BOOL ZEM_CALL GetDataSetInfo(HZEMDATA hData, ZEM_DWORD level, uint8_t *pInfo, ZEM_DWORD cbBuf,
                                 ZEM_DWORD *pcbNeeded);
ZEM_BOOL ZEM_CALL EnumDataEntries(HZEMDATA hData, ZEM_DWORD level, uint8_t *pEntries, ZEM_DWORD cbBuf,
                                  ZEM_DWORD *pcbNeeded, ZEM_DWORD *pcReturned);

}  // namespace zem

#endif
