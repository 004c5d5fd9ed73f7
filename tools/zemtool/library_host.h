// library_host.h -- zemtool as a host of the library: it loads zem.dll or
// libzem.so at run time, as any host does, and works through the table.
#ifndef ZEMTOOL_LIBRARY_HOST_H
#define ZEMTOOL_LIBRARY_HOST_H

#include <cstdint>
#include <optional>
#include <string>

#include "zem.h"

namespace zemtool {

struct LoadedLibrary {
    ZEM_FUNCTION_TABLE table{};   // filled by ZEM_InitializeA
    uint32_t (*lastError)() = nullptr;
};

// Loads the library that lies beside the running program (or, failing that,
// wherever the system finds it); nullopt with `why` set when it cannot.
std::optional<LoadedLibrary> LoadLibraryForHost(std::string &why);

}  // namespace zemtool

#endif
