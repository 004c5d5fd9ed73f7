// bounded_copy.h -- string copies that never pass a field's capacity, for
// narrow strings (Unit char) and UTF-16 strings (Unit char16_t) alike.
//
// Capacity counts units. A copy writes at most Capacity - 1 units and a
// terminator, writes nothing after the terminator, and reads at most Capacity
// units of the source, so a source field without a terminator is never read
// past its end. Strings in data files and output records stand at any byte
// offset, so units are moved as bytes, never through aligned pointers.
#ifndef ZEM_BOUNDED_COPY_H
#define ZEM_BOUNDED_COPY_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/scan_path.h"
#include "common/zero_units.h"

// The path BoundedCopyField takes (scan_path.h): sixteen bytes at a time where
// the compiler has SSE2 and the field is a multiple of sixteen bytes, else
// eight-byte words, or unit by unit where a build forces it.

namespace zem {

namespace bounded_detail {

template <typename Unit>
concept StringUnit = std::is_same_v<Unit, char> || std::is_same_v<Unit, char16_t>;

template <typename Unit> inline bool IsTerminator(const uint8_t *unit)
{
    Unit value;
    std::memcpy(&value, unit, sizeof value);
    return value == 0;
}

// The unit-by-unit copy of a terminated string, within `capacity` units (at
// least 1). Whether the whole source fit.
template <typename Unit> inline bool CopyUnits(uint8_t *destination, std::size_t capacity, const uint8_t *source)
{
    constexpr std::size_t kUnit = sizeof(Unit);
    std::size_t i = 0;
    for (; i + 1 < capacity && !IsTerminator<Unit>(source + kUnit * i); i++) {
        std::memcpy(destination + kUnit * i, source + kUnit * i, kUnit);
    }
    std::memset(destination + kUnit * i, 0, kUnit);
    // Stopped at a terminator, or the unit in the last position is one.
    return IsTerminator<Unit>(source + kUnit * i);
}

#if ZEM_FIELD_COPY_PATH == ZEM_FIELD_COPY_SSE2
// Copies the `length` bytes (1 to 16) at source with overlapping stores that
// all end by source + length, so nothing after them is written. The shortest
// take three single bytes rather than a loop, which clang would vectorise
// for lengths it cannot know stay below four.
inline void CopyShort(uint8_t *destination, const uint8_t *source, std::size_t length)
{
    if (length >= 8) {
        // Eight-byte moves through SSE registers: on 32-bit x86 a uint64_t
        // takes two general registers each, which the record loops spill.
        __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(source));
        __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(source + length - 8));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(destination), head);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(destination + length - 8), tail);
    } else if (length >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, source, 4);
        std::memcpy(&tail, source + length - 4, 4);
        std::memcpy(destination, &head, 4);
        std::memcpy(destination + length - 4, &tail, 4);
    } else {
        destination[0] = source[0];
        destination[length / 2] = source[length / 2];
        destination[length - 1] = source[length - 1];
    }
}

// A field searched and moved sixteen bytes at a time; the chunk that holds
// the terminator is written only up to it. A string of sixteen bytes or more
// ends with one sixteen-byte move that stops at its terminator: it overlaps
// bytes already written with the same values, and needs no branch on the
// length left: fewer instructions than the eight-byte loop at every level, and
// a lower ratio to memcpy under Wine (docs/PERFORMANCE.md has the figures).
template <typename Unit, std::size_t FieldBytes> inline bool CopyChunks(uint8_t *destination, const uint8_t *source)
{
    constexpr std::size_t kUnit = sizeof(Unit);
    static_assert(FieldBytes % 16 == 0);
    const __m128i zero = _mm_setzero_si128();
    std::size_t offset = 0;
    unsigned mask = 0;
    for (;; offset += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + offset));
        const __m128i zeros = kUnit == 1 ? _mm_cmpeq_epi8(chunk, zero) : _mm_cmpeq_epi16(chunk, zero);
        mask = static_cast<unsigned>(_mm_movemask_epi8(zeros));
        if (mask != 0) {
            break;
        }
        if (offset + 16 == FieldBytes) {
            // No terminator in the field: its last unit becomes one.
            const __m128i allButLastUnit = _mm_srli_si128(_mm_set1_epi8(-1), kUnit);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(destination + offset), _mm_and_si128(chunk, allButLastUnit));
            return false;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(destination + offset), chunk);
    }
    // The terminator's first byte; the string ends with its last.
    const std::size_t end = offset + TrailingZeroBits(mask) + kUnit;
    if (end >= 16) {
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + end - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(destination + end - 16), last);
    } else {
        CopyShort(destination, source, end);
    }
    return true;
}
#endif

}  // namespace bounded_detail

