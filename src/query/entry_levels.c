/* entry_levels.c -- ZEM_ENTRY_1, ZEM_ENTRY_2 and ZEM_ENTRY_3 from one entry.
 *
 * Numbers and blocks are copied byte for byte as stored (both sides are
 * little-endian and packed); runs of fields that stand in the same order on
 * both sides move as one copy. Strings go through a bounded copy into a field
 * of their source's capacity. */
#include <stddef.h>
#include <string.h>

#include "bounded_copy.h"
#include "layout.h"
#include "level_fillers.h"
#include "zem.h"

#define COPY_FIELD(record, type, field, entry, offset) \
    memcpy((record) + offsetof(type, field), (entry) + (offset), sizeof(((type *)0)->field))

/* Every level opens with the two keys. */
static inline void FillKeys(uint8_t *record, const uint8_t *entry)
{
    BoundedCopyWideField(record + offsetof(ZEM_ENTRY_1, keyName1), KEY_NAME_UNITS,
                    entry + ENTRY_KEY_NAME1);
    BoundedCopyWideField(record + offsetof(ZEM_ENTRY_1, keyName2), KEY_NAME_UNITS,
                    entry + ENTRY_KEY_NAME2);
}

static void FillEntry1(uint8_t *record, const uint8_t *entry)
{
    FillKeys(record, entry);
    BoundedCopyWideField(record + offsetof(ZEM_ENTRY_1, text1), ENTRY_TEXT_UNITS,
                    entry + ENTRY_TEXT1);
    BoundedCopyWideField(record + offsetof(ZEM_ENTRY_1, text2), ENTRY_TEXT_UNITS,
                    entry + ENTRY_TEXT2);
    /* word01 through dword2: 60 bytes in the entry's own arrangement. */
    memcpy(record + offsetof(ZEM_ENTRY_1, word01), entry + ENTRY_WORDS,
           ENTRY_BASE_PART_SIZE - ENTRY_WORDS);
}

static void FillEntry2(uint8_t *record, const uint8_t *entry)
{
    FillKeys(record, entry);
    /* word01, word02, word03 */
    memcpy(record + offsetof(ZEM_ENTRY_2, word01), entry + ENTRY_WORD(1), 6);
    COPY_FIELD(record, ZEM_ENTRY_2, word07, entry, ENTRY_WORD(7));
    COPY_FIELD(record, ZEM_ENTRY_2, word18, entry, ENTRY_WORD(18));
    /* wordQuad, dword1, dword2 */
    memcpy(record + offsetof(ZEM_ENTRY_2, wordQuad), entry + ENTRY_WORD_QUAD, 16);
}

static void FillEntry3(uint8_t *record, const uint8_t *entry)
{
    FillKeys(record, entry);
    /* word01, word02, word03 */
    memcpy(record + offsetof(ZEM_ENTRY_3, word01), entry + ENTRY_WORD(1), 6);
    COPY_FIELD(record, ZEM_ENTRY_3, word05, entry, ENTRY_WORD(5));
    COPY_FIELD(record, ZEM_ENTRY_3, word07, entry, ENTRY_WORD(7));
    /* word11, word12 */
    memcpy(record + offsetof(ZEM_ENTRY_3, word11), entry + ENTRY_WORD(11), 4);
    /* dword1, dword2 */
    memcpy(record + offsetof(ZEM_ENTRY_3, dword1), entry + ENTRY_DWORD1, 8);
    /* extWord through extBlock2 stand in the record as in the entry. */
    memcpy(record + offsetof(ZEM_ENTRY_3, extWord), entry + ENTRY_EXTENSION,
           ENTRY_EXTENSION_RUN_SIZE);
    BoundedCopyField((char *)record + offsetof(ZEM_ENTRY_3, extText1), EXT_TEXT_CHARS,
                (const char *)entry + ENTRY_EXT_TEXT1);
    BoundedCopyField((char *)record + offsetof(ZEM_ENTRY_3, extText2), EXT_TEXT_CHARS,
                (const char *)entry + ENTRY_EXT_TEXT2);
    COPY_FIELD(record, ZEM_ENTRY_3, extWord7, entry, ENTRY_EXT_WORD7);
}

/* One record per entry, in image order. Inlined with a constant filler, the
 * loop gets the level's field copies compiled into it, without a call per
 * entry. */
static inline void FillEach(uint8_t *record, size_t recordSize, const uint8_t *entry, uint32_t count,
                            void (*fill)(uint8_t *, const uint8_t *))
{
    for (uint32_t i = 0; i < count; i++) {
        fill(record, entry);
        entry += ENTRY_SIZE;
        record += recordSize;
    }
}

void FillEntries1(uint8_t *records, const uint8_t *entries, uint32_t count)
{
    FillEach(records, sizeof(ZEM_ENTRY_1), entries, count, FillEntry1);
}

void FillEntries2(uint8_t *records, const uint8_t *entries, uint32_t count)
{
    FillEach(records, sizeof(ZEM_ENTRY_2), entries, count, FillEntry2);
}

void FillEntries3(uint8_t *records, const uint8_t *entries, uint32_t count)
{
    FillEach(records, sizeof(ZEM_ENTRY_3), entries, count, FillEntry3);
}
