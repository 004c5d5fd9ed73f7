// byte_order.h -- little-endian loads and stores at any byte offset.
//
// Data files and output records are packed, so 16- and 32-bit fields stand at
// odd offsets; these helpers never form a misaligned pointer.
#ifndef ZEM_BYTE_ORDER_H
#define ZEM_BYTE_ORDER_H

#include <cstdint>

namespace zem {

inline uint16_t ReadLittleEndian16(const uint8_t *bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t ReadLittleEndian32(const uint8_t *bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline void WriteLittleEndian32(uint8_t *bytes, uint32_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

}  // namespace zem

#endif
