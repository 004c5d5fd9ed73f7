// library_host.h -- the library loaded as a host loads it: zem.dll or
// libzem.so found at run time, its exports looked up by name. zemtool, the
// black-box tests and the Windows benchmark all load it through here.
#ifndef ZEM_LIBRARY_HOST_H
#define ZEM_LIBRARY_HOST_H

#include <cstdint>
#include <optional>
#include <string>

#include "zem.h"

namespace zem_host {

struct LoadedLibrary {
    ZEM_PFN_INITIALIZE initializeA = nullptr;
    ZEM_PFN_INITIALIZE initializeW = nullptr;
    // The calling thread's last error as the library sees it: GetLastError and
    // SetLastError on Windows, the library's own pair natively.
    uint32_t (*lastError)() = nullptr;
    void (*setLastError)(uint32_t) = nullptr;
};

// Loads the library from `path`, or, when it is null, as an installed program
// finds it: on Windows zem.dll in the system's search order (the program's
// own folder first); natively the soname beside the program, then in the lib/
// folder beside its bin/, then wherever the system finds it. nullopt with
// `why` set when it cannot be loaded or lacks an export.
std::optional<LoadedLibrary> LoadLibraryForHost(const char *path, std::string &why);

}  // namespace zem_host

#endif
