// diff_command.cpp -- zemtool diff: two data files compared field by field, for
// the people who review changes to them, as data_set_diff.h compares them.
#include "commands.h"
#include "data_set_diff.h"
#include "file_io.h"

namespace zemtool {
namespace {

// The file's own fields, as dump reads them; nullopt with `why` set when the
// file cannot be read or is no data file.
std::optional<DataSetFields> FileFields(const std::string &path, NarrowEncoding narrow, std::istream &in,
                                        std::ostream &err, std::string &why)
{
    std::optional<DataFileBytes> read = ReadDataFileInput(path, in, why);
    if (!read) {
        why = "cannot be read: " + why;
        return std::nullopt;
    }
    std::string warning;
    // This calls the overload that takes bytes, chosen by its arguments. It sets a warning only
    // for a file it goes on to compare, so the warning goes to the error stream and leaves the
    // exit status alone.
    std::optional<DataSetFields> fields = FileFields(read->bytes, narrow, why, warning);
    if (!warning.empty()) {
        AboutFile(err, path) << warning << "\n";
    }
    return fields;
}

std::string ValueText(const Json &value)
{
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

void PrintFieldChanges(const std::vector<FieldChange> &changes, std::ostream &out)
{
    for (const FieldChange &c : changes) {
        out << "  " << c.field << ": " << ValueText(c.before) << " -> " << ValueText(c.after) << "\n";
    }
}

void PrintText(const Differences &d, const DataSetFields &a, const DataSetFields &b, const std::string &nameA,
               const std::string &nameB, bool merged, std::ostream &out)
{
    // Only called when something differs, so these two name lines never stand alone.
    out << "--- " << NameForDisplay(nameA) << "\n+++ " << NameForDisplay(nameB) << "\n";
    if (!d.header.empty()) {
        out << (merged ? "set information" : "header") << "\n";
        PrintFieldChanges(d.header, out);
    }
    for (std::size_t i : d.removed) {
        out << "removed: " << EntryLabel(a.entries[i], i) << "\n";
    }
    for (std::size_t j : d.added) {
        out << "added: " << EntryLabel(b.entries[j], j) << "\n";
    }
    for (const EntryChange &c : d.changed) {
        out << "changed: " << EntryLabel(a.entries[c.before], c.before);
        // The label carries A's index and keys. An entry at 2 in A and 3 in B is printed as entry
        // 2, followed by "entry 3 in" and B's name; a changed key appears among the field lines.
        if (c.after != c.before) {
            out << ", entry " << c.after << " in " << NameForDisplay(nameB);
        }
        out << "\n";
        PrintFieldChanges(c.fields, out);
    }
    if (d.reordered) {
        out << "order: the entries both hold stand in another order\n";
    }
}

}  // namespace

int DiffCommand(const std::string &a, const std::string &b, const DiffOptions &options, Streams io)
{
    if (a == kStandardStream && b == kStandardStream) {
        io.err << "zemtool diff: standard input can be only one of the two files\n";
        return kDiffTrouble;
    }
    if (options.merged && (a == kStandardStream || b == kStandardStream)) {
        io.err << "zemtool diff: --merged opens names through the library, which cannot read standard input\n";
        return kDiffTrouble;
    }
    std::optional<DataSetFields> sets[2];
    const std::string *names[2] = {&a, &b};
    for (int k = 0; k < 2; k++) {
        std::string why;
        sets[k] = options.merged ? MergedFields(*names[k], options.narrow, options.library, why)
                                 : FileFields(*names[k], options.narrow, io.in, io.err, why);
        if (!sets[k]) {
            AboutFile(io.err, *names[k]) << why << "\n";
            return kDiffTrouble;
        }
    }
    Differences d = Compare(*sets[0], *sets[1]);
    if (options.json) {
        io.out << FormatJson(DifferencesJson(d, *sets[0], *sets[1], a, b, options.merged), 2) << "\n";
    } else if (!d.same()) {
        PrintText(d, *sets[0], *sets[1], a, b, options.merged, io.out);
    }
    return d.same() ? kSucceeded : kDifferent;
}

}  // namespace zemtool
