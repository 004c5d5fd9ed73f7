// dumped_file.cpp -- a file's own fields as JSON, and dump's words about it.
#include "dumped_file.h"

#include "json_output.h"

namespace zemtool {

std::optional<std::string> DumpRefusal(const FileVerdict &verdict, bool force)
{
    if (!verdict.magicMissing() || force) {
        return std::nullopt;
    }
    return (verdict.magicNoted ? "" : "not a data file: ") + verdict.failures[0].reason +
           "; nothing dumped (--force dumps it all the same)";
}

std::optional<std::string> DumpWarning(const FileVerdict &verdict)
{
    if (verdict.accepted()) {
        return std::nullopt;
    }
    return "warning: the library refuses this file: " + verdict.failures[0].reason;
}

std::string DumpJson(const zem::DataFileSpec &spec, NarrowEncoding narrow, const std::optional<std::string> &name)
{
    Json document = Json::object();
    if (name) {
        document[kFileMember] = NameForDisplay(*name);
    }
    Json fields = DataFileToJson(spec, narrow);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        document[it.key()] = it.value();
    }
    return FormatJson(document, 2) + "\n";
}

std::string TooShortToDump(std::size_t size)
{
    return std::to_string(size) + " bytes is shorter than the " + std::to_string(zem::format::kHeaderSize) +
           "-byte header; there is nothing to dump as JSON (--hex shows the bytes)";
}

}  // namespace zemtool
