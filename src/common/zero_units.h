// zero_units.h -- finding a string's terminator among the units of a word:
// whether a 64-bit word holds a zero unit (8- or 16-bit units), and where the
// first one is.
//
// The string copies and the key hashing and comparison of the merge scan their
// fields a word at a time; this is the one statement of that test.
#ifndef ZEM_ZERO_UNITS_H
#define ZEM_ZERO_UNITS_H

#include <bit>
#include <concepts>
#include <cstdint>

namespace zem {

// The top bit of every lane of the word that may hold a zero unit. The lowest
// zero lane is always flagged and no lane below it is; lanes above it may be
// flagged falsely (the borrow of the subtraction runs upward). Zero exactly when
// no unit is zero, whatever order the word's lanes were loaded in.
template <typename Unit> constexpr uint64_t ZeroUnitFlags(uint64_t word)
{
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
    if constexpr (sizeof(Unit) == 1) {
        return (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
    } else {
        return (word - 0x0001000100010001u) & ~word & 0x8000800080008000u;
    }
}

template <typename Unit> constexpr bool WordHasZeroUnit(uint64_t word) { return ZeroUnitFlags<Unit>(word) != 0; }

// The number of zero bits below the lowest set bit of a nonzero value.
template <std::unsigned_integral T> constexpr unsigned TrailingZeroBits(T value)
{
    return static_cast<unsigned>(std::countr_zero(value));
}

// The bits of the units before the first zero unit of a word loaded
// little-endian (its lowest lane is its first unit in memory), given the
// word's nonzero flags: the lanes above the lowest flag, flagged falsely or
// not, are cleared with it.
template <typename Unit> constexpr uint64_t UnitsBeforeZeroMask(uint64_t flags)
{
    return ((flags & (0 - flags)) >> (8 * sizeof(Unit) - 1)) - 1;
}

}  // namespace zem

#endif
