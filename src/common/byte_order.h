// byte_order.h -- little-endian loads and stores at any byte offset.
//
// Data files and output records are packed, so 16- and 32-bit fields stand at
// odd offsets; these helpers never form a misaligned pointer, and they read
// and write the same bytes on a machine of either byte order.
#ifndef ZEM_BYTE_ORDER_H
#define ZEM_BYTE_ORDER_H

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zem {

// The unsigned integer of sizeof(T) bytes stored little-endian at `bytes`: on
// a little-endian machine one unaligned move, elsewhere the bytes in order.
template <std::unsigned_integral T> inline T LoadLittleEndian(const uint8_t *bytes)
{
    T value;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, bytes, sizeof value);
    } else {
        value = 0;
        for (std::size_t i = sizeof value; i-- > 0;) {
            value = static_cast<T>((value << 8) | bytes[i]);
        }
    }
    return value;
}

template <std::unsigned_integral T> inline void StoreLittleEndian(uint8_t *bytes, T value)
{
    for (std::size_t i = 0; i < sizeof value; i++) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The same for a field whose size (1 to 4 bytes) is known only at run time.
inline uint32_t LoadLittleEndian(const uint8_t *bytes, std::size_t size)
{
    uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

inline void StoreLittleEndian(uint8_t *bytes, std::size_t size, uint32_t value)
{
    for (std::size_t i = 0; i < size; i++) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The fixed-size forms the library's validation and merge read headers with.
// Written out byte by byte: compilers fold them into one move, and weigh them
// so that the validation stays out of line where the open calls it thrice
// (with the template's moves it was inlined three times and the 32-bit DLL
// passed its size limit).
inline uint16_t ReadLittleEndian16(const uint8_t *bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

inline uint32_t ReadLittleEndian32(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline void WriteLittleEndian32(uint8_t *bytes, uint32_t value) { StoreLittleEndian<uint32_t>(bytes, value); }

}  // namespace zem

#endif
