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

#ifdef __cplusplus
extern "C" {
#endif

/* Copies source into destination. Nonzero when the whole source fit; zero when
 * it was cut (or capacity is 0, in which case nothing is written). */
int BoundedCopy(char *destination, size_t capacity, const char *source);
int BoundedCopyWide(uint8_t *destination, size_t capacity, const uint8_t *source);

/* The same copies, faster, for a source that is a whole field of `capacity`
 * units: they may read any of its units, also those after its terminator,
 * but never anything outside it. The output records' strings come from such
 * fields of the image. */
int BoundedCopyField(char *destination, size_t capacity, const char *source);
int BoundedCopyWideField(uint8_t *destination, size_t capacity, const uint8_t *source);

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
