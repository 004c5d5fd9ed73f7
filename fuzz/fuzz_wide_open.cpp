// fuzz_wide_open.cpp -- the wide open on arbitrary UTF-16 names, with a valid
// base and companion installed under names the fuzzer can find.
#include <filesystem>
#include <vector>

#include "data_file_builder.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static initialiser writes the pair once per process, before the first open; later inputs
    // reuse it.
    static const bool installed = [] {
        std::string folder = fuzz::Folder() + "/3";
        std::vector<uint8_t> base = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"fuzz", 3, 1));
        std::vector<uint8_t> companion = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"fuzz", 2, 2));
        std::filesystem::create_directories(folder);
        fuzz::WriteFile(folder + "/ad.zem", base.data(), base.size());
        fuzz::WriteFile(folder + "/ed.zem", companion.data(), companion.size());
        return true;
    }();
    (void)installed;
    // The extra zeroed unit keeps the name terminated whatever the input holds. Five bytes make
    // three units: two filled, the odd last byte dropped, and the terminator. Empty input gives an
    // empty name.
    std::vector<ZEM_WCHAR> name(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2) {
        // Low byte first, so the bytes 61 00 become the letter a.
        name[i / 2] = static_cast<ZEM_WCHAR>(data[i] | (data[i + 1] << 8));
    }
    HZEMDATA handle = nullptr;
    if (fuzz::WideTable().pfnOpen(&handle, name.data())) {
        fuzz::QueryEverything(handle);
        fuzz::WideTable().pfnClose(handle);
    }
    return 0;
}
