// show_command.cpp -- zemtool show: a data set as the library presents it,
// opened through the table exactly as a host opens it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "commands.h"
#include "file_io.h"
#include "file_verdict.h"
#include "host_table.h"
#include "record_fields.h"
#include "shown_data_set.h"
#include "standard_output.h"
#include "system_names.h"
#include "system_services.h"

#include "datafile/format.h"
#include "interface/inspection.h"

namespace zemtool {
namespace {

// Terminal width the table keeps to unless every column is asked for.
constexpr std::size_t kTableWidth = 100;

// Strings go through the terminal quoting, arrays become their items joined by bare commas, so
// [1,2,3] shows as 1,2,3 and an empty array as an empty cell, and anything else is written as its
// JSON.
std::string Cell(const Json &value)
{
    if (value.is_string()) {
        return QuotedForTerminal(value.get<std::string>());
    }
    if (value.is_array()) {
        std::string joined;
        for (const Json &item : value) {
            joined += (joined.empty() ? "" : ",") + FormatJson(item);
        }
        return joined;
    }
    return FormatJson(value);
}

// Display width in characters, counting each UTF-8 sequence once.
std::size_t Width(const std::string &text)
{
    // A UTF-8 continuation byte has the top bits 10, so masking with 0xC0 gives 0x80 and it is
    // skipped. The two bytes C3 A9 count as one: C3 gives C0 and is counted, A9 gives 80 and is
    // not.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Padded(const std::string &text, std::size_t width)
{
    // The widths are unsigned, so the comparison has to come before the subtraction, which would
    // otherwise wrap to a huge count. Text already wider than the column is returned whole, not
    // cut.
    return text + std::string(width > Width(text) ? width - Width(text) : 0, ' ');
}

void PrintTable(const Json &set, uint32_t level, const Json &entries, bool allColumns, std::ostream &out)
{
    out << "set information\n";
    std::size_t nameWidth = 0;
    for (auto it = set.begin(); it != set.end(); ++it) {
        nameWidth = std::max(nameWidth, it.key().size());
    }
    for (auto it = set.begin(); it != set.end(); ++it) {
        out << "  " << Padded(it.key(), nameWidth) << "  " << Cell(it.value()) << "\n";
    }
    out << "entries at level " << level << ": " << entries.size() << "\n";
    // The headings are "#" and then the member names of the first entry. Cells are placed by
    // position alone, so every entry needs the same members in the same order to stand under the
    // right heading.
    std::vector<std::string> columns{"#"};
    for (auto it = entries[0].begin(); it != entries[0].end(); ++it) {
        columns.push_back(it.key());
    }
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < entries.size(); i++) {
        std::vector<std::string> row{std::to_string(i)};
        for (auto it = entries[i].begin(); it != entries[i].end(); ++it) {
            row.push_back(Cell(it.value()));
        }
        rows.push_back(row);
    }
    std::vector<std::size_t> widths;
    // Each width starts from its heading and only grows, so a column of short values still has
    // room for its name.
    for (const std::string &column : columns) {
        widths.push_back(Width(column));
    }
    for (const auto &row : rows) {
        for (std::size_t c = 0; c < row.size(); c++) {
            widths[c] = std::max(widths[c], Width(row[c]));
        }
    }
    // Columns in record order as long as the line stays within the width; the
    // first two always.
    std::size_t shown = columns.size();
    if (!allColumns) {
        // The count starts at 1 for the blank that printRow puts first, and each column adds one
        // separating blank and its width; the two places have to change together. With 90
        // characters used, a column 9 wide makes 100 and fits, while one 10 wide makes 101 and
        // ends the loop. Later, narrower columns are not tried, so what is shown is an unbroken
        // run from the left.
        std::size_t line = 1;
        for (shown = 0; shown < columns.size(); shown++) {
            if (shown >= 2 && line + 1 + widths[shown] > kTableWidth) {
                break;
            }
            line += 1 + widths[shown];
        }
    }
    auto printRow = [&](const std::vector<std::string> &row) {
        std::string line = " ";
        for (std::size_t c = 0; c < shown; c++) {
            line += " " + Padded(row[c], widths[c]);
        }
        // Drops the padding of the last shown column. Were the line all blanks, the search would
        // give npos, and adding 1 wraps it to 0, which erases everything.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << "\n";
    };
    printRow(columns);
    for (const auto &row : rows) {
        printRow(row);
    }
    // Only when columns were left out is columns[shown] a valid index; it is then the first one
    // hidden.
    if (shown < columns.size()) {
        out << "  (" << columns.size() - shown << " more columns, " << columns[shown] << " to " << columns.back()
            << ": see --all-columns or --json)\n";
    }
}

// Where the library's own resolution takes a name: the name itself, or the
// name in the "3" folder of the driver directory, spelled out in full even
// where that is too long for the library; empty when there is no driver
// directory.
std::string ResolvedPath(const zem::NameResolution &resolution, const std::string &name)
{
    if (!resolution.dataFolder) {
        return name;
    }
    if (resolution.folder[0] == '\0') {
        return "";
    }
    // No separator is added here, so the folder has to end in its own.
    return std::string(resolution.folder) + name;
}

// The failed open in words: what the code means and what to do.
std::string ExplainOpenFailure(const std::string &name, uint32_t error)
{
    // The failed open leaves just a code, so the name is converted and resolved again here to
    // learn which path was tried. A name with no narrow form has to return first, since the lines
    // below dereference it.
    LibraryName libraryName = NameForLibrary(name);
    if (!libraryName.narrow) {
        return "the library cannot take this name: " + NameTheLibraryRefuses(libraryName.refusal);
    }
    zem::NameResolution resolution = zem::ResolveName(libraryName.narrow->c_str());
    std::string narrowPath = ResolvedPath(resolution, *libraryName.narrow);
    std::string path = NameFromLibrary(narrowPath);
    bool bare = resolution.dataFolder;
    std::ostringstream why;
    // Passing this to the filesystem calls keeps them from throwing. If the size cannot be read,
    // file_size returns its largest value, which is not 0, so the file is not mistaken for an
    // empty one.
    std::error_code fsError;
    // Paths in the words are shown as every name is.
    const std::string shownPath = NameForDisplay(path), shown = NameForDisplay(path.empty() ? name : path);
    if (name.empty()) {
        return "the name is empty; name a file";
    }
    // The failures the library gives no code for come first: the last error
    // then holds whatever an earlier call left.
    if (!path.empty() && std::filesystem::is_regular_file(PathOfName(path), fsError) &&
        std::filesystem::file_size(PathOfName(path), fsError) == 0) {
        return "the file is empty; 'zemtool check " + shownPath + "' says more";
    }
    if (resolution.doesNotFit) {
        why << "the path " << shownPath << " is " << narrowPath.size() << " characters, longer than the library takes ("
            << zem::kInspectedPathSize - 1 << ")";
        return why.str();
    }
    auto is = [error](zem::ErrorCode code) { return error == static_cast<uint32_t>(code); };
    if (is(zem::ErrorCode::EnvironmentVariableNotFound)) {
        why << "no such path, and no driver directory is set to look the name up in: set ZEM_PRINTER_DRIVER_DIR "
               "to the folder whose \"3\" folder holds the data files";
    } else if (zem::NamesNothing(error)) {
        why << "no such file: there is no such path";
        // A bare name was looked up in a folder the user did not type, so the message gives the
        // full path.
        if (bare && !path.empty()) {
            why << ", and the bare name was looked up as " << shownPath << ", which does not exist";
        }
    } else if (is(zem::ErrorCode::AccessDenied)) {
        why << "permission denied: " << shown << " cannot be read";
    } else if (is(zem::ErrorCode::InvalidHandle)) {
        why << "the library refuses it: not a data file it accepts; 'zemtool check " << shown << "' says why";
    } else if (error == 0) {
        // The empty file and the overlong path, which also come without a code, have returned
        // above, so code 0 here has one cause left.
        why << "the library gives no code, which leaves memory running out";
    } else {
        why << "the library cannot open it: system error " << error;
    }
    if (error != 0) {
        why << " (error " << error << ")";
    }
    return why.str();
}

// The companion the open laid over the file, found by the same steps.
std::optional<CompanionReport> CompanionOf(const std::string &name)
{
    // Each step that fails gives nullopt, and ShowOne then leaves out the companion line in its
    // text and still shows the data set.
    LibraryName libraryName = NameForLibrary(name);
    if (!libraryName.narrow) {
        return std::nullopt;
    }
    zem::NameResolution resolution = zem::ResolveName(libraryName.narrow->c_str());
    if (resolution.failure.failed) {
        return std::nullopt;
    }
    std::string path = NameFromLibrary(resolution.path), why;
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, why, zem::format::kMaxDataFileSize);
    if (!bytes) {
        return std::nullopt;
    }
    FileVerdict verdict = JudgeBytes(*bytes);
    if (!verdict.accepted()) {
        return std::nullopt;
    }
    // The verdict still owns the image; get() only lends it for the report.
    return ReportCompanion(path, verdict.image.get());
}

// Returns kFailed with the reason on `err` and nothing on `out`, or kSucceeded with the whole
// result on `out`.
int ShowOne(const HostTable &host, const std::string &name, const ShowOptions &options, std::ostream &out,
            std::ostream &err)
{
    ShowFailure failure;
    std::optional<ShownDataSet> shown = ShowThroughTable(host, name, options.level, options.narrow, failure);
    if (!shown) {
        // Only a failed open has a code that the path and file checks can explain; a failure after
        // it is worded from the failure record itself.
        if (failure.atOpen) {
            AboutFile(err, name) << ExplainOpenFailure(name, failure.error) << "\n";
        } else {
            AboutFile(err, name) << ShowFailureWords(failure) << "\n";
        }
        return kFailed;
    }
    std::optional<CompanionReport> companion = CompanionOf(name);
    if (options.json) {
        // One document a line, as check --json: a line-by-line reader takes each name's.
        out << FormatJson(ShowDocument(name, companion, options.level, *shown)) << "\n";
    } else {
        out << NameForDisplay(name) << "\n";
        if (companion && companion->merges()) {
            out << "companion " << NameForDisplay(companion->path) << " laid over it: " << companion->words << "\n";
        } else if (companion) {
            // A report may have no path; the colon is then dropped with it, and the words follow
            // "companion" directly.
            out << "companion " << NameForDisplay(companion->path) << (companion->path.empty() ? "" : ": ")
                << companion->words << "; the file is shown alone\n";
        }
        PrintTable(shown->set, options.level, shown->entries, options.allColumns, out);
    }
    return kSucceeded;
}

}  // namespace

int ShowCommand(const std::vector<std::string> &names, const ShowOptions &options, Streams io)
{
    std::string why;
    // Loaded once for all the names and before any of them, so a library that does not load ends
    // the command with nothing on `out`.
    std::optional<HostTable> library = LoadHostTable(options.library, why);
    if (!library) {
        io.err << "zemtool: " << LibraryNotLoaded(why, options.library) << "\n";
        return kFailed;
    }
    int status = kSucceeded;
    for (std::size_t i = 0; i < names.size(); i++) {
        std::ostringstream one;
        // A name that fails does not stop the ones after it, but the status stays kFailed even
        // when they succeed.
        if (ShowOne(*library, names[i], options, one, io.err) != kSucceeded) {
            status = kFailed;
            continue;
        }
        // Text results are set apart by a blank line; JSON gets none, so that each line of output
        // is a document.
        Deliver(io.out, (i > 0 && !options.json ? "\n" : "") + one.str());
    }
    return status;
}

}  // namespace zemtool
