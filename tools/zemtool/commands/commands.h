// commands.h -- zemtool's commands. Each reads "-" from `in`, writes its results
// to `out` and its errors, each naming the file, to `err`, and returns the exit
// status (ExitStatus). A command that fails for a file writes nothing on `out`
// for that file.
#ifndef ZEMTOOL_COMMANDS_H
#define ZEMTOOL_COMMANDS_H

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "file_messages.h"
#include "text_encoding.h"
#include "wording.h"

namespace zemtool {

// The exit statuses, the same for every command but diff, which says 1 for
// "different" and 2 for any trouble, as diff and cmp do.
enum ExitStatus : int {
    kSucceeded = 0,
    kFailed = 1,      // a file refused, or a command that could not do its work
    kUsageError = 2,  // the command line is wrong; nothing was done
    kUnreadable = 3,  // an input file does not exist or cannot be read
};

// diff's own statuses: 0 the same, then these.
inline constexpr int kDifferent = 1;
inline constexpr int kDiffTrouble = 2;  // any trouble: a usage error, a file that cannot be read or compared

struct Streams {
    std::istream &in;
    std::ostream &out;
    std::ostream &err;
    bool outIsTerminal = false;  // `out` leads to a terminal, where no binary data goes
};

struct ShowOptions {
    uint32_t level = 2;
    bool json = false;
    bool allColumns = false;
    NarrowEncoding narrow = NarrowEncoding::Utf8;
    std::string library;  // --library: the file to load instead of the one beside zemtool
};

struct CheckOptions {
    bool json = false;
    bool quiet = false;
    bool verbose = false;
};

struct DiffOptions {
    bool merged = false;
    bool json = false;
    NarrowEncoding narrow = NarrowEncoding::Utf8;
    std::string library;  // --library, as for show
};

struct DumpOptions {
    bool hex = false;
    bool force = false;
    bool textConversion = false;  // --textconv: always something to show, always status 0
    NarrowEncoding narrow = NarrowEncoding::Utf8;
};

int ShowCommand(const std::vector<std::string> &names, const ShowOptions &options, Streams io);
int CheckCommand(const std::vector<std::string> &paths, const CheckOptions &options, Streams io);
int DumpCommand(const std::vector<std::string> &paths, const DumpOptions &options, Streams io);
int DiffCommand(const std::string &a, const std::string &b, const DiffOptions &options, Streams io);
struct BuildOptions {
    std::string output;
    std::optional<NarrowEncoding> narrow;  // the encoding --narrow-encoding chose, if it was given
    bool force = false;                    // write a file the library refuses, with a warning
    bool verbose = false;                  // say which encoding the JSON was read in
};

// The most JSON build reads: far more than the JSON of the largest data file
// (a few MB at most), little enough to hold in memory.
inline constexpr std::size_t kMaxJsonInput = std::size_t{16} << 20;

int BuildCommand(const std::string &input, const BuildOptions &options, Streams io);
int NewCommand(uint32_t entries, NarrowEncoding narrow, Streams io);

// The byte view of dump --hex: every field with its offset, bytes, name and
// value, the bytes where validation fails marked.
void PrintHexView(const std::vector<uint8_t> &bytes, NarrowEncoding narrow, std::ostream &out);

}  // namespace zemtool

#endif
