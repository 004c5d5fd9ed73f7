// bench_operations.cpp -- writing the benchmark files.
#include "bench_operations.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data_file_builder.h"
#include "file_writer.h"
#include "scratch_folder.h"
#include "zem.h"

namespace bench {
namespace {

const std::string &Folder() { return support::ProcessFolder("zem-bench"); }

std::string Write(const std::string &name, const zem::DataFileSpec &spec)
{
    static std::map<std::string, std::string> written;
    auto found = written.find(name);
    if (found != written.end()) return found->second;
    std::string path = Folder() + "/" + name;
    support::WriteFileBytes(path, zem::BuildDataFile(spec));
    written[name] = path;
    return path;
}

// Keys of realistic length: a dozen or so units, unique per entry and file.
zem::DataFileSpec DataSet(int entries, uint32_t seed)
{
    return zem::MakeDataSet(1, 2, u"benchmark media set", static_cast<std::size_t>(entries), seed);
}

}  // namespace

std::string PlainFile(int entries) { return Write("plain" + std::to_string(entries) + ".zem", DataSet(entries, 1)); }

std::string BaseFile(int sharedKeys)
{
    return Write("pair" + std::to_string(sharedKeys) + "ad.zem", DataSet(256, 1));
}

std::string CompanionFile(int sharedKeys)
{
    BaseFile(sharedKeys);
    zem::DataFileSpec base = DataSet(256, 1);
    zem::DataFileSpec companion = DataSet(256, 2);
    // The first `sharedKeys` companion entries override base entries, by
    // keyName1 and keyName2 in turn, spread over the whole base.
    for (int i = 0; i < sharedKeys; i++) {
        const zem::EntrySpec &target = base.entries[static_cast<std::size_t>((i * 7) % 256)];
        if (i % 2 == 0) {
            companion.entries[static_cast<std::size_t>(i)].CopyField("keyName1", target);
        } else {
            companion.entries[static_cast<std::size_t>(i)].CopyField("keyName2", target);
        }
    }
    return Write("pair" + std::to_string(sharedKeys) + "ed.zem", companion);
}

namespace {

const ZEM_FUNCTION_TABLE &Table()
{
    static const ZEM_FUNCTION_TABLE table = [] {
        ZEM_FUNCTION_TABLE t{};
        t.cbSize = sizeof t;
        if (!ZEM_InitializeA(&t)) std::abort();
        return t;
    }();
    return table;
}

}  // namespace

namespace {

void *ReadIntoBlock(const std::string &path)
{
    int descriptor = open(path.c_str(), O_RDONLY);
    struct stat info;
    fstat(descriptor, &info);
    void *block = std::malloc(static_cast<std::size_t>(info.st_size));
    if (read(descriptor, block, static_cast<std::size_t>(info.st_size)) != info.st_size) std::abort();
    close(descriptor);
    // Keeps the compiler from dropping the block unread.
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

}  // namespace

void PlainRead(const std::string &path) { std::free(ReadIntoBlock(path)); }

void PlainReadBoth(const std::string &first, const std::string &second)
{
    void *a = ReadIntoBlock(first);
    void *b = ReadIntoBlock(second);
    std::free(b);
    std::free(a);
}

void OpenAndClose(const std::string &path)
{
    HZEMDATA handle;
    if (!Table().pfnOpen(&handle, path.c_str())) std::abort();
    Table().pfnClose(handle);
}

void GetInfo(void *handle, unsigned level, std::vector<uint8_t> &buffer)
{
    ZEM_DWORD needed;
    if (!Table().pfnGetInfo(static_cast<HZEMDATA>(handle), level, buffer.data(), ZEM_DWORD(buffer.size()), &needed)) {
        std::abort();
    }
}

void EnumEntries(void *handle, unsigned level, std::vector<uint8_t> &buffer)
{
    ZEM_DWORD needed, count;
    if (!Table().pfnEnumEntries(static_cast<HZEMDATA>(handle), level, buffer.data(), ZEM_DWORD(buffer.size()),
                                &needed, &count)) {
        std::abort();
    }
}

void *OpenPlain256()
{
    HZEMDATA handle;
    if (!Table().pfnOpen(&handle, PlainFile(256).c_str())) std::abort();
    return handle;
}

void Close(void *handle) { Table().pfnClose(static_cast<HZEMDATA>(handle)); }

}  // namespace bench
