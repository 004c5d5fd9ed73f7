// image_fields.h -- reading an image by the format's table: a header number
// by its name, the entry count, where an entry starts. The image's bytes are
// those of a file the validator accepted, or reach at least as far as what
// is read.
#ifndef ZEM_IMAGE_FIELDS_H
#define ZEM_IMAGE_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_order.h"
#include "datafile/format.h"

namespace zem {

// The number a header number field holds; 0 for a name that is no header
// number field.
inline uint32_t HeaderNumber(const uint8_t *image, std::string_view field)
{
    const format::Field *found = format::FindField(format::kHeaderFields, field);
    if (found == nullptr || found->kind != format::Kind::Number) {
        return 0;
    }
    return LoadLittleEndian(image + found->offset, found->size);
}

inline uint32_t EntryCountOf(const uint8_t *image)
{
    return ReadLittleEndian32(image + format::HeaderField("entryCount").offset);
}

// The first byte of entry `index`.
inline const uint8_t *EntryOf(const uint8_t *image, uint32_t index)
{
    return image + format::kHeaderSize + static_cast<std::size_t>(format::kEntrySize) * index;
}

}  // namespace zem

#endif
