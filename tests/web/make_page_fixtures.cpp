// make_page_fixtures.cpp -- the files the page's browser test shows: the golden
// fixture, every damaged file of the black-box tests, a file whose strings are
// markup, and hostile bytes. Each file is named after its case.
//     make_page_fixtures FOLDER      writes FOLDER/golden.zem, FOLDER/damaged/*.zem,
//                                    FOLDER/hostile/*.zem
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "damaged_files.h"
#include "data_file_builder.h"
#include "file_writer.h"
#include "golden_file.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// The whole file, or the end of the program with the reason.
void Write(const fs::path &path, const Bytes &bytes) { support::WriteFileOrExit(path.string(), bytes); }

// Text that a page would run or draw if it took it for markup.
Bytes MarkupFile()
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"<b>bold</b><img src=x>", 2);
    spec.entries[0].SetWide("keyName1", u"<img src=x onerror=alert(1)>");
    spec.entries[0].SetWide("text1", u"<script>x()");
    spec.entries[1].SetNarrow("extText1", "<i>&amp;</i>");
    return zem::BuildDataFile(spec);
}

// Bytes no producer writes: a header that claims everything, a counter that
// wraps the size, every byte 0xFF, strings of unpaired surrogates.
std::vector<std::pair<std::string, Bytes>> HostileFiles()
{
    std::vector<std::pair<std::string, Bytes>> files;
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"hostile", 3));
    Bytes claims = bytes;
    zem::PutU32(claims, 8, 0xFFFFFFFFu);
    zem::PutU32(claims, 12, 0xFFFFFFFFu);
    files.emplace_back("claims-everything", claims);
    Bytes wraps = bytes;
    zem::PutU32(wraps, 12, 0x0B5A0F2Du);  // 150 + 361 x this wraps to a small number
    files.emplace_back("count-wraps-the-size", wraps);
    files.emplace_back("all-ones", Bytes(4096, 0xFF));
    files.emplace_back("empty", Bytes());
    Bytes surrogates = bytes;
    for (std::size_t i = 0; i < 64; i += 2) {
        surrogates[34 + i] = 0x00;
        surrogates[35 + i] = 0xD8;
        surrogates[150 + i] = 0x00;
        surrogates[151 + i] = 0xDC;
    }
    files.emplace_back("unpaired-surrogates", surrogates);
    Bytes huge(200000, 0x5A);
    std::copy(bytes.begin(), bytes.end(), huge.begin());
    files.emplace_back("longer-than-any-data-file", huge);
    return files;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_page_fixtures FOLDER\n");
        return 2;
    }
    fs::path folder = argv[1];
    fs::create_directories(folder / "damaged");
    fs::create_directories(folder / "hostile");
    Write(folder / "golden.zem", golden::GoldenFile());
    for (const damaged_files::DamageCase &c : damaged_files::kCases) {
        Write(folder / "damaged" / (std::string(c.name) + ".zem"), damaged_files::BuildCase(c));
    }
    Write(folder / "markup.zem", MarkupFile());
    for (const auto &[name, hostile] : HostileFiles()) {
        Write(folder / "hostile" / (name + ".zem"), hostile);
    }
    return 0;
}
