// fuzz_support.cpp -- the fuzz targets' shared helpers.
#include "fuzz_support.h"

#include "file_writer.h"
#include "filled_table.h"
#include "format_facts.h"
#include "query/record_layouts.h"
#include "scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fuzz {

// Checks the library's query answers for the fuzz targets and aborts the process on the first one
// that breaks the contract. QueryEverything learns each level's required size with a bufferless
// call, then QueryWithBuffer repeats the query into canary-filled memory and hands its findings to
// Require. The driver directory setting and both function tables are made on first use and kept
// for later inputs.
void Require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

namespace {

constexpr uint8_t kCanary = 0xCD;

// Fills a buffer of `size` bytes (plus a canary tail) with one query and
// checks what the contract promises about it.
void QueryWithBuffer(HZEMDATA handle, bool enumeration, ZEM_DWORD level, ZEM_DWORD size)
{
    std::vector<uint8_t> buffer(size + 16, kCanary);
    // Sentinels no real size or count reaches, so an untouched value shows that the query wrote
    // nothing there.
    ZEM_DWORD needed = 0xFFFFFFFFu, count = 0xFFFFFFFFu;
    const ZEM_FUNCTION_TABLE &table = NarrowTable();
    uint8_t *target = size == 0 ? nullptr : buffer.data();
    ZEM_BOOL ok = enumeration ? table.pfnEnumEntries(handle, level, target, size, &needed, &count)
                              : table.pfnGetInfo(handle, level, target, size, &needed);
    // A level refused before any size is reported ends here, which also keeps it from indexing the
    // record size tables below.
    if (needed == 0xFFFFFFFFu) {
        Require(!ok, "a success reports the required size");
        return;
    }
    if (enumeration) {
        Require(count >= 1 && count <= 256, "entry count within 1..256");
        Require(needed == facts::kEntryRecordSizes[level] * count, "required size is record size x count");
    } else {
        Require(needed == facts::kInfoRecordSizes[level], "information size");
    }
    Require(!ok || size >= needed, "no success with a short buffer");
    // A failed query must leave the whole buffer alone, a successful one all bytes from needed on:
    // with 118 needed and a size of 134, bytes 118 to 149 are checked.
    for (std::size_t i = ok ? needed : 0; i < buffer.size(); i++) {
        Require(buffer[i] == kCanary, "nothing written beyond the required size");
    }
}

}  // namespace

const std::string &Folder()
{
    // Runs once per process, so a target that changes the variable later must set it back itself.
    static const bool driverDirectorySet = [] {
        return setenv("ZEM_PRINTER_DRIVER_DIR", support::ProcessFolder("zem-fuzz").c_str(), 1) == 0;
    }();
    Require(driverDirectorySet, "driver directory set");
    return support::ProcessFolder("zem-fuzz");
}

void WriteFile(const std::string &path, const uint8_t *data, std::size_t size)
{
    support::WriteFileBytes(path, data, size);
}

const ZEM_FUNCTION_TABLE &NarrowTable()
{
    static const ZEM_FUNCTION_TABLE table = support::FilledTable(ZEM_InitializeA);
    return table;
}

const ZEM_FUNCTION_TABLE &WideTable()
{
    static const ZEM_FUNCTION_TABLE table = support::FilledTable(ZEM_InitializeW);
    return table;
}

void QueryEverything(HZEMDATA handle)
{
    // Every level the library offers, and one below and one above them.
    constexpr ZEM_DWORD kInfoLevels = std::size(zem::records::kInfoLevels);
    constexpr ZEM_DWORD kEntryLevels = std::size(zem::records::kEntryLevels);
    for (ZEM_DWORD level = 0; level <= kInfoLevels + 1; level++) {
        ZEM_DWORD needed = 0;
        NarrowTable().pfnGetInfo(handle, level, nullptr, 0, &needed);
        // A required size of 118 gives 0, 117, 118 and 134; a refused level leaves needed at 0 and
        // gives 0, 0, 0 and 16.
        for (ZEM_DWORD size : {0u, needed ? needed - 1 : 0u, needed, needed + 16}) {
            QueryWithBuffer(handle, false, level, size);
        }
    }
    for (ZEM_DWORD level = 0; level <= kEntryLevels + 1; level++) {
        ZEM_DWORD needed = 0, count = 0;
        NarrowTable().pfnEnumEntries(handle, level, nullptr, 0, &needed, &count);
        for (ZEM_DWORD size : {0u, needed ? needed - 1 : 0u, needed, needed + 16}) {
            QueryWithBuffer(handle, true, level, size);
        }
    }
}

}  // namespace fuzz
