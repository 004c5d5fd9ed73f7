// diff_command.cpp -- zemtool diff: two data files compared field by field, for
// the people who review changes to them, as data_set_diff.h compares them.
#include "commands.h"
#include "data_set_diff.h"
#include "file_io.h"

namespace zemtool {
namespace {

// The file's own fields, as dump reads them; nullopt with `why` set when the
// file cannot be read or is no data file.
std::optional<DataSetFields> FileFields(const std::string &path, NarrowEncoding narrow, std::istream &in,
                                        std::ostream &err, std::string &why)
{
    std::optional<DataFileBytes> read = ReadDataFileInput(path, in, why);
    if (!read) {
        why = "cannot be read: " + why;
        return std::nullopt;
    }
    std::string warning;
    std::optional<DataSetFields> fields = FileFields(read->bytes, narrow, why, warning);
    if (!warning.empty()) {
        AboutFile(err, path) << warning << "\n";
    }
    return fields;
}

}  // namespace

int DiffCommand(const std::string &a, const std::string &b, const DiffOptions &options, Streams io)
{
    if (a == kStandardStream && b == kStandardStream) {
        io.err << "zemtool diff: standard input can be only one of the two files\n";
        return kDiffTrouble;
    }
    if (options.merged && (a == kStandardStream || b == kStandardStream)) {
        io.err << "zemtool diff: --merged opens names through the library, which cannot read standard input\n";
        return kDiffTrouble;
    }
    std::optional<DataSetFields> sets[2];
    const std::string *names[2] = {&a, &b};
    for (int k = 0; k < 2; k++) {
        std::string why;
        sets[k] = options.merged ? MergedFields(*names[k], options.narrow, options.library, why)
                                 : FileFields(*names[k], options.narrow, io.in, io.err, why);
        if (!sets[k]) {
            AboutFile(io.err, *names[k]) << why << "\n";
            return kDiffTrouble;
        }
    }
    Differences d = Compare(*sets[0], *sets[1]);
    if (options.json) {
        io.out << FormatJson(DifferencesJson(d, *sets[0], *sets[1], a, b, options.merged), 2) << "\n";
    } else if (!d.same()) {
        io.out << DifferencesText(d, *sets[0], *sets[1], a, b, options.merged);
    }
    return d.same() ? kSucceeded : kDifferent;
}

}  // namespace zemtool
