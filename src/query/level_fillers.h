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

/* From one entry (361 bytes at `entry`) into one record at `record`. */
void FillEntry1(uint8_t *record, const uint8_t *entry);
void FillEntry2(uint8_t *record, const uint8_t *entry);
void FillEntry3(uint8_t *record, const uint8_t *entry);

#ifdef __cplusplus
}
#endif

#endif
