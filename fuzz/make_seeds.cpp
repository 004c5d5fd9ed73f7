// make_seeds.cpp -- the fuzz targets' seed corpora, made by the fixture builder:
// valid files, every damaged file of the tests, base and companion pairs, and
// names; for zemtool's targets the examples (examples/*.json) built, and their
// dumps and those of the files.
//     make_seeds FOLDER      writes FOLDER/open_query, FOLDER/merge, FOLDER/wide_open,
//                            FOLDER/calls, FOLDER/zemtool_build, FOLDER/zemtool_bytes
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "damaged_files.h"
#include "data_file_builder.h"
#include "file_writer.h"
#include "format_facts.h"
#include "tool_run.h"
#include "zemtool.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// The whole file, or the end of the program with the reason.
void Write(const fs::path &path, const Bytes &bytes) { support::WriteFileOrExit(path.string(), bytes); }

Bytes File(std::size_t entries, uint32_t seed = 1)
{
    return zem::BuildDataFile(zem::MakeDataSet(1, 2, u"seed", entries, seed));
}

// Valid files, every damaged file, and strings that fill their fields.
std::vector<Bytes> Files()
{
    std::vector<Bytes> files{File(1), File(2), File(10), File(256)};
    for (const damaged_files::DamageCase &c : damaged_files::kCases) {
        files.push_back(damaged_files::BuildCase(c));
    }
    zem::DataFileSpec full = zem::MakeDataSet(1, 2, std::u16string(32, u'n'), 2);
    full.entries[0].SetWide("keyName1", std::u16string(32, u'k'));
    full.entries[0].SetNarrow("extText1", std::string(16, 'x'));
    files.push_back(zem::BuildDataFile(full));
    return files;
}

Bytes Pair(const Bytes &base, const Bytes &companion)
{
    Bytes out(4);
    zem::PutU32(out, 0, static_cast<uint32_t>(base.size()));
    out.insert(out.end(), base.begin(), base.end());
    out.insert(out.end(), companion.begin(), companion.end());
    return out;
}

std::vector<Bytes> Pairs()
{
    zem::DataFileSpec base = zem::MakeDataSet(1, 2, u"seed", 4, 1);
    zem::DataFileSpec companion = zem::MakeDataSet(1, 2, u"seed", 3, 2);
    companion.entries[0].CopyField("keyName1", base.entries[1]);
    companion.entries[1].CopyField("keyName2", base.entries[2]);
    std::vector<Bytes> pairs{Pair(zem::BuildDataFile(base), zem::BuildDataFile(companion))};
    zem::DataFileSpec other = companion;
    other.header.SetNumber("setCode2", 3);
    pairs.push_back(Pair(zem::BuildDataFile(base), zem::BuildDataFile(other)));
    Bytes damaged = zem::BuildDataFile(companion);
    zem::PutU32(damaged, 12, 0);
    pairs.push_back(Pair(zem::BuildDataFile(base), damaged));
    pairs.push_back(Pair(File(200, 1), File(100, 2)));
    pairs.push_back(Pair(File(256, 1), File(256, 1)));
    pairs.push_back(Pair(File(1), {}));
    // Keys that fill their whole field, no terminator, equal in both files.
    zem::DataFileSpec fullKeyBase = zem::MakeDataSet(1, 2, u"seed", 2, 1);
    zem::DataFileSpec fullKeyCompanion = zem::MakeDataSet(1, 2, u"seed", 1, 2);
    fullKeyBase.entries[1].SetWide("keyName1", std::u16string(32, u'k'));
    fullKeyCompanion.entries[0].SetWide("keyName1", std::u16string(32, u'k'));
    pairs.push_back(Pair(zem::BuildDataFile(fullKeyBase), zem::BuildDataFile(fullKeyCompanion)));
    return pairs;
}

