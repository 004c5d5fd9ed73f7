// dumped_file.cpp -- a file's own fields as JSON, and dump's words about it.
#include "dumped_file.h"

#include "data_file_builder.h"
#include "json_format.h"

namespace zemtool {

std::optional<std::string> DumpRefusal(const FileVerdict &verdict, bool force)
{
    if (!verdict.magicMissing() || force) return std::nullopt;
    return (verdict.magicNoted ? "" : "not a data file: ") + verdict.failures[0].reason +
           "; nothing dumped (--force dumps it all the same)";
}

std::optional<std::string> DumpWarning(const FileVerdict &verdict)
{
    if (verdict.accepted()) return std::nullopt;
    return "warning: the library refuses this file: " + verdict.failures[0].reason;
}

std::optional<std::string> DumpJson(const std::vector<uint8_t> &bytes, NarrowEncoding narrow, std::string &why)
{
    std::optional<zem::DataFileSpec> spec = zem::ParseDataFile(bytes);
    if (!spec) {
        why = std::to_string(bytes.size()) + " bytes is shorter than the " + std::to_string(zem::format::kHeaderSize) +
              "-byte header; there is nothing to dump as JSON (--hex shows the bytes)";
        return std::nullopt;
    }
    return DataFileToJson(*spec, narrow).dump(2) + "\n";
}

}  // namespace zemtool
