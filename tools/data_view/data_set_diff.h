// data_set_diff.h -- two data sets compared as zemtool diff compares them:
// field by field, entries matched by their keys (both keys, then keyName1
// alone, then keyName2 alone, an empty key matching nothing on its own), so
// that an entry inserted at the top shows as one entry added. The sets come as
// a file's own fields (as dump reads them) or as the library shows a name
// (as show opens it). zemtool diff prints the differences; the page shows
// them. Free of streams and exceptions.
#ifndef ZEMTOOL_DATA_SET_DIFF_H
#define ZEMTOOL_DATA_SET_DIFF_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json_output.h"
#include "text_encoding.h"

namespace zemtool {

// A data set as diff compares it: the header's (or, merged, the set
// information's) fields and each entry's, as JSON values by field name.
struct DataSetFields {
    Json header = Json::object();
    std::vector<Json> entries;
};

// The file's own fields, as dump reads them, from the bytes the library reads
// of it; nullopt with `why` set when they are no data file. A file the library
// refuses is compared all the same, with `warning` saying so.
std::optional<DataSetFields> FileFields(const std::vector<uint8_t> &bytes, NarrowEncoding narrow, std::string &why,
                                        std::string &warning);

// What the library shows of a name, opened as show and every host opens it
// (its companion laid over it): the set information and each entry at levels 1
// and 3 together, which hold every field a host can see; nullopt with `why`.
// `libraryFile` names the library file to load, or is empty for the one
// beside the program.
std::optional<DataSetFields> MergedFields(const std::string &name, NarrowEncoding narrow,
                                          const std::string &libraryFile, std::string &why);

struct FieldChange {
    std::string field;
    Json before, after;
};

struct EntryChange {
    std::size_t before, after;  // the entry's index in A and in B
    std::vector<FieldChange> fields;
};

struct Differences {
    std::vector<FieldChange> header;
    std::vector<std::size_t> removed;  // indexes in A
    std::vector<std::size_t> added;    // indexes in B
    std::vector<EntryChange> changed;
    bool reordered = false;  // the entries both hold stand in another order

    bool same() const { return header.empty() && removed.empty() && added.empty() && changed.empty() && !reordered; }
};

Differences Compare(const DataSetFields &a, const DataSetFields &b);

// The differences as diff writes them for people: "--- A", "+++ B", then the
// header's changes and the entries removed, added and changed, a line each
// and a line for each changed field.
std::string DifferencesText(const Differences &d, const DataSetFields &a, const DataSetFields &b,
                            const std::string &nameA, const std::string &nameB, bool merged);

// The differences as diff --json writes them.
Json DifferencesJson(const Differences &d, const DataSetFields &a, const DataSetFields &b, const std::string &nameA,
                     const std::string &nameB, bool merged);

}  // namespace zemtool

#endif
