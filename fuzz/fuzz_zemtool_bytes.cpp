// fuzz_zemtool_bytes.cpp -- arbitrary bytes as a file for zemtool dump,
// dump --hex and check. Each gives a status of its own; check --json is JSON
// whose verdict and failed tests agree with check's status; dump refuses
// exactly the files check names no data file, and warns of exactly the files
// check refuses; and every file dump --force takes builds back to the bytes
// dump read.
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
    // The verdict as values: the status, the record's verdict and its failed
    // tests, one per reason, the first of a file without the magic "BadMagic".
    const nlohmann::json record = nlohmann::json::parse(json.out);
    const nlohmann::json &failed = record["failedTests"];
    const bool refused = check.status != 0;
    if (json.status != check.status || record["verdict"] != (refused ? "refused" : "accepted") || !failed.is_array() ||
        failed.empty() != !refused || failed.size() != record["reasons"].size()) {
        fuzz::Broken("check's status, verdict and failed tests disagree", checkJson, json);
    }
    const std::string firstTest = refused ? failed[0]["code"].get<std::string>() : "";
    const bool noDataFile = firstTest == "BadMagic" || firstTest == "Empty";

    fuzz::RunChecked({"dump", "--hex", "-"}, file);
    fuzz::RunChecked({"dump", "--hex", "--force", "-"}, file, {0});
    const std::vector<std::string> plainDump{"dump", "-"};
    fuzz::ToolRun plain = fuzz::RunChecked(plainDump, file);
    if ((plain.status != 0) != (noDataFile || size < zem::format::kHeaderSize)) {
        fuzz::Broken("dump and check disagree on whether it is a data file", plainDump, plain);
    }

    const std::vector<std::string> dump{"dump", "--force", "-"};
    fuzz::ToolRun dumped = fuzz::RunChecked(dump, file);
    if (dumped.status != 0) {
        if (size >= zem::format::kHeaderSize) {
            fuzz::Broken("a file of a whole header not dumped", dump, dumped);
        }
        return 0;
    }
    // What dump says of a refused file is check's first reason, and only of a
    // file check refuses.
    const std::string warning =
        refused
            ? "zemtool: -: warning: the library refuses this file: " + record["reasons"][0].get<std::string>() + "\n"
            : "";
    if (refused ? dumped.err.find(warning) == std::string::npos
                : dumped.err.find("the library refuses") != std::string::npos) {
        fuzz::Broken("dump's warning and check's verdict disagree", dump, dumped);
    }
    // --force: a file the library refuses builds back too.
    const std::vector<std::string> build{"build", "--force", "-", "-o", "-"};
    fuzz::ToolRun built = fuzz::RunChecked(build, dumped.out, {0});
    if (built.out != file.substr(0, zem::format::kMaxDataFileSize)) {
        fuzz::Broken("the dump builds other bytes than the file's", build, built);
    }
    return 0;
}
