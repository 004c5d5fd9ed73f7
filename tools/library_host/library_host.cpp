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

#include <string>

namespace library_host {
namespace {

#if defined(_WIN32)
uint32_t WindowsLastError() { return GetLastError(); }
void WindowsSetLastError(uint32_t code) { SetLastError(code); }

std::wstring Utf16(const std::string &utf8)
{
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
    return wide;
}

std::string Utf8(const std::wstring &wide)
{
    int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// The full path of the running program's folder, its separator included.
std::wstring ProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return L"";
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// A name made a full path, so that the loader takes that file and searches for
// nothing.
std::wstring FullPath(const std::wstring &name)
{
    DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return name;
    }
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
    full.resize(length);
    return full;
}

void *OpenLibrary(const char *path, std::string &tried, std::string &why)
{
    // A full path, so the search order never comes into it: without one,
    // LoadLibrary would go on from the program's folder to the current folder
    // and PATH, and load whatever zem.dll stands there.
    std::wstring file = path != nullptr ? FullPath(Utf16(path)) : ProgramFolder() + L"zem.dll";
    // Its own imports from System32 only, where every DLL it imports lives:
    // its folder may hold a stranger's WINSPOOL.DRV, which is no KnownDLL. A
    // system without the flag (Windows 7 before KB2533623) refuses it with 87.
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
        module = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    // Read before the name conversion below can change it.
    DWORD error = module == nullptr ? GetLastError() : 0;
    tried = Utf8(file);
    if (module == nullptr) {
        why = tried + " cannot be loaded (error " + std::to_string(error) + ")";
    }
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
    if (_NSGetExecutablePath(self, &size) != 0 || realpath(self, resolved) == nullptr) {
        return {};
    }
    return resolved;
#elif defined(__FreeBSD__)
    int name[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
    std::size_t size = sizeof self;
    if (sysctl(name, 4, self, &size, nullptr, 0) != 0 || size == 0) {
        return {};
    }
    return std::string(self);
#else
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return {};
    }
    return std::string(self, static_cast<std::size_t>(length));
#endif
}

void *OpenLibrary(const char *path, std::string &tried, std::string &why)
{
    tried = ZEM_SONAME;
    if (path != nullptr) {
        tried = path;
        // A name without a slash would send dlopen searching; the file named
        // is meant.
        std::string file = std::string(path).find('/') == std::string::npos ? std::string("./") + path : path;
        void *module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            why = std::string(path) + " cannot be loaded: " + dlerror();
        }
        return module;
    }
    std::string beside = ProgramFile();
    if (!beside.empty()) {
        beside = beside.substr(0, beside.rfind('/') + 1) + ZEM_SONAME;
        if (void *module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            tried = beside;
            return module;
        }
        // Installed, the program is in bin/ and the library in lib/.
        std::string installed = beside.substr(0, beside.rfind('/'));
        installed = installed.substr(0, installed.rfind('/') + 1) + "lib/" + ZEM_SONAME;
        if (void *module = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            tried = installed;
            return module;
        }
    }
    void *module = dlopen(ZEM_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        why = std::string(ZEM_SONAME " cannot be loaded: ") + dlerror();
    }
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

void RestrictLibrarySearch()
{
#if defined(_WIN32)
    // Only System32 for any library loaded by name from now on, and never the
    // current folder (SetDllDirectory's empty string takes it out of the older
    // search order too, where SetDefaultDllDirectories is missing).
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI *)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC found = kernel != nullptr ? GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
    if (found != nullptr) {
        reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void *>(found))(
            LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    SetDllDirectoryW(L"");
#endif
}

std::optional<LoadedLibrary> LoadLibraryForHost(const char *path, std::string &why)
{
    std::string tried;
    void *module = OpenLibrary(path, tried, why);
    if (module == nullptr) {
        return std::nullopt;
    }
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
        why = tried + " is no zem library: it lacks the library's exports";
        CloseLibrary(module);
        return std::nullopt;
    }
    return library;
}

}  // namespace library_host
