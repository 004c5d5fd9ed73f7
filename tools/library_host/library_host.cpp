// library_host.cpp -- loading the library by name, per system.
#include "library_host.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#include <stdlib.h>
#elif defined(__FreeBSD__)
#include <sys/sysctl.h>
#include <sys/types.h>
#endif
#endif

namespace zem_host {
namespace {

#if defined(_WIN32)
uint32_t WindowsLastError() { return GetLastError(); }
void WindowsSetLastError(uint32_t code) { SetLastError(code); }

void *OpenLibrary(const char *path, std::string &why)
{
    // The program's own folder comes first in the DLL search order.
    const char *name = path != nullptr ? path : "zem.dll";
    HMODULE module = LoadLibraryA(name);
    if (module == nullptr) why = std::string(name) + " cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return module;
}

void *FindSymbol(void *module, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void CloseLibrary(void *module) { FreeLibrary(static_cast<HMODULE>(module)); }
#else
// The running program's own file, as the system tells it (empty when it
// cannot): Linux, and the systems that imitate it, through /proc/self/exe.
std::string ProgramFile()
{
    char self[PATH_MAX];
#if defined(__APPLE__)
    uint32_t size = sizeof self;
    char resolved[PATH_MAX];
    if (_NSGetExecutablePath(self, &size) != 0 || realpath(self, resolved) == nullptr) return {};
    return resolved;
#elif defined(__FreeBSD__)
    int name[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
    std::size_t size = sizeof self;
    if (sysctl(name, 4, self, &size, nullptr, 0) != 0 || size == 0) return {};
    return std::string(self);
#else
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    return std::string(self, static_cast<std::size_t>(length));
#endif
}

void *OpenLibrary(const char *path, std::string &why)
{
    if (path != nullptr) {
        void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) why = std::string(path) + " cannot be loaded: " + dlerror();
        return module;
    }
    std::string beside = ProgramFile();
    if (!beside.empty()) {
        beside = beside.substr(0, beside.rfind('/') + 1) + ZEM_SONAME;
        if (void *module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
        // Installed, the program is in bin/ and the library in lib/.
        std::string installed = beside.substr(0, beside.rfind('/'));
        installed = installed.substr(0, installed.rfind('/') + 1) + "lib/" + ZEM_SONAME;
        if (void *module = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    }
    void *module = dlopen(ZEM_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) why = std::string(ZEM_SONAME " cannot be loaded: ") + dlerror();
    return module;
}

void *FindSymbol(void *module, const char *name) { return dlsym(module, name); }

void CloseLibrary(void *module) { dlclose(module); }
#endif

template <typename Function> Function SymbolOf(void *module, const char *name)
{
    return reinterpret_cast<Function>(FindSymbol(module, name));
}

}  // namespace

std::optional<LoadedLibrary> LoadLibraryForHost(const char *path, std::string &why)
{
    void *module = OpenLibrary(path, why);
    if (module == nullptr) return std::nullopt;
    LoadedLibrary library;
    library.initializeA = SymbolOf<ZEM_PFN_INITIALIZE>(module, "ZEM_InitializeA");
    library.initializeW = SymbolOf<ZEM_PFN_INITIALIZE>(module, "ZEM_InitializeW");
#if defined(_WIN32)
    library.lastError = WindowsLastError;
    library.setLastError = WindowsSetLastError;
#else
    library.lastError = SymbolOf<uint32_t (*)()>(module, "ZEM_GetLastError");
    library.setLastError = SymbolOf<void (*)(uint32_t)>(module, "ZEM_SetLastError");
#endif
    if (library.initializeA == nullptr || library.initializeW == nullptr || library.lastError == nullptr ||
        library.setLastError == nullptr) {
        why = "the library lacks its exports";
        CloseLibrary(module);
        return std::nullopt;
    }
    return library;
}

}  // namespace zem_host
