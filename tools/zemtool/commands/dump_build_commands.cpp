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
#include "standard_output.h"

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
    if (std::optional<std::string> warning = DumpWarning(verdict)) {
        AboutFile(io.err, path) << *warning << "\n";
    }
    if (options.hex) {
        PrintHexView(bytes, options.narrow, io.out);
        return kSucceeded;
    }
    std::optional<zem::DataFileSpec> spec = zem::ParseDataFile(bytes);
    if (!spec) {
        AboutFile(io.err, path) << TooShortToDump(bytes.size()) << "\n";
        return kFailed;
    }
    io.out << DumpJson(*spec, options.narrow, path);
    return kSucceeded;
}

// What git shows of a file as its text: the JSON of a file the library
// accepts; of any other, a first line that says so, then the fields it could
// read or, short of a header, the byte view. Nothing stops the caller: the
// status is 0 whatever the file holds, and no warning goes to standard error.
void DumpForTextConversion(const std::optional<std::vector<uint8_t>> &bytes, const std::string &unreadable,
                           const DumpOptions &options, std::ostream &out)
{
    if (!bytes) {
        out << "zemtool: not a data file: the file cannot be read: " << unreadable << "\n";
        return;
    }
    FileVerdict verdict = JudgeBytes(*bytes);
    if (!verdict.accepted()) {
        // A missing magic's note says "not a data file" itself.
        out << "zemtool: " << (verdict.magicNoted ? "" : "not a data file the library accepts: ")
            << verdict.failures[0].reason << "\n";
    }
    std::optional<zem::DataFileSpec> spec = options.hex ? std::nullopt : zem::ParseDataFile(*bytes);
    if (spec) {
        out << DumpJson(*spec, options.narrow, std::nullopt);
    } else if (!bytes->empty()) {
        PrintHexView(*bytes, options.narrow, out);
    }
}

}  // namespace

int DumpCommand(const std::vector<std::string> &paths, const DumpOptions &options, Streams io)
{
    int status = kSucceeded;
    bool first = true;
    for (const std::string &path : paths) {
        std::string why;
        std::optional<DataFileBytes> read = ReadDataFileInput(path, io.in, why);
        if (options.textConversion) {
            std::ostringstream one;
            DumpForTextConversion(read ? std::optional(std::move(read->bytes)) : std::nullopt, why, options, one);
            Deliver(io.out, one.str());
            continue;
        }
        if (!read) {
            AboutFile(io.err, path) << "cannot be read: " << why << "\n";
            status = kUnreadable;
            continue;
        }
        if (read->longer) {
            AboutFile(io.err, path) << "warning: " << LongerNote() << "\n";
        }
        std::ostringstream one;
        int result = DumpOne(path, read->bytes, options, Streams{io.in, one, io.err, io.outIsTerminal});
        if (result != kSucceeded && status == kSucceeded) {
            status = result;
        }
        if (one.str().empty()) {
            continue;
        }
        // Of several files, each byte view is headed by the file's name, as
        // head and tail head theirs; JSON documents follow one another as
        // they are, each naming its file, so that a JSON reader takes them all.
        if (paths.size() > 1 && options.hex) {
            Deliver(io.out, std::string(first ? "" : "\n") + "==> " + NameForDisplay(path) + " <==\n");
        }
        Deliver(io.out, one.str());
        first = false;
    }
    return status;
}

int BuildCommand(const std::string &input, const BuildOptions &options, Streams io)
{
    const std::string &output = options.output;
    std::optional<NarrowEncoding> narrow = options.narrow;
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
    // A byte past the limit tells a longer input (a pipe has no size), in
    // memory that never grows past it.
    std::optional<std::vector<uint8_t>> text = ReadInput(input, io.in, why, kMaxJsonInput + 1);
    if (!text) {
        AboutFile(io.err, input) << "cannot be read: " << why << "\n";
        return kUnreadable;
    }
    if (text->size() > kMaxJsonInput) {
        AboutFile(io.err, input) << "is more than " << Grouped(kMaxJsonInput)
                                 << " bytes, far more than the JSON of any data file; nothing built\n";
        return kFailed;
    }
    JsonText decoded = JsonTextAsUtf8(*text);
    if (options.verbose) {
        AboutFile(io.err, input) << "read as " << decoded.encoding << "\n";
    }
    Json json;
    const std::string &source = decoded.text;
    try {
        // Text that is no text fails where it stops being text.
        if (!decoded.error.empty()) {
            throw ErrorAt(source, source.size(), decoded.error);
        }
        json = ParseJson(source);
    } catch (const JsonTextError &error) {
        io.err << "zemtool: " << NameForDisplay(input) << ":" << error.line << ":" << error.column << ": "
               << error.what() << "\n";
        return kFailed;
    }
    // The encoding the JSON names and the one the command line names must
    // agree: neither is silently put above the other.
    const Json *member =
        json.is_object() && json.contains(kNarrowEncodingMember) ? &json[kNarrowEncodingMember] : nullptr;
    if (narrow && member != nullptr && member->is_string()) {
        std::optional<NarrowEncoding> named = NarrowEncodingNamed(member->get<std::string>());
        if (named && *named != *narrow) {
            TextPosition where = PositionOf(source, kNarrowEncodingMember);
            io.err << "zemtool: " << NameForDisplay(input) << ":" << where.line << ":" << where.column << ": "
                   << kNarrowEncodingMember << ": is \"" << NarrowEncodingName(*named)
                   << "\", but --narrow-encoding says " << NarrowEncodingName(*narrow)
                   << "; give one of them, or the same in both\n";
            return kUsageError;
        }
    }
    std::vector<uint8_t> bytes;
    std::vector<std::string> warnings;
    try {
        bytes = zem::BuildDataFile(DataFileFromJson(json, narrow, warnings));
    } catch (const InputError &error) {
        TextPosition where = PositionOf(source, error.path());
        io.err << "zemtool: " << NameForDisplay(input) << ":" << where.line << ":" << where.column << ": "
               << error.field() << ": " << error.what() << "\n";
        return kFailed;
    }
    for (const std::string &warning : warnings) {
        AboutFile(io.err, input) << "warning: " << warning << "\n";
    }
    // A file every host would refuse is a mistake, unless a producer makes it
    // on purpose (to test a host with it).
    FileVerdict verdict = JudgeBytes(bytes);
    if (!verdict.accepted()) {
        if (!options.force) {
            AboutFile(io.err, input) << "the library would refuse the file: " << verdict.failures[0].reason
                                     << "; nothing written (--force writes it all the same)\n";
            return kFailed;
        }
        AboutFile(io.err, input) << "warning: the library will refuse the file: " << verdict.failures[0].reason
                                 << "; written as --force asks\n";
    }
    if (output == kStandardStream) {
        Deliver(io.out, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
        return kSucceeded;
    }
    if (!WriteOutputFile(output, bytes, options.force, why)) {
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
    // The version is a number whose bytes are 00 00 00 01; a note says so, so
    // that nobody takes 1 for it.
    Json fields = DataFileToJson(spec, narrow), document = Json::object();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key() == "version") {
            document[std::string(kCommentPrefix) + "version"] =
                "16777216 is 0x01000000, stored as the bytes 00 00 00 01: the one version the library accepts "
                "(1 would be the bytes 01 00 00 00)";
        }
        document[it.key()] = it.value();
    }
    Deliver(io.out, FormatJson(document, 2) + "\n");
    return kSucceeded;
}

}  // namespace zemtool
