// blackbox.h -- helpers shared by the black-box tests.
#ifndef ZEM_BLACKBOX_H
#define ZEM_BLACKBOX_H

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data_file_builder.h"
#include "zem.h"
#include "zem_host.h"

namespace blackbox {

// A file written for one test and removed after it.
class TestFile {
public:
    TestFile(std::string path, const std::vector<uint8_t> &bytes) : path_(std::move(path))
    {
        host::WriteFile(path_, bytes);
    }
    ~TestFile() { host::RemoveFile(path_); }
    TestFile(const TestFile &) = delete;
    TestFile &operator=(const TestFile &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// A file name no other test program of this run uses: the driver directory's
// "3" folder is shared by all of them.
std::string UniqueName(const std::string &name);

// A bare name installed in the data folder.
inline std::string InDataFolder(const std::string &name) { return host::JoinPath(host::DataFolder(), name); }
inline std::string InScratch(const std::string &name) { return host::JoinPath(host::ScratchFolder(), name); }

// The result of one open: its BOOL, the handle it left and the last error.
struct OpenResult {
    ZEM_BOOL ok;
    HZEMDATA handle;
    uint32_t error;
};
OpenResult OpenNarrow(const std::string &name);
OpenResult OpenWide(const std::u16string &name);
std::u16string Widen(const std::string &ascii);

// The bytes at a handle, which are the image's bytes.
std::vector<uint8_t> HandleBytes(HZEMDATA handle, std::size_t count);

// Closes a handle at the end of a scope.
class OpenFile {
public:
    explicit OpenFile(const std::string &name);
    ~OpenFile();
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    HZEMDATA handle() const { return result_.handle; }
    bool ok() const { return result_.ok != 0; }

private:
    OpenResult result_;
};

// A copy of a file's bytes in memory the library never issued, laid out as an
// image would be (eight bytes before the file's), and the value a host might
// mistake for its handle.
struct Lookalike {
    explicit Lookalike(const std::vector<uint8_t> &file);
    HZEMDATA handle() { return reinterpret_cast<HZEMDATA>(memory.data() + 8); }
    std::vector<uint8_t> memory;
};

// Raw entry bytes of a built file, for comparing merged images.
std::vector<uint8_t> EntryBytes(const zem::EntrySpec &entry);

#if !defined(_WIN32)
// Gives ZEM_PRINTER_DRIVER_DIR another value, or none (nullopt), for one
// scope (natively, where it names the driver directory).
class DriverDirectoryAs {
public:
    explicit DriverDirectoryAs(const std::optional<std::string> &directory);
    ~DriverDirectoryAs();
    DriverDirectoryAs(const DriverDirectoryAs &) = delete;
    DriverDirectoryAs &operator=(const DriverDirectoryAs &) = delete;

private:
    std::optional<std::string> saved_;
};
#endif

#if defined(_WIN32)
// Two pages of memory, the first read-write and the second not accessible at
// all, so that a range running past the first page is not writable.
class GuardedPage {
public:
    GuardedPage();
    ~GuardedPage();
    GuardedPage(const GuardedPage &) = delete;
    GuardedPage &operator=(const GuardedPage &) = delete;
    // The address `count` bytes before the inaccessible page.
    uint8_t *Before(std::size_t count) const { return first_ + size_ - count; }
    // The whole first page becomes read-only.
    void MakeReadOnly();

private:
    uint8_t *first_;
    std::size_t size_;
};
#endif

}  // namespace blackbox

#endif