Bytes Utf16(const std::string &name)
{
    Bytes out;
    for (char c : name) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// zemtool's standard output for the command line, `input` its standard input.
std::string Zemtool(const std::vector<std::string> &arguments, const std::string &input = "")
{
    support::ToolRun run = support::RunInProcess(zemtool::RunZemtool, arguments, input);
    if (run.status != 0) {
        std::fprintf(stderr, "make_seeds: zemtool %s failed: %s", arguments[0].c_str(), run.err.c_str());
        std::exit(1);
    }
    return run.out;
}

Bytes AsBytes(const std::string &text) { return Bytes(text.begin(), text.end()); }

// JSON texts for build, and files for dump and check: the examples, built and
// dumped, and the damaged files dumped (all but the largest, which would make
// every input as long, and those short of a header, which have no JSON).
void ZemtoolSeeds(const fs::path &root)
{
    std::vector<Bytes> texts, files;
    for (const fs::directory_entry &example : fs::directory_iterator(ZEM_EXAMPLES_DIR)) {
        if (example.path().extension() != ".json") {
            continue;
        }
        std::string built = Zemtool({"build", example.path().string(), "-o", "-"});
        files.push_back(AsBytes(built));
        texts.push_back(AsBytes(Zemtool({"dump", "-"}, built)));
    }
    for (const Bytes &file : Files()) {
        if (file.size() > zem::format::DataFileSize(16)) {
            continue;
        }
        files.push_back(file);
        // JSON needs a whole header.
        if (file.size() >= facts::kHeaderSize) {
            texts.push_back(AsBytes(Zemtool({"dump", "--force", "-"}, std::string(file.begin(), file.end()))));
        }
    }
    // A dump as Windows PowerShell 5's ">" writes it: UTF-16 LE with a byte
    // order mark (each ASCII byte one unit).
    if (!texts.empty() && std::all_of(texts[0].begin(), texts[0].end(), [](uint8_t c) { return c < 0x80; })) {
        Bytes utf16 = {0xFF, 0xFE};
        for (uint8_t c : texts[0]) {
            utf16.insert(utf16.end(), {c, 0});
        }
        texts.push_back(utf16);
    }
    int n = 0;
    for (const Bytes &text : texts) {
        Write(root / "zemtool_build" / ("seed" + std::to_string(n++)), text);
    }
    n = 0;
    for (const Bytes &file : files) {
        Write(root / "zemtool_bytes" / ("seed" + std::to_string(n++)), file);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    fs::path root = argv[1];
    for (const char *target : {"open_query", "merge", "wide_open", "calls", "zemtool_build", "zemtool_bytes"}) {
        fs::create_directories(root / target);
    }
    int n = 0;
    for (const Bytes &file : Files()) {
        Write(root / "open_query" / ("seed" + std::to_string(n++)), file);
    }
    n = 0;
    for (const Bytes &pair : Pairs()) {
        Write(root / "merge" / ("seed" + std::to_string(n++)), pair);
    }
    n = 0;
    for (const std::string &name : std::vector<std::string>{"ad.zem", "ed.zem", "missing.zem", "3/ad.zem",
                                                            "xad.zemad.zem", std::string(300, 'a') + "ad.zem"}) {
        Write(root / "wide_open" / ("seed" + std::to_string(n++)), Utf16(name));
    }
    // calls: four bytes of name kind, system failures, argument cases and an
    // amount, then a file: each name kind, each failure and each argument
    // case on its own, on a valid pair's base, and every file plainly.
    n = 0;
    auto call = [&](uint8_t kind, uint8_t failures, uint8_t cases, uint8_t amount, const Bytes &file) {
        Bytes input{kind, failures, cases, amount};
        input.insert(input.end(), file.begin(), file.end());
        Write(root / "calls" / ("seed" + std::to_string(n++)), input);
    };
    const Bytes valid = File(3);
    for (uint8_t kind = 0; kind < 13; kind++) {
        call(kind, 0, 0, 40, valid);
    }
    for (uint8_t failures : {1, 2, 3, 4, 8, 16, 24, 32, 40, 48, 56, 64, 128, 192}) {
        call(1, failures, 0, 30, valid);
    }
    for (uint8_t cases = 1; cases != 0; cases = static_cast<uint8_t>(cases << 1)) {
        call(0, 0, cases, 9, valid);
    }
    for (const Bytes &file : Files()) {
        if (file.size() <= zem::format::DataFileSize(16)) {
            call(0, 0, 0, 0, file);
        }
    }
    ZemtoolSeeds(root);
    return 0;
}
