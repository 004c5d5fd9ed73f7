// shown_data_set.h -- a data set as the library presents it to a host: opened
// through the table, the set information and every entry at one level, and
// the JSON document zemtool show writes of it. zemtool show prints it; the
// page shows it. Free of streams and exceptions.
#ifndef ZEMTOOL_SHOWN_DATA_SET_H
#define ZEMTOOL_SHOWN_DATA_SET_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_verdict.h"
#include "host_table.h"
#include "json_output.h"
#include "text_encoding.h"

namespace zemtool {

struct ShownDataSet {
    Json set;      // ZEM_SET_INFO_1's fields
    Json entries;  // one object per entry, the level's fields
};

// Why a name could not be shown: its open failed, or a query did, with the
// library's last error, or a query's answer broke the two-call contract.
struct ShowFailure {
    bool atOpen = false;
    uint32_t error = 0;
    bool brokenAnswer = false;
};

// What the entries' two-call query came to.
enum class Enumeration {
    Listed,        // `count` records in `records`
    Refused,       // the library said no; its last error says why
    BrokenAnswer,  // a size beyond 256 records, or a count the bytes do not hold
};

// The entries at `level` of an open handle in the two-call pattern: learn the
// size, then fill. The answers are checked before they are used (a library
// named by --library may be anything): a size beyond the level's record size
// times 256, or a count of more records than the bytes it filled, is a broken
// answer, and nothing is read by it.
Enumeration EnumerateEntries(const ZEM_FUNCTION_TABLE &table, HZEMDATA data, uint32_t level,
                             std::vector<uint8_t> &records, ZEM_DWORD &count);

// The words for a broken answer.
extern const char *const kBrokenAnswer;

// Opens `name` through the table exactly as a host does, takes the set
// information and every entry at `level` in the two-call pattern, and closes
// it; nullopt with `failure` set when the open or a query fails.
std::optional<ShownDataSet> ShowThroughTable(const HostTable &host, const std::string &name, uint32_t level,
                                             NarrowEncoding narrow, ShowFailure &failure);

// A failure of the open or of a query in words, as far as the table tells it.
std::string ShowFailureWords(const ShowFailure &failure);

// The document show --json writes: the name, the companion laid over it (or
// null), the set information, the level and its entries.
Json ShowDocument(const std::string &name, const std::optional<CompanionReport> &companion, uint32_t level,
                  const ShownDataSet &shown);

}  // namespace zemtool

#endif
