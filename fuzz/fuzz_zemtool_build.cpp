// fuzz_zemtool_build.cpp -- arbitrary text as the JSON zemtool build reads.
// A refusal names its place ("zemtool: -:LINE:COLUMN: ..."); whatever build accepts,
// dump takes, and building the dump gives the same bytes again (as far as dump
// reads them: the first 92,566, the most the library reads).
#include <cctype>

#include "datafile/format.h"
#include "zemtool_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    // --force: what the library would refuse is built too (with a warning), so
    // every refusal left is one of the JSON, with its place.
    const std::vector<std::string> build{"build", "--force", "-", "-o", "-"};
    fuzz::ToolRun first = fuzz::RunChecked(build, text);
    if (first.status != 0) {
        const std::string kStart = "zemtool: -:";
        bool placed = first.err.rfind(kStart, 0) == 0 && first.err.size() > kStart.size() &&
                      std::isdigit(static_cast<unsigned char>(first.err[kStart.size()]));
        if (!placed) {
            fuzz::Broken("a refusal without its place", build, first);
        }
        return 0;
    }
    const std::vector<std::string> dump{"dump", "--force", "-"};
    fuzz::ToolRun dumped = fuzz::RunChecked(dump, first.out, {0});
    fuzz::ToolRun second = fuzz::RunChecked(build, dumped.out, {0});
    if (second.out != first.out.substr(0, zem::format::kMaxDataFileSize)) {
        fuzz::Broken("the dump of what it built builds other bytes", build, second);
    }
    return 0;
}
