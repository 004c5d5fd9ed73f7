// format_facts.h -- the format's sizes and offsets as the tests know them,
// written from docs/FORMAT.md and the record layouts of zem.h, never read from
// the library's own tables: the damaged files, the expected records, the
// benchmarks and the fuzz targets take their sizes from here, so that what they
// check is what the documentation says. Where the library's table disagrees
// (an entry that grew), the build fails here instead of tests quietly checking
// stale sizes.
#ifndef ZEM_SUPPORT_FORMAT_FACTS_H
#define ZEM_SUPPORT_FORMAT_FACTS_H

#include <cstdint>

#include "datafile/format.h"
#include "zem.h"

namespace facts {

inline constexpr uint32_t kHeaderSize = 150;
inline constexpr uint32_t kEntrySize = 361;
inline constexpr uint32_t kMaxEntries = 256;
// The header fields the validator reads before anything else.
inline constexpr uint32_t kVersionOffset = 4;
inline constexpr uint32_t kTotalSizeOffset = 8;
inline constexpr uint32_t kEntryCountOffset = 12;
inline constexpr uint32_t kFixedHeaderSize = 16;  // magic to entryCount

// 150 + 361 x n: the file's size, and where entry n starts.
constexpr uint32_t FileSize(uint32_t entries) { return kHeaderSize + kEntrySize * entries; }
constexpr uint32_t EntryOffset(uint32_t entry) { return FileSize(entry); }
inline constexpr uint32_t kMaxFileSize = FileSize(kMaxEntries);  // 92,566

// The records a host receives, by level (index 0 unused).
inline constexpr uint32_t kInfoRecordSizes[] = {0, 118, 70};
inline constexpr uint32_t kEntryRecordSizes[] = {0, 252, 154, 259};

static_assert(kHeaderSize == zem::format::kHeaderSize && kEntrySize == zem::format::kEntrySize &&
                  kMaxEntries == zem::format::kMaxEntryCount && kFixedHeaderSize == zem::format::kFixedHeaderSize,
              "the library's format table and docs/FORMAT.md disagree");
static_assert(kVersionOffset == zem::format::HeaderField("version").offset &&
              kTotalSizeOffset == zem::format::HeaderField("totalSize").offset &&
              kEntryCountOffset == zem::format::HeaderField("entryCount").offset);
static_assert(kInfoRecordSizes[1] == sizeof(ZEM_SET_INFO_1) && kInfoRecordSizes[2] == sizeof(ZEM_SET_INFO_2) &&
              kEntryRecordSizes[1] == sizeof(ZEM_ENTRY_1) && kEntryRecordSizes[2] == sizeof(ZEM_ENTRY_2) &&
              kEntryRecordSizes[3] == sizeof(ZEM_ENTRY_3));

}  // namespace facts

#endif
