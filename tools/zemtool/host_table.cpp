// host_table.cpp -- loading the library and filling its table, once per command.
#include "host_table.h"

namespace zemtool {

std::optional<HostTable> LoadHostTable(std::string &why)
{
    std::optional<zem_host::LoadedLibrary> library = zem_host::LoadLibraryForHost(nullptr, why);
    if (!library) return std::nullopt;
    HostTable host{*library, {}};
    host.table.cbSize = sizeof host.table;
    if (!host.library.initializeA(&host.table)) {
        why = "the table cannot be filled (error " + std::to_string(host.library.lastError()) + ")";
        return std::nullopt;
    }
    return host;
}

}  // namespace zemtool
