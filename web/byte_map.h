// byte_map.h -- a file's bytes as the fields they make up, for the page's byte
// map: the layouts of the header and of an entry from the format's tables, the
// records the file holds and how far each goes, the strings that fill their
// field without a terminator, the bytes past the entries, and where the
// library's validator finds the file wrong.
#ifndef ZEM_PAGE_BYTE_MAP_H
#define ZEM_PAGE_BYTE_MAP_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zem_page {

// The map as one JSON object:
//   size, accepted, failures [{offset, reason}] (the reasons as zemtool check
//   words them), layouts {header, entry: [[name, offset, size, kind]...]},
//   records [{name, layout ("header", "entry" or null for the bytes after
//   the entries), offset, size}] (size: the bytes of the record the file
//   holds), fills [file offsets of the strings that fill their field],
//   headerValues [each header field's value, null where the file cuts it].
std::string ByteMapJson(const std::vector<uint8_t> &bytes);

// The value of the whole field that starts at `offset` of the file, as a
// person reads it; nullopt when no whole field starts there.
std::optional<std::string> FieldValue(const std::vector<uint8_t> &bytes, uint32_t offset);

}  // namespace zem_page

#endif
