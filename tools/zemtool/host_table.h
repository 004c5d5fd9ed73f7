// host_table.h -- the library as zemtool holds it to open names the way a host
// does (show, diff --merged): loaded through the library loader, with a table
// filled by ZEM_InitializeA.
#ifndef ZEMTOOL_HOST_TABLE_H
#define ZEMTOOL_HOST_TABLE_H

#include <optional>
#include <string>

#include "library_host.h"

namespace zemtool {

struct HostTable {
    zem_host::LoadedLibrary library;
    ZEM_FUNCTION_TABLE table{};
};

// The library loaded and its table filled; nullopt with `why` set when either
// fails.
std::optional<HostTable> LoadHostTable(std::string &why);

}  // namespace zemtool

#endif