// Copies the terminated string at source into a field of Capacity units.
// Whether the whole source fit; a cut source leaves Capacity - 1 units and a
// terminator.
template <bounded_detail::StringUnit Unit, std::size_t Capacity>
inline bool BoundedCopy(void *destination, const void *source)
{
    static_assert(Capacity > 0);
    return bounded_detail::CopyUnits<Unit>(static_cast<uint8_t *>(destination), Capacity,
                                           static_cast<const uint8_t *>(source));
}

// Appends source to the terminated string already in a field of Capacity
// units. False when the whole does not fit (the result is then cut) or the
// field holds no terminator (nothing is written).
template <bounded_detail::StringUnit Unit, std::size_t Capacity>
inline bool BoundedAppend(void *destination, const void *source)
{
    static_assert(Capacity > 0);
    auto *to = static_cast<uint8_t *>(destination);
    std::size_t used = 0;
    while (used < Capacity && !bounded_detail::IsTerminator<Unit>(to + sizeof(Unit) * used)) {
        used++;
    }
    if (used == Capacity) {
        return false;
    }
    return bounded_detail::CopyUnits<Unit>(to + sizeof(Unit) * used, Capacity - used,
                                           static_cast<const uint8_t *>(source));
}

// BoundedCopy, faster, for a source that is a whole field of Capacity units:
// it may read any unit of the field, also those after its terminator, but
// nothing outside it. The output records' strings come from such fields.
//
// Records are filled 256 entries at a time, so whole words move while they
// hold no terminator: sixteen bytes at a time where SSE2 is there, eight
// otherwise; the end of the string is one overlapping move on the SSE2 path,
// unit by unit otherwise: each step cut a filled record's instructions by a
// large factor (docs/PERFORMANCE.md has the figures).
template <bounded_detail::StringUnit Unit, std::size_t Capacity>
inline bool BoundedCopyField(void *destination, const void *source)
{
    static_assert(Capacity > 0);
    auto *to = static_cast<uint8_t *>(destination);
    const auto *from = static_cast<const uint8_t *>(source);
#if ZEM_FIELD_COPY_PATH == ZEM_FIELD_COPY_UNITS
    return bounded_detail::CopyUnits<Unit>(to, Capacity, from);
#else
#if ZEM_FIELD_COPY_PATH == ZEM_FIELD_COPY_SSE2
    constexpr std::size_t kFieldBytes = sizeof(Unit) * Capacity;
    if constexpr (kFieldBytes % 16 == 0) {
        return bounded_detail::CopyChunks<Unit, kFieldBytes>(to, from);
    }
#endif
    constexpr std::size_t kWordUnits = 8 / sizeof(Unit);
    std::size_t units = 0;
    while (units + kWordUnits < Capacity) {
        uint64_t word;
        std::memcpy(&word, from + sizeof(Unit) * units, sizeof word);
        if (WordHasZeroUnit<Unit>(word)) {
            break;
        }
        std::memcpy(to + sizeof(Unit) * units, &word, sizeof word);
        units += kWordUnits;
    }
    return bounded_detail::CopyUnits<Unit>(to + sizeof(Unit) * units, Capacity - units, from + sizeof(Unit) * units);
#endif
}

}  // namespace zem

#endif
