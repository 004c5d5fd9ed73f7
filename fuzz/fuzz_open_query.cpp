// fuzz_open_query.cpp -- arbitrary bytes as a data file: opened through the
// table, queried at every level with buffers of every size around the required
// one, and closed.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = fuzz::Folder() + "/input.zem";
    fuzz::WriteFile(path, data, size);
    HZEMDATA handle = nullptr;
    if (fuzz::NarrowTable().pfnOpen(&handle, path.c_str())) {
        fuzz::QueryEverything(handle);
        fuzz::NarrowTable().pfnClose(handle);
    }
    return 0;
}
