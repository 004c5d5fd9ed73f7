// blackbox.cpp -- helpers shared by the black-box tests.
#include "blackbox.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace blackbox {

std::string UniqueName(const std::string &name)
{
#if defined(_WIN32)
    unsigned long id = GetCurrentProcessId();
#else
    unsigned long id = static_cast<unsigned long>(getpid());
#endif
    // The process id keeps test programs running at the same time apart: process 412 turns
    // "installed" into "p412-installed". Within one process, equal names give equal results.
    return "p" + std::to_string(id) + "-" + name;
}

OpenResult OpenNarrow(const std::string &name)
{
    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    OpenResult result{};
    // Set just before the call, so that an open which leaves the last error alone still shows this
    // value.
    host::SetLastError(host::kPoisonError);
    result.ok = table.pfnOpen(&result.handle, name.c_str());
    result.error = host::LastError();
    return result;
}

OpenResult OpenWide(const std::u16string &name)
{
    ZEM_FUNCTION_TABLE table = host::WideTable();
    std::vector<ZEM_WCHAR> units(name.begin(), name.end());
    // Unlike c_str(), the vector brings no terminator of its own.
    units.push_back(0);
    OpenResult result{};
    host::SetLastError(host::kPoisonError);
    result.ok = table.pfnOpen(&result.handle, units.data());
    result.error = host::LastError();
    return result;
}

std::u16string Widen(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::vector<uint8_t> HandleBytes(HZEMDATA handle, std::size_t count)
{
    // Reads straight from the handle, so it must still be open and have count readable bytes
    // behind it. The returned copy outlives the close.
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(handle);
    return std::vector<uint8_t>(bytes, bytes + count);
}

OpenFile::OpenFile(const std::string &name) : result_(OpenNarrow(name)) {}

OpenFile::~OpenFile()
{
    if (result_.ok) {
        host::NarrowTable().pfnClose(result_.handle);
    }
}

// The zeroed first eight bytes stand before the file: 100 file bytes make 108, with the first at
// index 8, where handle() points.
Lookalike::Lookalike(const std::vector<uint8_t> &file) : memory(8 + file.size(), 0)
{
    std::copy(file.begin(), file.end(), memory.begin() + 8);
}

std::vector<uint8_t> EntryBytes(const zem::EntrySpec &entry)
{
    zem::DataFileSpec one;
    one.entries.push_back(entry);
    std::vector<uint8_t> bytes = zem::BuildDataFile(one);
    // Dropping the header of a one-entry file leaves just that entry's bytes.
    return std::vector<uint8_t>(bytes.begin() + zem::format::kHeaderSize, bytes.end());
}

#if !defined(_WIN32)
namespace {

void SetDriverDirectory(const std::optional<std::string> &directory)
{
    if (directory) {
        setenv("ZEM_PRINTER_DRIVER_DIR", directory->c_str(), 1);
    } else {
        unsetenv("ZEM_PRINTER_DRIVER_DIR");
    }
}

}  // namespace

DriverDirectoryAs::DriverDirectoryAs(const std::optional<std::string> &directory)
{
    if (const char *saved = std::getenv("ZEM_PRINTER_DRIVER_DIR")) {
        // Copied before the variable changes, since setenv may invalidate getenv's pointer. An
        // unset variable leaves saved_ empty, and the destructor then unsets it again.
        saved_ = saved;
    }
    SetDriverDirectory(directory);
}

DriverDirectoryAs::~DriverDirectoryAs() { SetDriverDirectory(saved_); }
#endif

#if defined(_WIN32)
GuardedPage::GuardedPage()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    size_ = system.dwPageSize;
    // One allocation makes the two pages adjacent. With 4096-byte pages, Before(16) is offset
    // 4080, and a seventeenth byte from there faults.
    first_ = static_cast<uint8_t *>(VirtualAlloc(nullptr, 2 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD previous = 0;
    if (first_ == nullptr || !VirtualProtect(first_ + size_, size_, PAGE_NOACCESS, &previous)) {
        throw std::runtime_error("no guarded page");
    }
}

// MEM_RELEASE takes the allocation's base address and a size of zero, and frees both pages.
GuardedPage::~GuardedPage() { VirtualFree(first_, 0, MEM_RELEASE); }

void GuardedPage::MakeReadOnly()
{
    DWORD previous = 0;
    if (!VirtualProtect(first_, size_, PAGE_READONLY, &previous)) {
        throw std::runtime_error("the page cannot be made read-only");
    }
}
#endif

}  // namespace blackbox
