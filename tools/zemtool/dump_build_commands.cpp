// dump_build_commands.cpp -- zemtool dump, build and new: a file's own contents
// as JSON or as a byte view, JSON back into a file byte for byte, and the JSON
// of a new file to fill in.
#include <sstream>

#include "commands.h"
#include "dumped_file.h"
#include "file_io.h"
#include "file_verdict.h"
#include "json_format.h"
#include "json_parse.h"
#include "json_positions.h"

namespace zemtool {
namespace {

// A file without the magic is no data file; dumping it is refused unless forced.
int DumpOne(const std::string &path, const std::vector<uint8_t> &bytes, const DumpOptions &options, Streams io)
{
    FileVerdict verdict = JudgeBytes(bytes);
    if (std::optional<std::string> refusal = DumpRefusal(verdict, options.force)) {
        AboutFile(io.err, path) << *refusal << "\n";
        return kFailed;
    }
    if (std::optional<std::string> warning = DumpWarning(verdict)) AboutFile(io.err, path) << *warning << "\n";
    if (options.hex) {
        PrintHexView(bytes, options.narrow, io.out);
        return kSucceeded;
    }
    std::string why;
    std::optional<std::string> json = DumpJson(bytes, options.narrow, why);
    if (!json) {
        AboutFile(io.err, path) << why << "\n";
        return kFailed;
    }
    io.out << *json;
    return kSucceeded;
}

}  // namespace

int DumpCommand(const std::vector<std::string> &paths, const DumpOptions &options, Streams io)
{
    int status = kSucceeded;
    bool first = true;
    for (const std::string &path : paths) {
        std::string why;
        std::optional<DataFileBytes> read = ReadDataFileInput(path, io.in, why);
        if (!read) {
            AboutFile(io.err, path) << "cannot be read: " << why << "\n";
            status = kUnreadable;
            continue;
        }
        if (read->longer) AboutFile(io.err, path) << "warning: " << LongerNote() << "\n";
        // Of several files, each output is headed by the file's name, as head
        // and tail head theirs.
        std::ostringstream one;
        int result = DumpOne(path, read->bytes, options, Streams{io.in, one, io.err, io.outIsTerminal});
        if (result != kSucceeded && status == kSucceeded) status = result;
        if (one.str().empty()) continue;
        if (paths.size() > 1) io.out << (first ? "" : "\n") << "==> " << NameForDisplay(path) << " <==\n";
        io.out << one.str();
        first = false;
    }
    return status;
}

int BuildCommand(const std::string &input, const std::string &output, std::optional<NarrowEncoding> narrow,
                 Streams io)
{
    if (input != kStandardStream && output != kStandardStream && SameFile(input, output)) {
        AboutFile(io.err, output) << "is the input file; build never writes over its own input\n";
        return kFailed;
    }
    if (output == kStandardStream && io.outIsTerminal) {
        AboutFile(io.err, output)
            << "standard output is a terminal, and a data file is binary; redirect it to a file or a pipe, "
               "or write it with -o OUT.zem\n";
        return kFailed;
    }
    std::string why;
    std::optional<std::vector<uint8_t>> text = ReadInput(input, io.in, why);
    if (!text) {
        AboutFile(io.err, input) << "cannot be read: " << why << "\n";
        return kUnreadable;
    }
    Json json;
    std::string source(text->begin(), text->end());
    try {
        json = ParseJson(source);
    } catch (const JsonTextError &error) {
        io.err << "zemtool: " << NameForDisplay(input) << ":" << error.line << ":" << error.column << ": "
               << error.what() << "\n";
        return kFailed;
    }
    std::vector<uint8_t> bytes;
    std::vector<std::string> warnings;
    try {
        bytes = zem::BuildDataFile(DataFileFromJson(json, narrow, warnings));
    } catch (const InputError &error) {
        TextPosition where = PositionOf(source, error.field());
        io.err << "zemtool: " << NameForDisplay(input) << ":" << where.line << ":" << where.column << ": "
               << error.field() << ": " << error.what()
               << "\n";
        return kFailed;
    }
    for (const std::string &warning : warnings) AboutFile(io.err, input) << "warning: " << warning << "\n";
    if (output == kStandardStream) {
        io.out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return kSucceeded;
    }
    if (!WriteOutputFile(output, bytes, why)) {
        AboutFile(io.err, output) << "cannot be written: " << why << "\n";
        return kFailed;
    }
    return kSucceeded;
}

int NewCommand(uint32_t entries, NarrowEncoding narrow, Streams io)
{
    // Distinct keys, since equal ones (empty ones too) override each other in a
    // merge.
    zem::DataFileSpec spec;
    spec.header.SetWide("setName", u"New data set");
    for (uint32_t i = 1; i <= entries; i++) {
        zem::EntrySpec entry;
        std::string number = std::to_string(i);
        entry.SetWide("keyName1", std::u16string(u"KEY") + std::u16string(number.begin(), number.end()));
        entry.SetWide("keyName2", std::u16string(u"KEY") + std::u16string(number.begin(), number.end()) + u"-2");
        spec.entries.push_back(entry);
    }
    io.out << DataFileToJson(spec, narrow).dump(2) << "\n";
    return kSucceeded;
}

}  // namespace zemtool
