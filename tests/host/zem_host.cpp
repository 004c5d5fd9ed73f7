// zem_host.cpp -- loading the library and preparing folders, per system.
#include "zem_host.h"

#include "file_writer.h"
#include "filled_table.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#include <winspool.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace host {
namespace {

Library loaded;
std::string dataFolder;
std::string scratchFolder;

#if defined(_WIN32)
void *FindExport(const char *name)
{
    static HMODULE module = LoadLibraryA("zem.dll");
    if (module == nullptr) {
        throw std::runtime_error("zem.dll cannot be loaded");
    }
    return reinterpret_cast<void *>(GetProcAddress(module, name));
}

std::string DriverDirectory()
{
    char directory[MAX_PATH];
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory),
                                    sizeof directory, &needed)) {
        throw std::runtime_error("no printer-driver directory");
    }
    return directory;
}
#else
void *FindExport(const char *name)
{
    static void *module = dlopen(ZEM_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        throw std::runtime_error(std::string("libzem.so cannot be loaded: ") + dlerror());
    }
    return dlsym(module, name);
}

// The native library finds the driver directory in ZEM_PRINTER_DRIVER_DIR;
// the tests give it one of their own.
std::string DriverDirectory()
{
    std::string directory = scratchFolder + "-drivers";
    fs::create_directories(directory);
    setenv("ZEM_PRINTER_DRIVER_DIR", directory.c_str(), 1);
    return directory;
}
#endif

template <typename Function> Function ExportOf(const char *name)
{
    void *address = FindExport(name);
    if (address == nullptr) {
        throw std::runtime_error(std::string("export missing: ") + name);
    }
    return reinterpret_cast<Function>(address);
}

}  // namespace

const Library &Zem() { return loaded; }
ZEM_FUNCTION_TABLE NarrowTable() { return support::FilledTable(loaded.initializeA); }
ZEM_FUNCTION_TABLE WideTable() { return support::FilledTable(loaded.initializeW); }

#if defined(_WIN32)
uint32_t LastError() { return ::GetLastError(); }
void SetLastError(uint32_t code) { ::SetLastError(code); }
char Separator() { return '\\'; }
#else
uint32_t LastError()
{
    static auto get = ExportOf<ZEM_DWORD (*)(void)>("ZEM_GetLastError");
    return get();
}
void SetLastError(uint32_t code)
{
    static auto set = ExportOf<void (*)(ZEM_DWORD)>("ZEM_SetLastError");
    set(code);
}
char Separator() { return '/'; }
#endif

const std::string &DataFolder() { return dataFolder; }
const std::string &ScratchFolder() { return scratchFolder; }

std::string JoinPath(const std::string &folder, const std::string &name)
{
    return folder + Separator() + name;
}

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) { support::WriteFileBytes(path, bytes); }

void RemoveFile(const std::string &path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

void MakeFolder(const std::string &path) { fs::create_directories(path); }

InScratchFolder::InScratchFolder() : previous_(fs::current_path().string())
{
    fs::current_path(scratchFolder);
}

InScratchFolder::~InScratchFolder() { fs::current_path(previous_); }

void Prepare()
{
    loaded.initializeA = ExportOf<ZEM_PFN_INITIALIZE>("ZEM_InitializeA");
    loaded.initializeW = ExportOf<ZEM_PFN_INITIALIZE>("ZEM_InitializeW");

    // A scratch folder unique to this process, so parallel test programs and
    // earlier runs never see each other's files.
    std::string unique = "zem-tests-" + std::to_string(
#if defined(_WIN32)
                                            GetCurrentProcessId()
#else
                                            getpid()
#endif
                                        );
    scratchFolder = (fs::temp_directory_path() / unique).string();
    fs::create_directories(scratchFolder);
    dataFolder = JoinPath(DriverDirectory(), "3");
    fs::create_directories(dataFolder);
}

void CleanUp()
{
    std::error_code ignored;
    fs::remove_all(scratchFolder, ignored);
#if !defined(_WIN32)
    fs::remove_all(scratchFolder + "-drivers", ignored);
#endif
}

}  // namespace host
