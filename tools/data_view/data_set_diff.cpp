// data_set_diff.cpp -- two data sets' fields, their entries matched by their
// keys, and the differences as text and as JSON.
#include "data_set_diff.h"

#include <algorithm>
#include <functional>

#include "file_verdict.h"
#include "host_table.h"
#include "json_output.h"
#include "record_fields.h"
#include "shown_data_set.h"
#include "text_encoding.h"

namespace zemtool {
namespace {

// The fields of two objects that differ, in A's order and then B's own.
std::vector<FieldChange> ChangedFields(const Json &a, const Json &b)
{
    std::vector<FieldChange> changes;
    for (auto it = a.begin(); it != a.end(); ++it) {
        // A field B lacks compares as null, so it is listed with a null new value, which ValueText
        // words as "(none)".
        Json other = b.contains(it.key()) ? b[it.key()] : Json(nullptr);
        if (it.value() != other) {
            changes.push_back({it.key(), it.value(), other});
        }
    }
    // The first loop saw only A's names. This one adds the fields B alone has, with null as the
    // old value, and skips shared names so that no change is listed twice.
    for (auto it = b.begin(); it != b.end(); ++it) {
        if (!a.contains(it.key())) {
            changes.push_back({it.key(), nullptr, it.value()});
        }
    }
    return changes;
}

// Pairs of entries, one of A with one of B: first by both keys, then by
// keyName1 alone, then by keyName2 alone (a key changed), each time in file
// order; an empty key matches nothing on its own.
std::vector<std::pair<std::size_t, std::size_t>> MatchEntries(const std::vector<Json> &a, const std::vector<Json> &b)
{
    // One flag per entry, shared by all three passes: once paired, an entry is out of reach of the
    // later, looser passes, so no entry stands in two pairs.
    std::vector<bool> takenA(a.size()), takenB(b.size());
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    auto key = [](const Json &entry, const char *name) { return entry.contains(name) ? entry[name] : Json(nullptr); };
    auto pass = [&](const std::function<bool(const Json &, const Json &)> &same) {
        for (std::size_t i = 0; i < a.size(); i++) {
            // The test of takenA[i] does two jobs: it skips an entry paired by an earlier pass,
            // and it ends the search as soon as this pass has found a partner. Among several equal
            // candidates the first free one in B wins.
            for (std::size_t j = 0; j < b.size() && !takenA[i]; j++) {
                if (takenB[j] || !same(a[i], b[j])) {
                    continue;
                }
                takenA[i] = takenB[j] = true;
                pairs.emplace_back(i, j);
            }
        }
    };
    // The strict pass has to come first. With "A4"/"A4" in A, and "A4"/"A4-R" then "A4"/"A4" in B,
    // it pairs A's entry 0 with B's entry 1; matching by keyName1 first would take B's entry 0 and
    // report a changed key. Empty keys do count here, as both keys must agree.
    pass([&](const Json &x, const Json &y) {
        return key(x, "keyName1") == key(y, "keyName1") && key(x, "keyName2") == key(y, "keyName2");
    });
    for (const char *name : {"keyName1", "keyName2"}) {
        pass([&](const Json &x, const Json &y) { return key(x, name) != Json("") && key(x, name) == key(y, name); });
    }
    // The passes append pairs in the order they find them. Compare needs them by A's index, both
    // to list changes in A's order and to notice entries that moved.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

Json FieldChangesJson(const std::vector<FieldChange> &changes)
{
    Json list = Json::array();
    for (const FieldChange &c : changes) {
        list.push_back({{"field", c.field}, {"old", c.before}, {"new", c.after}});
    }
    return list;
}

Json EntryJson(const Json &entry, std::size_t index)
{
    // The keys are repeated beside the full fields so that a reader of the JSON can name the entry
    // without looking inside; a key the entry lacks becomes null.
    return {{"entry", index},
            {"keyName1", entry.value("keyName1", Json())},
            {"keyName2", entry.value("keyName2", Json())},
            {"fields", entry}};
}

std::string ValueText(const Json &value)
{
    // Null stands for a field one side does not have, and is worded apart from an empty string,
    // which goes through the quoting below.
    if (value.is_null()) {
        return "(none)";
    }
    if (value.is_string()) {
        return QuotedForTerminal(value.get<std::string>());
    }
    return FormatJson(value);
}

// "entry 2 "A4" / "A4-R"": the index and both keys.
std::string EntryLabel(const Json &entry, std::size_t index)
{
    return "entry " + std::to_string(index) + " " + ValueText(entry.value("keyName1", Json())) + " / " +
           ValueText(entry.value("keyName2", Json()));
}

std::string FieldChangesText(const std::vector<FieldChange> &changes)
{
    std::string text;
    for (const FieldChange &c : changes) {
        text += "  " + c.field + ": " + ValueText(c.before) + " -> " + ValueText(c.after) + "\n";
    }
    return text;
}

}  // namespace

std::optional<DataSetFields> FileFields(const std::vector<uint8_t> &bytes, NarrowEncoding narrow, std::string &why,
                                        std::string &warning)
{
    // Without the magic the bytes are no data file, whatever else is wrong
    // with them or not: the note names that first, the magic's own refusal
    // does not.
    FileVerdict verdict = JudgeBytes(bytes);
    if (verdict.magicMissing()) {
        why = std::string(verdict.magicNoted ? "" : "not a data file: ") + verdict.failures[0].reason +
              "; there is nothing to compare";
        return std::nullopt;
    }
    // This fails only for bytes shorter than the header, so a file cut off among its entries is
    // still compared, with the incomplete entry's bytes counted as trailing.
    std::optional<zem::DataFileSpec> spec = zem::ParseDataFile(bytes);
    if (!spec) {
        why = std::to_string(bytes.size()) + " bytes is shorter than the " + std::to_string(zem::format::kHeaderSize) +
              "-byte header; there is nothing to compare";
        return std::nullopt;
    }
    // Compared all the same, as dump dumps it: a damaged file is what one
    // wants to compare with a good one.
    if (!verdict.accepted()) {
        // Only a warning: the fields are still returned, and `why` is left alone.
        warning = "warning: the library refuses this file: " + verdict.failures[0].reason;
    }
    Json json = DataFileToJson(*spec, narrow);
    DataSetFields fields;
    // Every header field in file order, the two counts as stored (the JSON
    // leaves them out where the entries imply them).
    uint32_t entries = static_cast<uint32_t>(spec->entries.size());
    for (const zem::format::Field &field : spec->header.fields()) {
        std::string name(field.name);
        if (name == "totalSize") {
            // The parsed spec holds a count only where it differs from what the entries imply, so
            // the fallback gives back the stored number. With 2 whole entries and a stored
            // entryCount of 3, the spec holds 3; with a stored 2 it holds nothing and `entries`
            // supplies the 2.
            fields.header[name] = spec->totalSize.value_or(zem::format::DataFileSize(entries));
        } else if (name == "entryCount") {
            fields.header[name] = spec->entryCount.value_or(entries);
        } else {
            fields.header[name] = json[name];
        }
    }
    // Set even when nothing trails, so both sides have the field and a file without trailing bytes
    // shows an empty string, not a missing value.
    fields.header["trailing"] = json.value("trailing", "");
    for (const Json &entry : json["entries"]) {
        fields.entries.push_back(entry);
    }
    return fields;
}

std::optional<DataSetFields> MergedFields(const std::string &name, NarrowEncoding narrow,
                                          const std::string &libraryFile, std::string &why)
{
    std::optional<HostTable> host = LoadHostTable(libraryFile, why);
    if (!host) {
        // `why` goes in as LoadHostTable's reason and comes out as the full message.
        why = LibraryNotLoaded(why, libraryFile);
        return std::nullopt;
    }
    const library_host::LoadedLibrary &library = host->library;
    const ZEM_FUNCTION_TABLE &table = host->table;
    HZEMDATA data;
    if (!OpenAsHost(*host, name, &data)) {
        why = "the library cannot open it (error " + std::to_string(library.lastError()) + "); 'zemtool show " +
              NameForDisplay(name) + "' says why";
        return std::nullopt;
    }
    ZEM_SET_INFO_1 info;
    ZEM_DWORD needed = 0;
    // A failure is only remembered here. Returning at once would skip the close below and leave
    // the data set open.
    bool ok = table.pfnGetInfo(data, 1, reinterpret_cast<uint8_t *>(&info), sizeof info, &needed) != 0;
    ZEM_DWORD count1 = 0, count3 = 0;
    std::vector<uint8_t> level1, level3;
    // Both levels asked whatever the first answer, as a host would go on.
    Enumeration listed1 = EnumerateEntries(table, data, 1, level1, count1);
    Enumeration listed3 = EnumerateEntries(table, data, 3, level3, count3);
    // Taken before the close, so that a call made for cleaning up cannot change the error reported
    // for the queries.
    uint32_t error = library.lastError();
    table.pfnClose(data);
    // Tested ahead of the general refusal, because a broken answer has its own wording and no
    // error number to give.
    if (listed1 == Enumeration::BrokenAnswer || listed3 == Enumeration::BrokenAnswer) {
        why = kBrokenAnswer;
        return std::nullopt;
    }
    // The equal counts matter beyond the message: the loop below runs to count1 but also steps
    // through level3, and would read past its records if that level listed fewer. `info` too is
    // read only after its query succeeded.
    if (!ok || listed1 != Enumeration::Listed || listed3 != Enumeration::Listed || count1 != count3) {
        why = "the library refuses the query (error " + std::to_string(error) + ")";
        return std::nullopt;
    }
    DataSetFields fields;
    fields.header = SetInfo1Fields(reinterpret_cast<const uint8_t *>(&info), narrow);
    for (ZEM_DWORD i = 0; i < count1; i++) {
        // The index is widened to std::size_t before the multiplication, so the offset is not
        // worked out in the narrower ZEM_DWORD.
        Json entry = EntryFields(1, level1.data() + std::size_t{i} * EntryRecordSize(1), narrow);
        Json more = EntryFields(3, level3.data() + std::size_t{i} * EntryRecordSize(3), narrow);
        // Record i of both levels is taken as the same entry. Level 3 only adds the fields level 1
        // lacks; where both have a field, level 1's value stays.
        for (auto it = more.begin(); it != more.end(); ++it) {
            if (!entry.contains(it.key())) {
                entry[it.key()] = it.value();
            }
        }
        fields.entries.push_back(entry);
    }
    return fields;
}

Differences Compare(const DataSetFields &a, const DataSetFields &b)
{
    Differences d;
    d.header = ChangedFields(a.header, b.header);
    std::vector<std::pair<std::size_t, std::size_t>> pairs = MatchEntries(a.entries, b.entries);
    std::vector<bool> matchedA(a.entries.size()), matchedB(b.entries.size());
    std::size_t lastB = 0;
    for (const auto &[i, j] : pairs) {
        matchedA[i] = matchedB[j] = true;
        // Pairs come in A's order, so B's indices rise as long as the shared entries keep their
        // order. Pairs (0,1) and (1,0) set the flag at the second, where 0 < 1; (0,0) and (1,2) do
        // not, since an entry added in between moves nothing.
        if (j < lastB) {
            d.reordered = true;
        }
        lastB = j;
        std::vector<FieldChange> fields = ChangedFields(a.entries[i], b.entries[j]);
        // An entry that only changed place is not listed as changed; `reordered` alone tells of
        // it.
        if (!fields.empty()) {
            d.changed.push_back({i, j, fields});
        }
    }
    // Whatever no pass could pair is reported whole: A's leftovers as removed, B's as added. An
    // entry whose two keys both changed therefore shows up once in each list.
    for (std::size_t i = 0; i < a.entries.size(); i++) {
        if (!matchedA[i]) {
            d.removed.push_back(i);
        }
    }
    for (std::size_t j = 0; j < b.entries.size(); j++) {
        if (!matchedB[j]) {
            d.added.push_back(j);
        }
    }
    return d;
}

std::string DifferencesText(const Differences &d, const DataSetFields &a, const DataSetFields &b,
                            const std::string &nameA, const std::string &nameB, bool merged)
{
    // With no differences these two heading lines are the whole text.
    std::string text = "--- " + NameForDisplay(nameA) + "\n+++ " + NameForDisplay(nameB) + "\n";
    if (!d.header.empty()) {
        text += std::string(merged ? "set information" : "header") + "\n" + FieldChangesText(d.header);
    }
    // The differences hold indices, not entries, so `a` and `b` must be the same two sets, in the
    // same order, that Compare was given. Removed entries are numbered in A, added ones in B.
    for (std::size_t i : d.removed) {
        text += "removed: " + EntryLabel(a.entries[i], i) + "\n";
    }
    for (std::size_t j : d.added) {
        text += "added: " + EntryLabel(b.entries[j], j) + "\n";
    }
    for (const EntryChange &c : d.changed) {
        text += "changed: " + EntryLabel(a.entries[c.before], c.before);
        // The label carries A's number; B's is added only when it differs, as in ", entry 3 in"
        // and B's name for an entry that was number 1 in A.
        if (c.after != c.before) {
            text += ", entry " + std::to_string(c.after) + " in " + NameForDisplay(nameB);
        }
        text += "\n" + FieldChangesText(c.fields);
    }
    if (d.reordered) {
        text += "order: the entries both hold stand in another order\n";
    }
    return text;
}

Json DifferencesJson(const Differences &d, const DataSetFields &a, const DataSetFields &b, const std::string &nameA,
                     const std::string &nameB, bool merged)
{
    Json j;
    j["files"] = {NameForDisplay(nameA), NameForDisplay(nameB)};
    j["merged"] = merged;
    j["same"] = d.same();
    j["header"] = FieldChangesJson(d.header);
    // Set to an empty array first, here and for the two lists below, so that a script finds [] and
    // not null when nothing is listed.
    j["removed"] = Json::array();
    for (std::size_t i : d.removed) {
        j["removed"].push_back(EntryJson(a.entries[i], i));
    }
    j["added"] = Json::array();
    for (std::size_t k : d.added) {
        j["added"].push_back(EntryJson(b.entries[k], k));
    }
    j["changed"] = Json::array();
    for (const EntryChange &c : d.changed) {
        // Both entries' keys: a key may be what changed.
        const Json &entry = a.entries[c.before];
        const Json &newEntry = b.entries[c.after];
        j["changed"].push_back({{"entry", c.before},
                                {"newEntry", c.after},
                                {"keyName1", entry.value("keyName1", Json())},
                                {"keyName2", entry.value("keyName2", Json())},
                                {"newKeyName1", newEntry.value("keyName1", Json())},
                                {"newKeyName2", newEntry.value("keyName2", Json())},
                                {"fields", FieldChangesJson(c.fields)}});
    }
    j["reordered"] = d.reordered;
    return j;
}

}  // namespace zemtool
