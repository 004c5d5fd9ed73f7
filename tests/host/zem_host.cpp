// zem_host.cpp -- loading the library and preparing folders, per system.
#include "zem_host.h"

#include "file_writer.h"
#include "filled_table.h"
#include "library_host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#include <winspool.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace host {
namespace {

// Process-wide state that Prepare fills and the accessors below hand out, so Prepare has to run
// before the tables or folders are used.
Library loaded;
std::string dataFolder;
std::string scratchFolder;

#if defined(_WIN32)
std::string DriverDirectory()
{
    char directory[MAX_PATH];
    DWORD needed = 0;
    // The null environment asks for the current system's directory. A path that does not fit in
    // MAX_PATH bytes makes the call fail, which ends in the exception below.
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                    &needed)) {
        throw std::runtime_error("no printer-driver directory");
    }
    return directory;
}
#else
// The native library finds the driver directory in ZEM_PRINTER_DRIVER_DIR;
// the tests give it one of their own.
std::string DriverDirectory()
{
    // Needs scratchFolder to be set already. The result is a sibling of that folder, not a child:
    // "/tmp/zem-tests-42" gives "/tmp/zem-tests-42-drivers", so CleanUp has to remove it
    // separately.
    std::string directory = scratchFolder + "-drivers";
    fs::create_directories(directory);
    setenv("ZEM_PRINTER_DRIVER_DIR", directory.c_str(), 1);
    return directory;
}
#endif

// The built library: zem.dll beside the test program, natively the libzem.so
// this build made.
const library_host::LoadedLibrary &BuiltLibrary()
{
#if defined(_WIN32)
    const char *path = nullptr;
#else
    const char *path = ZEM_LIBRARY_PATH;
#endif
    static const library_host::LoadedLibrary library = [path] {
        std::string why;
        std::optional<library_host::LoadedLibrary> found = library_host::LoadLibraryForHost(path, why);
        if (!found) {
            throw std::runtime_error(why);
        }
        return *found;
    }();
    return library;
}

}  // namespace

const Library &Zem() { return loaded; }
ZEM_FUNCTION_TABLE NarrowTable() { return support::FilledTable(loaded.initializeA); }
ZEM_FUNCTION_TABLE WideTable() { return support::FilledTable(loaded.initializeW); }

// Unlike the tables, these two go through BuiltLibrary directly, so they load the library
// themselves if nothing has yet.
uint32_t LastError() { return BuiltLibrary().lastError(); }
void SetLastError(uint32_t code) { BuiltLibrary().setLastError(code); }

#if defined(_WIN32)
char Separator() { return '\\'; }
#else
char Separator() { return '/'; }
#endif

const std::string &DataFolder() { return dataFolder; }
const std::string &ScratchFolder() { return scratchFolder; }

std::string JoinPath(const std::string &folder, const std::string &name) { return folder + Separator() + name; }

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) { support::WriteFileBytes(path, bytes); }

void RemoveFile(const std::string &path)
{
    // With an error code, remove reports failure there instead of throwing; a file that does not
    // exist is no error.
    std::error_code ignored;
    fs::remove(path, ignored);
}

void MakeFolder(const std::string &path) { fs::create_directories(path); }

// The initializer saves the current folder before the body changes it. The current folder belongs
// to the whole process, so relative paths in every thread are affected.
InScratchFolder::InScratchFolder() : previous_(fs::current_path().string()) { fs::current_path(scratchFolder); }

InScratchFolder::~InScratchFolder() { fs::current_path(previous_); }

void Prepare()
{
    loaded.initializeA = BuiltLibrary().initializeA;
    loaded.initializeW = BuiltLibrary().initializeW;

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
    // An earlier process of the same number (Wine reuses them) may have left it.
    RemoveTree(scratchFolder);
    fs::create_directories(scratchFolder);
    dataFolder = JoinPath(DriverDirectory(), "3");
    fs::create_directories(dataFolder);
}

#if defined(_WIN32)
// Removes what a folder holds and then the folder, `path` in the "\\?\" form
// (the C++ library's remove_all never ends on a tree deeper than 260
// characters, in that form too). Read-only files go as well; a link to a
// folder goes as a link.
void RemoveTreeW(const std::wstring &path)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            std::wstring child = path + L"\\" + name;
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (folder && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                RemoveTreeW(child);
            } else if (folder) {
                RemoveDirectoryW(child.c_str());
            } else {
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}
#endif

void RemoveTree(const std::string &path)
{
    std::error_code ignored;
#if defined(_WIN32)
    fs::path full = fs::absolute(path, ignored);
    if (!ignored) {
        RemoveTreeW(L"\\\\?\\" + full.make_preferred().wstring());
    }
#else
    fs::remove_all(path, ignored);
#endif
}

void CleanUp()
{
    RemoveTree(scratchFolder);
#if !defined(_WIN32)
    RemoveTree(scratchFolder + "-drivers");
#endif
}

}  // namespace host
