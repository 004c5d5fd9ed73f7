/* byte_order.h -- little-endian loads and stores at any byte offset.
 *
 * Data files and output records are packed, so 16- and 32-bit fields stand at
 * odd offsets; these helpers never form a misaligned pointer. */
#ifndef ZEM_BYTE_ORDER_H
#define ZEM_BYTE_ORDER_H

#include <stdint.h>

static inline uint16_t ReadLittleEndian16(const uint8_t *bytes)
{
    return (uint16_t)(bytes[0] | (bytes[1] << 8));
}

static inline uint32_t ReadLittleEndian32(const uint8_t *bytes)
{
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
           ((uint32_t)bytes[3] << 24);
}

static inline void WriteLittleEndian32(uint8_t *bytes, uint32_t value)
{
    bytes[0] = (uint8_t)value;
    bytes[1] = (uint8_t)(value >> 8);
    bytes[2] = (uint8_t)(value >> 16);
    bytes[3] = (uint8_t)(value >> 24);
}

#endif
