// host_table.h -- the library as zemtool holds it to open names the way a host
// does (show, diff --merged): loaded through the library loader, with a table
// filled by each of its two exports.
#ifndef ZEMTOOL_HOST_TABLE_H
#define ZEMTOOL_HOST_TABLE_H

#include <optional>
#include <string>

#include "library_host.h"

namespace zemtool {

struct HostTable {
    library_host::LoadedLibrary library;
    ZEM_FUNCTION_TABLE table{};      // ZEM_InitializeA's: narrow names
    ZEM_FUNCTION_TABLE wideTable{};  // ZEM_InitializeW's: UTF-16 names
};

// The library loaded and its tables filled; nullopt with `why` set when either
// fails. An empty `library` is the one an installed zemtool finds (on Windows
// zem.dll beside zemtool.exe, and nowhere else); otherwise it is the file
// named.
std::optional<HostTable> LoadHostTable(const std::string &library, std::string &why);

// Opens a name as a host opens it: through the wide open where the name is not
// plain ASCII on Windows, so that it reaches the library exactly or is
// refused; through the narrow open otherwise (natively a name is bytes).
bool OpenAsHost(const HostTable &host, const std::string &name, HZEMDATA *data);

// Why the library cannot take a name, in words: the code its wide open fails
// with, 1113 for a character the system code page lacks.
std::string NameTheLibraryRefuses(uint32_t code);

// The words for a library that does not load: `why`, and for the one zemtool
// looks for itself, where it looked and how to name another.
std::string LibraryNotLoaded(const std::string &why, const std::string &library);

}  // namespace zemtool

#endif
