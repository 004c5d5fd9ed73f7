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

#if defined(__SSE2__)
/* Where SSE2 is there (every x86-64), a field is searched and moved sixteen
 * bytes at a time. The chunk that holds the terminator is written with two
 * overlapping stores that both end at or before it, so no byte after the
 * terminator is touched. */
#include <emmintrin.h>

/* Copies the `length` bytes (2 to 16) at source to destination. */
static inline void BoundedCopyShort(uint8_t *destination, const uint8_t *source, size_t length)
{
    if (length >= 8) {
        uint64_t head, tail;
        memcpy(&head, source, 8);
        memcpy(&tail, source + length - 8, 8);
        memcpy(destination, &head, 8);
        memcpy(destination + length - 8, &tail, 8);
    } else if (length >= 4) {
        uint32_t head, tail;
        memcpy(&head, source, 4);
        memcpy(&tail, source + length - 4, 4);
        memcpy(destination, &head, 4);
        memcpy(destination + length - 4, &tail, 4);
    } else {
        for (size_t i = 0; i < length; i++) {
            destination[i] = source[i];
        }
    }
}

/* unitBytes is 1 for narrow fields, 2 for wide ones; fieldBytes a multiple of 16. */
static inline int BoundedCopyChunks(uint8_t *destination, size_t fieldBytes, const uint8_t *source,
                                    size_t unitBytes)
{
    const __m128i zero = _mm_setzero_si128();
    for (size_t offset = 0; offset < fieldBytes; offset += 16) {
        __m128i chunk = _mm_loadu_si128((const __m128i *)(const void *)(source + offset));
        __m128i zeros = unitBytes == 1 ? _mm_cmpeq_epi8(chunk, zero) : _mm_cmpeq_epi16(chunk, zero);
        unsigned mask = (unsigned)_mm_movemask_epi8(zeros);
        if (mask != 0) {
            /* The terminator's first byte; the string ends with its last. */
            size_t end = offset + (size_t)__builtin_ctz(mask) + unitBytes;
            BoundedCopyShort(destination + offset, source + offset, end - offset);
            return 1;
        }
        if (offset + 16 == fieldBytes) {
            /* No terminator in the field: its last unit becomes one. */
            BoundedCopyShort(destination + offset, source + offset, 16 - unitBytes);
            memset(destination + fieldBytes - unitBytes, 0, unitBytes);
            return 0;
        }
        _mm_storeu_si128((__m128i *)(void *)(destination + offset), chunk);
    }
    return 0;
}
#endif

static inline int BoundedCopyField(char *destination, size_t capacity, const char *source)
{
#if defined(__SSE2__)
    if (capacity != 0 && capacity % 16 == 0) {
        return BoundedCopyChunks((uint8_t *)destination, capacity, (const uint8_t *)source, 1);
    }
#endif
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
#if defined(__SSE2__)
    if (capacity != 0 && capacity % 8 == 0) {
        return BoundedCopyChunks(destination, 2 * capacity, source, 2);
    }
#endif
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
