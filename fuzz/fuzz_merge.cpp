// fuzz_merge.cpp -- arbitrary base and companion pairs through the merge. The
// input is a 4-byte little-endian length, that many bytes of base file, and
// the companion file after them.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string base = fuzz::Folder() + "/pairad.zem";
    static const std::string companion = fuzz::Folder() + "/paired.zem";
    if (size < 4) {
        return 0;
    }
    size_t baseSize = static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8) |
                      (static_cast<size_t>(data[2]) << 16) | (static_cast<size_t>(data[3]) << 24);
    data += 4;
    size -= 4;
    if (baseSize > size) {
        baseSize = size;
    }
    fuzz::WriteFile(base, data, baseSize);
    fuzz::WriteFile(companion, data + baseSize, size - baseSize);
    HZEMDATA handle = nullptr;
    if (fuzz::NarrowTable().pfnOpen(&handle, base.c_str())) {
        fuzz::QueryEverything(handle);
        fuzz::NarrowTable().pfnClose(handle);
    }
    return 0;
}
