// dump_build_commands.cpp -- zemtool dump and build: a file's own contents as
// JSON, and JSON back into a file, byte for byte.
#include "commands.h"
#include "file_io.h"
#include "json_format.h"

namespace zemtool {

int DumpCommand(const std::string &path, std::ostream &out, std::ostream &err)
{
    std::string why;
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, why);
    if (!bytes) {
        err << path << ": cannot be read: " << why << "\n";
        return 1;
    }
    std::optional<zem::DataFileSpec> spec = zem::ParseDataFile(*bytes);
    if (!spec) {
        err << path << ": " << bytes->size() << " bytes is shorter than the " << zem::format::kHeaderSize
            << "-byte header; there is nothing to dump\n";
        return 1;
    }
    out << DataFileToJson(*spec).dump(2) << "\n";
    return 0;
}

int BuildCommand(const std::string &input, const std::string &output, std::ostream &, std::ostream &err)
{
    std::string why;
    std::optional<std::vector<uint8_t>> text = ReadWholeFile(input, why);
    if (!text) {
        err << input << ": cannot be read: " << why << "\n";
        return 1;
    }
    Json json = Json::parse(text->begin(), text->end(), nullptr, false);
    if (json.is_discarded()) {
        err << input << ": is not valid JSON\n";
        return 1;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = zem::BuildDataFile(DataFileFromJson(json));
    } catch (const InputError &error) {
        err << input << ": " << error.field() << ": " << error.what() << "\n";
        return 1;
    }
    if (!WriteFileAtomically(output, bytes, why)) {
        err << output << ": cannot be written: " << why << "\n";
        return 1;
    }
    return 0;
}

}  // namespace zemtool
