// record_fields.h -- the library's output records as named fields, in record
// order, for zemtool's tables and JSON.
#ifndef ZEMTOOL_RECORD_FIELDS_H
#define ZEMTOOL_RECORD_FIELDS_H

#include <cstdint>
#include <string>
#include <vector>

#include "json_output.h"

namespace zemtool {

// One record of the given kind read from `record` (packed bytes as the library
// wrote them) as a JSON object; strings as text (narrow ones decoded from
// `narrow`, bytes that are no text of it kept as they are), blocks as hex.
Json SetInfo1Fields(const uint8_t *record, NarrowEncoding narrow);
Json EntryFields(uint32_t level, const uint8_t *record, NarrowEncoding narrow);

// The record size of an entry level, 0 for a level the library does not offer.
uint32_t EntryRecordSize(uint32_t level);

// The entry levels the library offers, in order (from its list of levels).
std::vector<uint32_t> EntryLevels();

// "1, 2 or 3": the entry levels in words.
std::string EntryLevelWords();

}  // namespace zemtool

#endif
