// host_table.cpp -- loading the library and filling its tables, once per command.
#include "host_table.h"

#include <vector>

#include "interface/inspection.h"
#include "system_names.h"

namespace zemtool {

std::optional<HostTable> LoadHostTable(const std::string &library, std::string &why)
{
    std::optional<library_host::LoadedLibrary> loaded =
        library_host::LoadLibraryForHost(library.empty() ? nullptr : library.c_str(), why);
    if (!loaded) {
        return std::nullopt;
    }
    HostTable host{*loaded, {}, {}};
    host.table.cbSize = sizeof host.table;
    host.wideTable.cbSize = sizeof host.wideTable;
    if (!host.library.initializeA(&host.table) || !host.library.initializeW(&host.wideTable)) {
        why = "the table cannot be filled (error " + std::to_string(host.library.lastError()) + ")";
        return std::nullopt;
    }
    // A library named by --library may be anything: its table is taken only
    // as zem.h describes it, every slot filled, never called otherwise.
    for (const ZEM_FUNCTION_TABLE *table : {&host.table, &host.wideTable}) {
        if (table->cbSize != sizeof *table) {
            why = "its table is not zem.h's: cbSize " + std::to_string(table->cbSize) + " came back, not " +
                  std::to_string(sizeof *table);
            return std::nullopt;
        }
        if (table->pfnOpen == nullptr || table->pfnClose == nullptr || table->pfnGetInfo == nullptr ||
            table->pfnEnumEntries == nullptr) {
            why = "its table is not zem.h's: an operation's slot is empty";
            return std::nullopt;
        }
    }
    return host;
}

bool OpenAsHost(const HostTable &host, const std::string &name, HZEMDATA *data)
{
    std::optional<std::u16string> wide = WideNameForHost(name);
    if (!wide) {
        return host.table.pfnOpen(data, name.c_str()) != 0;
    }
    std::vector<ZEM_WCHAR> units(wide->begin(), wide->end());
    units.push_back(0);
    return host.wideTable.pfnOpen(data, units.data()) != 0;
}

std::string NameTheLibraryRefuses(uint32_t code)
{
    std::string words = "the library's wide open refuses it";
    if (code == ZEM_ERROR_NO_UNICODE_TRANSLATION) {
        words = "the library's wide open turns a name into the system code page (" + SystemCodePageName() +
                ") exactly or not at all, and that code page lacks a character of this one";
    } else if (code == ZEM_ERROR_INSUFFICIENT_BUFFER) {
        words = "in the system code page (" + SystemCodePageName() + ") it is longer than the " +
                std::to_string(zem::kInspectedPathSize - 1) + " bytes the library takes";
    }
    return words + " (error " + std::to_string(code) + ")";
}

std::string LibraryNotLoaded(const std::string &why, const std::string &library)
{
    if (!library.empty()) {
        return why;
    }
    return why + "; zemtool loads the library beside it, never one from the current folder, and --library FILE "
                 "names another";
}

}  // namespace zemtool
