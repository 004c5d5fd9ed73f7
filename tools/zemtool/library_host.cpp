// library_host.cpp -- loading the library by name, per system.
#include "library_host.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace zemtool {
namespace {

#if defined(_WIN32)
// GetLastError has the system's own calling convention and return type, so this wrapper gives it
// the plain signature that lastError points to.
uint32_t WindowsLastError() { return GetLastError(); }

void *OpenLibrary(std::string &why)
{
    // The program's own folder comes first in the DLL search order.
    HMODULE module = LoadLibraryA("zem.dll");
    if (module == nullptr) why = "zem.dll cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return module;
}

void *FindSymbol(void *module, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(module), name));
}
#else
void *OpenLibrary(std::string &why)
{
    char self[PATH_MAX];
    // readlink writes no terminating null, so the returned length delimits the path. When it
    // fails, only the search by bare name below is left.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string beside(self, static_cast<std::size_t>(length));
        beside = beside.substr(0, beside.rfind('/') + 1) + ZEM_SONAME;
        if (void *module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
        // Installed, the program is in bin/ and the library in lib/.
        std::string installed = beside.substr(0, beside.rfind('/'));
        // With the program at /opt/bin/zemtool, the first cut leaves /opt/bin and the second
        // /opt/, which gives /opt/lib/ and the library's name.
        installed = installed.substr(0, installed.rfind('/') + 1) + "lib/" + ZEM_SONAME;
        if (void *module = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    }
    void *module = dlopen(ZEM_SONAME, RTLD_NOW | RTLD_LOCAL);
    // dlerror describes the latest failure, so the message is about the search by name and not
    // about the two paths tried before it.
    if (module == nullptr) why = std::string(ZEM_SONAME " cannot be loaded: ") + dlerror();
    return module;
}

void *FindSymbol(void *module, const char *name) { return dlsym(module, name); }
#endif

}  // namespace

std::optional<LoadedLibrary> LoadLibraryForHost(std::string &why)
{
    // Loaded once for the process and not unloaded here, so the function pointers in a returned
    // table outlive this call. Later calls reuse the handle and fill a fresh table.
    static void *module = OpenLibrary(why);
    if (module == nullptr) return std::nullopt;
    LoadedLibrary library;
    auto initialize = reinterpret_cast<ZEM_PFN_INITIALIZE>(FindSymbol(module, "ZEM_InitializeA"));
#if defined(_WIN32)
    library.lastError = WindowsLastError;
#else
    library.lastError = reinterpret_cast<uint32_t (*)()>(FindSymbol(module, "ZEM_GetLastError"));
#endif
    if (initialize == nullptr || library.lastError == nullptr) {
        why = "the library lacks its exports";
        return std::nullopt;
    }
    // The size goes in before the call, so that the library receives it together with the table it
    // is to fill.
    library.table.cbSize = sizeof library.table;
    if (!initialize(&library.table)) {
        why = "the table cannot be filled (error " + std::to_string(library.lastError()) + ")";
        return std::nullopt;
    }
    return library;
}

}  // namespace zemtool
