// check_command.cpp -- zemtool check: whether the library accepts each file and,
// when not, exactly why; for a base file, what becomes of its companion, as
// text for people or one JSON object a line for scripts (checked_file.h).
#include "checked_file.h"
#include "commands.h"
#include "file_io.h"
#include "standard_output.h"
#include "system_names.h"

namespace zemtool {

int CheckCommand(const std::vector<std::string> &paths, const CheckOptions &options, Streams io)
{
    bool anyRefused = false, anyUnreadable = false;
    for (const std::string &path : paths) {
        std::string why;
        std::optional<DataFileBytes> read = ReadDataFileInput(path, io.in, why);
        CheckedFile checked;
        if (!read) {
            anyUnreadable = true;
            if (!options.quiet) {
                AboutFile(io.err, path) << "cannot be read: " << why << "\n";
            }
            checked.record = UnreadableRecord(path, why);
        } else {
            checked = CheckFileBytes(path, read->bytes, read->longer, path == kStandardStream, options.verbose);
            anyRefused = anyRefused || checked.refused;
        }
        if (options.quiet) {
            continue;
        }
        if (options.json) {
            Deliver(io.out, FormatJson(checked.record) + "\n");
        } else {
            Deliver(io.out, checked.text);
        }
    }
    if (anyUnreadable) {
        return kUnreadable;
    }
    return anyRefused ? kFailed : kSucceeded;
}

}  // namespace zemtool
