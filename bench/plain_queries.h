/* plain_queries.h -- the information query written plainly from the format's
 * description, as a baseline: the seven tests of the image, the level, the
 * size and buffer tests, and the copies, with no tables and no tag. */
#ifndef ZEM_PLAIN_QUERIES_H
#define ZEM_PLAIN_QUERIES_H

#include "zem.h"

#ifdef __cplusplus
extern "C" {
#endif

ZEM_BOOL PlainGetDataSetInfo(HZEMDATA hData, ZEM_DWORD level, uint8_t *pInfo, ZEM_DWORD cbBuf, ZEM_DWORD *pcbNeeded);

#ifdef __cplusplus
}
#endif

#endif
