// shown_data_set.cpp -- a data set read through the library's table, as a host
// reads it.
#include "shown_data_set.h"

#include <vector>

#include "datafile/format.h"
#include "record_fields.h"

namespace zemtool {

const char *const kBrokenAnswer =
    "the library's answer breaks zem.h's two-call contract (a size beyond 256 records, or more records than it filled)";

Enumeration EnumerateEntries(const ZEM_FUNCTION_TABLE &table, HZEMDATA data, uint32_t level,
                             std::vector<uint8_t> &records, ZEM_DWORD &count)
{
    const uint64_t recordSize = EntryRecordSize(level);
    const uint64_t most = recordSize * zem::format::kMaxEntryCount;
    ZEM_DWORD needed = 0;
    table.pfnEnumEntries(data, level, nullptr, 0, &needed, &count);
    if (needed > most) {
        return Enumeration::BrokenAnswer;
    }
    records.resize(needed);
    count = 0;
    if (table.pfnEnumEntries(data, level, records.data(), needed, &needed, &count) == 0) {
        return Enumeration::Refused;
    }
    return count * recordSize <= records.size() ? Enumeration::Listed : Enumeration::BrokenAnswer;
}

std::optional<ShownDataSet> ShowThroughTable(const HostTable &host, const std::string &name, uint32_t level,
                                             NarrowEncoding narrow, ShowFailure &failure)
{
    const library_host::LoadedLibrary &library = host.library;
    const ZEM_FUNCTION_TABLE &table = host.table;
    HZEMDATA data;
    if (!OpenAsHost(host, name, &data)) {
        // Taken at once: anything run before it may set the last error again.
        failure = {true, library.lastError()};
        return std::nullopt;
    }
    ZEM_SET_INFO_1 info;
    ZEM_DWORD needed = 0, count = 0;
    bool ok = table.pfnGetInfo(data, 1, reinterpret_cast<uint8_t *>(&info), sizeof info, &needed) != 0;
    std::vector<uint8_t> records;
    Enumeration listed = ok ? EnumerateEntries(table, data, level, records, count) : Enumeration::Refused;
    uint32_t error = library.lastError();
    table.pfnClose(data);
    if (listed != Enumeration::Listed) {
        failure = {false, error, listed == Enumeration::BrokenAnswer};
        return std::nullopt;
    }
    ShownDataSet shown{SetInfo1Fields(reinterpret_cast<const uint8_t *>(&info), narrow), Json::array()};
    for (ZEM_DWORD i = 0; i < count; i++) {
        shown.entries.push_back(
            EntryFields(level, records.data() + static_cast<std::size_t>(i) * EntryRecordSize(level), narrow));
    }
    return shown;
}

std::string ShowFailureWords(const ShowFailure &failure)
{
    if (failure.brokenAnswer) {
        return kBrokenAnswer;
    }
    return std::string(failure.atOpen ? "the library cannot open it" : "the library refuses the query") + " (error " +
           std::to_string(failure.error) + ")";
}

Json ShowDocument(const std::string &name, const std::optional<CompanionReport> &companion, uint32_t level,
                  const ShownDataSet &shown)
{
    Json document;
    document["file"] = NameForDisplay(name);
    document["companion"] = companion && companion->merges() ? Json(NameForDisplay(companion->path)) : Json(nullptr);
    document["set"] = shown.set;
    document["level"] = level;
    document["entries"] = shown.entries;
    return document;
}

}  // namespace zemtool
