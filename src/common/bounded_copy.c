/* bounded_copy.c -- copies and appends of narrow and wide strings within a capacity. */
#include "bounded_copy.h"

#include <string.h>

int BoundedCopy(char *destination, size_t capacity, const char *source)
{
    if (capacity == 0) {
        return 0;
    }
    size_t i = 0;
    for (; i + 1 < capacity && source[i] != '\0'; i++) {
        destination[i] = source[i];
    }
    destination[i] = '\0';
    /* Stopped at a terminator, or the character in the last position is one. */
    return source[i] == '\0';
}

int BoundedCopyWide(uint8_t *destination, size_t capacity, const uint8_t *source)
{
    if (capacity == 0) {
        return 0;
    }
    size_t i = 0;
    for (; i + 2 < 2 * capacity && (source[i] | source[i + 1]) != 0; i += 2) {
        destination[i] = source[i];
        destination[i + 1] = source[i + 1];
    }
    destination[i] = 0;
    destination[i + 1] = 0;
    return (source[i] | source[i + 1]) == 0;
}

/* Output records are filled string by string, 256 entries at a time, so the
 * field copies move eight bytes at a time while a word holds no terminator,
 * and go unit by unit only for the word that ends the string and for the
 * field's last word, whose last unit becomes the terminator when the string is
 * cut. Whole words are read only inside the source field, which is why these
 * serve fields alone: a shorter terminated string would be read past its end. */

#define WORD_BYTES 8u

static uint64_t LoadWord(const uint8_t *bytes)
{
    uint64_t word;
    memcpy(&word, bytes, sizeof word);
    return word;
}

static void StoreWord(uint8_t *bytes, uint64_t word)
{
    memcpy(bytes, &word, sizeof word);
}

/* Nonzero when one of the word's 8-bit (or 16-bit) lanes is zero. The lanes
 * follow the bytes of memory whatever the machine's byte order, so a zero lane
 * is a zero character (or code unit) of the string. */
static int HasZeroByte(uint64_t word)
{
    return ((word - 0x0101010101010101u) & ~word & 0x8080808080808080u) != 0;
}

static int HasZeroUnit(uint64_t word)
{
    return ((word - 0x0001000100010001u) & ~word & 0x8000800080008000u) != 0;
}

int BoundedCopyField(char *destination, size_t capacity, const char *source)
{
    uint8_t *to = (uint8_t *)destination;
    const uint8_t *from = (const uint8_t *)source;
    size_t i = 0;
    while (i + WORD_BYTES < capacity) {
        uint64_t word = LoadWord(from + i);
        if (HasZeroByte(word)) {
            break;
        }
        StoreWord(to + i, word);
        i += WORD_BYTES;
    }
    return BoundedCopy(destination + i, capacity - i, source + i);
}

int BoundedCopyWideField(uint8_t *destination, size_t capacity, const uint8_t *source)
{
    size_t units = 0;
    while (units + WORD_BYTES / 2 < capacity) {
        uint64_t word = LoadWord(source + 2 * units);
        if (HasZeroUnit(word)) {
            break;
        }
        StoreWord(destination + 2 * units, word);
        units += WORD_BYTES / 2;
    }
    return BoundedCopyWide(destination + 2 * units, capacity - units, source + 2 * units);
}

/* The length of a wide string within capacity units, or capacity when none of
 * them is a terminator. Reads at most capacity units. */
static size_t WideLengthWithin(const uint8_t *text, size_t capacity)
{
    size_t units = 0;
    while (units < capacity && (text[2 * units] | text[2 * units + 1]) != 0) {
        units++;
    }
    return units;
}

int BoundedAppend(char *destination, size_t capacity, const char *source)
{
    const char *end = memchr(destination, '\0', capacity);
    if (end == NULL) {
        return 0;
    }
    size_t used = (size_t)(end - destination);
    return BoundedCopy(destination + used, capacity - used, source);
}

int BoundedAppendWide(uint8_t *destination, size_t capacity, const uint8_t *source)
{
    size_t used = WideLengthWithin(destination, capacity);
    if (used == capacity) {
        return 0;
    }
    return BoundedCopyWide(destination + 2 * used, capacity - used, source);
}
