/* set_info_levels.c -- ZEM_SET_INFO_1 and ZEM_SET_INFO_2 from an image's header. */
#include <stddef.h>
#include <string.h>

#include "bounded_copy.h"
#include "layout.h"
#include "level_fillers.h"
#include "zem.h"

/* Both records open with setCode1, setCode2 and setName, as the header does. */
static void FillSetIdentity(uint8_t *record, const uint8_t *image)
{
    record[offsetof(ZEM_SET_INFO_1, setCode1)] = image[HEADER_SET_CODE1];
    record[offsetof(ZEM_SET_INFO_1, setCode2)] = image[HEADER_SET_CODE2];
    BoundedCopyWideField(record + offsetof(ZEM_SET_INFO_1, setName), SET_NAME_UNITS,
                    image + HEADER_SET_NAME);
}

void FillSetInfo1(uint8_t *record, const uint8_t *image)
{
    FillSetIdentity(record, image);
    /* setValue1 through setWords stand in the record as in the header. */
    memcpy(record + offsetof(ZEM_SET_INFO_1, setValue1), image + HEADER_SET_VALUE1,
           HEADER_VALUES_SIZE);
}

void FillSetInfo2(uint8_t *record, const uint8_t *image)
{
    FillSetIdentity(record, image);
    memcpy(record + offsetof(ZEM_SET_INFO_2, setValue4), image + HEADER_SET_VALUE4, 4);
}
