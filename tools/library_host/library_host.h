// library_host.h -- the library loaded as a host loads it: zem.dll or
// libzem.so found at run time, its exports looked up by name. zemtool, the
// black-box tests and the Windows benchmark all load it through here.
#ifndef ZEM_LIBRARY_HOST_H
#define ZEM_LIBRARY_HOST_H

#include <cstdint>
#include <optional>
#include <string>

#include "zem.h"

namespace library_host {

struct LoadedLibrary {
    ZEM_PFN_INITIALIZE initializeA = nullptr;
    ZEM_PFN_INITIALIZE initializeW = nullptr;
    // The calling thread's last error as the library sees it: GetLastError and
    // SetLastError on Windows, the library's own pair natively.
    uint32_t (*lastError)() = nullptr;
    void (*setLastError)(uint32_t) = nullptr;
};

// Loads the library from the file `path` names (UTF-8 on Windows), or, when it
// is null, as an installed program finds it: on Windows the zem.dll beside the
// program, by its full path, and no other; natively the soname beside the
// program, then in the lib/ folder beside its bin/, then wherever the system
// finds it (never the current folder). Either way no search reaches the
// current folder. nullopt with `why` set, naming the file it tried, when it
// cannot be loaded or lacks an export.
std::optional<LoadedLibrary> LoadLibraryForHost(const char *path, std::string &why);

// Takes the current folder out of the process's library search, before
// anything is loaded by name (Windows: SetDefaultDllDirectories to System32,
// SetDllDirectory("")); natively nothing, since the loader never searches it.
void RestrictLibrarySearch();

}  // namespace library_host

#endif
