// fuzz_zemtool_bytes.cpp -- arbitrary bytes as a file for zemtool dump,
// dump --hex and check. Each gives a status of its own; check and dump agree
// on whether the library accepts the file; check --json is JSON; and every
// file dump --force takes builds back to the bytes dump read.
#include <nlohmann/json.hpp>

#include "datafile/format.h"
#include "zemtool_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string file(reinterpret_cast<const char *>(data), size);
    fuzz::ToolRun check = fuzz::RunChecked({"check", "-"}, file);
    fuzz::RunChecked({"check", "-v", "-"}, file);
    const std::vector<std::string> checkJson{"check", "--json", "-"};
    fuzz::ToolRun json = fuzz::RunChecked(checkJson, file);
    if (!nlohmann::json::accept(json.out)) {
        fuzz::Broken("check --json printed no JSON", checkJson, json);
    }
    fuzz::RunChecked({"dump", "-"}, file);
    fuzz::RunChecked({"dump", "--hex", "-"}, file);
    fuzz::RunChecked({"dump", "--hex", "--force", "-"}, file, {0});

    const std::vector<std::string> dump{"dump", "--force", "-"};
    fuzz::ToolRun dumped = fuzz::RunChecked(dump, file);
    bool refusedByDump = dumped.err.find("warning: the library refuses this file") != std::string::npos;
    if (dumped.status != 0) {
        if (size >= zem::format::kHeaderSize) {
            fuzz::Broken("a file of a whole header not dumped", dump, dumped);
        }
        return 0;
    }
    if (refusedByDump != (check.status != 0)) {
        fuzz::Broken("check and dump disagree on the verdict", dump, dumped);
    }
    // --force: a file the library refuses builds back too.
    const std::vector<std::string> build{"build", "--force", "-", "-o", "-"};
    fuzz::ToolRun built = fuzz::RunChecked(build, dumped.out, {0});
    if (built.out != file.substr(0, zem::format::kMaxDataFileSize)) {
        fuzz::Broken("the dump builds other bytes than the file's", build, built);
    }
    return 0;
}
