/* bounded_copy.h -- string copies that never pass a field's capacity.
 *
 * Capacity counts units: characters for narrow strings, UTF-16 code units for
 * wide ones. A copy writes at most capacity - 1 units and a terminator, writes
 * nothing after the terminator, and reads at most capacity units of the source,
 * so a source field without a terminator is never read past its end.
 *
 * Wide strings are taken as UTF-16LE bytes, two per unit: in data files and in
 * output records they stand at any byte offset, so they are never accessed as
 * aligned 16-bit values. */
#ifndef ZEM_BOUNDED_COPY_H
#define ZEM_BOUNDED_COPY_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Copies source into destination. Nonzero when the whole source fit; zero when
 * it was cut (or capacity is 0, in which case nothing is written). */
int BoundedCopy(char *destination, size_t capacity, const char *source);
int BoundedCopyWide(uint8_t *destination, size_t capacity, const uint8_t *source);

/* BoundedCopyField and BoundedCopyWideField: the same copies, faster, for a
 * source that is a whole field of `capacity` units. They may read any of its
 * units, also those after its terminator, but nothing outside it; the output
 * records' strings come from such fields of the image.
 *
 * Output records are filled string by string, 256 entries at a time, so these
 * move eight bytes at a time while a word holds no terminator, and go unit by
 * unit only for the word that ends the string and for the field's last word,
 * whose last unit becomes the terminator when the string is cut. Whole words
 * are read only inside the source field, which is why they serve fields alone:
 * a shorter terminated string would be read past its end. They are defined
 * here, inline, so that each filler's copies are compiled for their field's
 * fixed capacity. */

#define BOUNDED_WORD_BYTES 8u

static inline uint64_t BoundedLoadWord(const uint8_t *bytes)
{
    uint64_t word;
    memcpy(&word, bytes, sizeof word);
    return word;
}

static inline void BoundedStoreWord(uint8_t *bytes, uint64_t word)
{
    memcpy(bytes, &word, sizeof word);
}

/* Nonzero when one of the word's 8-bit (or 16-bit) lanes is zero. The lanes
 * follow the bytes of memory whatever the machine's byte order, so a zero lane
 * is a zero character (or code unit) of the string. */
static inline int BoundedHasZeroByte(uint64_t word)
{
    return ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0;
}

static inline int BoundedHasZeroUnit(uint64_t word)
{
    return ((word - 0x0001000100010001u) & ~word & 0x8000800080008000u) != 0;
}

static inline int BoundedCopyField(char *destination, size_t capacity, const char *source)
{
    uint8_t *to = (uint8_t *)destination;
    const uint8_t *from = (const uint8_t *)source;
    size_t i = 0;
    while (i + BOUNDED_WORD_BYTES < capacity) {
        uint64_t word = BoundedLoadWord(from + i);
        if (BoundedHasZeroByte(word)) {
            break;
        }
        BoundedStoreWord(to + i, word);
        i += BOUNDED_WORD_BYTES;
    }
    return BoundedCopy(destination + i, capacity - i, source + i);
}

static inline int BoundedCopyWideField(uint8_t *destination, size_t capacity, const uint8_t *source)
{
    size_t units = 0;
    while (units + BOUNDED_WORD_BYTES / 2 < capacity) {
        uint64_t word = BoundedLoadWord(source + 2 * units);
        if (BoundedHasZeroUnit(word)) {
            break;
        }
        BoundedStoreWord(destination + 2 * units, word);
        units += BOUNDED_WORD_BYTES / 2;
    }
    return BoundedCopyWide(destination + 2 * units, capacity - units, source + 2 * units);
}


/* Appends source to the terminated string already in destination, within the
 * same total capacity. Zero when the whole does not fit (the result is then
 * cut) or destination holds no terminator within its capacity (nothing is
 * written). */
int BoundedAppend(char *destination, size_t capacity, const char *source);
int BoundedAppendWide(uint8_t *destination, size_t capacity, const uint8_t *source);

#ifdef __cplusplus
}
#endif

#endif
