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
