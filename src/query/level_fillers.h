/* level_fillers.h -- one filler per output record: fields read from the image
 * at their offsets and written at the record's, nothing else touched. */
#ifndef ZEM_LEVEL_FILLERS_H
#define ZEM_LEVEL_FILLERS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* From a validated image's header into one record at `record`. */
void FillSetInfo1(uint8_t *record, const uint8_t *image);
void FillSetInfo2(uint8_t *record, const uint8_t *image);

/* From `count` consecutive entries (361 bytes each, from `entries`) into as
 * many consecutive records from `records`. */
void FillEntries1(uint8_t *records, const uint8_t *entries, uint32_t count);
void FillEntries2(uint8_t *records, const uint8_t *entries, uint32_t count);
void FillEntries3(uint8_t *records, const uint8_t *entries, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif
