// show_command.cpp -- zemtool show: a data set as the library presents it,
// opened through the table exactly as a host opens it.
#include <algorithm>

#include "commands.h"
#include "library_host.h"
#include "record_fields.h"

namespace zemtool {
namespace {

std::string Cell(const Json &value)
{
    if (value.is_string()) return "\"" + value.get<std::string>() + "\"";
    if (value.is_array()) {
        std::string joined;
        for (const Json &item : value) joined += (joined.empty() ? "" : ",") + item.dump();
        return joined;
    }
    return value.dump();
}

// Display width in characters, counting each UTF-8 sequence once.
std::size_t Width(const std::string &text)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence and are left out. An é, stored as C3
    // A9, therefore counts as one.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Padded(const std::string &text, std::size_t width)
{
    // Both sizes are unsigned, so the comparison keeps a text wider than the column from wrapping
    // the subtraction into a huge count. Such a text comes back unpadded and uncut.
    return text + std::string(width > Width(text) ? width - Width(text) : 0, ' ');
}

void PrintTable(const Json &set, uint32_t level, const Json &entries, std::ostream &out)
{
    out << "set information\n";
    std::size_t nameWidth = 0;
    for (auto it = set.begin(); it != set.end(); ++it) nameWidth = std::max(nameWidth, it.key().size());
    for (auto it = set.begin(); it != set.end(); ++it) {
        out << "  " << Padded(it.key(), nameWidth) << "  " << Cell(it.value()) << "\n";
    }
    out << "entries at level " << level << ": " << entries.size() << "\n";
    std::vector<std::string> columns{"#"};
    for (auto it = entries[0].begin(); it != entries[0].end(); ++it) columns.push_back(it.key());
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < entries.size(); i++) {
        std::vector<std::string> row{std::to_string(i)};
        for (auto it = entries[i].begin(); it != entries[i].end(); ++it) row.push_back(Cell(it.value()));
        rows.push_back(row);
    }
    std::vector<std::size_t> widths;
    for (const std::string &column : columns) widths.push_back(Width(column));
    for (const auto &row : rows) {
        for (std::size_t c = 0; c < row.size(); c++) widths[c] = std::max(widths[c], Width(row[c]));
    }
    auto printRow = [&](const std::vector<std::string> &row) {
        std::string line = " ";
        for (std::size_t c = 0; c < row.size(); c++) line += " " + Padded(row[c], widths[c]);
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << "\n";
    };
    printRow(columns);
    for (const auto &row : rows) printRow(row);
}

}  // namespace

int ShowCommand(const std::string &name, uint32_t level, bool json, std::ostream &out, std::ostream &err)
{
    std::string why;
    std::optional<LoadedLibrary> library = LoadLibraryForHost(why);
    if (!library) {
        err << "zemtool: " << why << "\n";
        return 1;
    }
    const ZEM_FUNCTION_TABLE &table = library->table;
    HZEMDATA data;
    if (!table.pfnOpen(&data, name.c_str())) {
        err << name << ": the library does not open it (error " << library->lastError() << ")\n";
        return 1;
    }

    ZEM_SET_INFO_1 info;
    ZEM_DWORD needed = 0, count = 0;
    bool ok = table.pfnGetInfo(data, 1, reinterpret_cast<uint8_t *>(&info), sizeof info, &needed) != 0;
    std::vector<uint8_t> records;
    if (ok) {
        // The two-call pattern: learn the size, then fill.
        table.pfnEnumEntries(data, level, nullptr, 0, &needed, &count);
        records.resize(needed);
        ok = table.pfnEnumEntries(data, level, records.data(), needed, &needed, &count) != 0;
    }
    uint32_t error = library->lastError();
    table.pfnClose(data);
    if (!ok) {
        err << name << ": the library refuses the query (error " << error << ")\n";
        return 1;
    }

    Json set = SetInfo1Fields(reinterpret_cast<const uint8_t *>(&info));
    Json entries = Json::array();
    for (ZEM_DWORD i = 0; i < count; i++) {
        entries.push_back(EntryFields(level, records.data() + static_cast<std::size_t>(i) * EntryRecordSize(level)));
    }
    if (json) {
        Json document;
        document["name"] = name;
        document["set"] = set;
        document["level"] = level;
        document["entries"] = entries;
        out << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    } else {
        out << name << "\n";
        PrintTable(set, level, entries, out);
    }
    return 0;
}

}  // namespace zemtool
