// bench_files.cpp -- writing the benchmark files.
#include "bench_files.h"

#include <map>

#include "data_file_builder.h"
#include "file_writer.h"
#include "scratch_folder.h"

namespace bench {
namespace {

const std::string &Folder() { return support::ProcessFolder("zem-bench"); }

std::string Write(const std::string &name, const zem::DataFileSpec &spec)
{
    static std::map<std::string, std::string> written;
    auto found = written.find(name);
    if (found != written.end()) {
        return found->second;
    }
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

std::string BaseFile(int sharedKeys) { return Write("pair" + std::to_string(sharedKeys) + "ad.zem", DataSet(256, 1)); }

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

std::string BuiltMergeBaseFile() { return Write("built128ad.zem", DataSet(128, 1)); }

std::string BuiltMergeCompanionFile()
{
    BuiltMergeBaseFile();
    return Write("built128ed.zem", DataSet(128, 2));
}

}  // namespace bench
