// zemtool.cpp -- the command line: show, check, dump, build and new, with help
// written for people and errors that name the command's usage.
#include "zemtool.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>

#include "commands.h"
#include "zem_version.h"

namespace zemtool {
namespace {

// Turns a list of arguments into one command's run and an exit status. RunZemtool gives Dispatch a
// string stream in place of the real output; Dispatch answers help and version itself or finds the
// command in kCommands, and RunCommand parses what follows with CLI11 and calls the matching
// command function. The table supplies the help, the usage lines in errors and the test for
// offering --narrow-encoding, but the other options are declared by hand in RunCommand, so table
// and parser must be changed together. Results are written after the command returns, errors as
// they arise.
struct CommandText {
    const char *name;
    const char *usage;    // the arguments after "zemtool NAME"
    const char *summary;  // one line for the list of commands
    const char *help;     // the options and what the command does, as prose
};

// Stands apart from the rows' own help because CommandHelp appends it to show, dump, build and
// new, whose usage names the option; check does not take it.
constexpr const char *kEncodingHelp =
    "  --narrow-encoding ENC  read and write the narrow strings (extText1, extText2) as\n"
    "                         utf-8 (the default), windows-1252 or latin-1\n";

// A new row also needs its branches in RunCommand, which compares these names as strings: a name
// without one falls through to the last lines there and runs as new.
const CommandText kCommands[] = {
    {"show", "[--level N] [--json] [--all-columns] [--narrow-encoding ENC] FILE-OR-NAME...",
     "open files through the library, as a host does, and print what it shows",
     "Opens each name through the library exactly as a host does: a name that exists as a\n"
     "path is used as it is, any other is looked up in the \"3\" folder of the printer-driver\n"
     "directory (natively $ZEM_PRINTER_DRIVER_DIR/3/), and a base file's companion is laid\n"
     "over it. Prints the set information and every entry, and which companion was merged.\n"
     "\n"
     "  --level N              the entry level to print: 1, 2 (the default) or 3\n"
     "  --json                 one JSON document for each name instead of a table\n"
     "  --all-columns          every column; by default the table keeps to 100 columns\n"},
    {"check", "[--json | -q] [-v] FILE...", "say whether the library accepts each file, and why not",
     "Says of each file whether the library accepts it and, when not, the test that failed\n"
     "with the values involved; for a base file, what becomes of its companion. FILE \"-\"\n"
     "is standard input.\n"
     "\n"
     "  --json                 one JSON object a line for each file, for scripts\n"
     "  -q, --quiet            print nothing; only the exit status tells\n"
     "  -v, --verbose          also list which companion entry replaces which base entry, by\n"
     "                         which key\n"
     "\n"
     "Exit status: 0 every file accepted, 1 a file refused, 3 a file cannot be read.\n"},
    {"dump", "[--json | --hex] [--force] [--narrow-encoding ENC] FILE...",
     "print a file's own contents as JSON, or its bytes with --hex",
     "Prints each file's own contents (no companion merge) as the JSON that build reads,\n"
     "or, with --hex, every byte beside the field it belongs to and its value, the bytes\n"
     "where the library's validation fails marked. FILE \"-\" is standard input. A file the\n"
     "library refuses is dumped with a warning; one that is no data file at all (no\n"
     "\"ZEMF\" magic) is not dumped without --force.\n"
     "\n"
     "  --json                 JSON (the default)\n"
     "  --hex                  the byte view\n"
     "  --force                dump a file without the magic all the same\n"},
    {"build", "[--narrow-encoding ENC] IN.json -o OUT.zem", "write a data file from JSON",
     "Writes the data file that the JSON describes, as dump prints it; numbers, blocks and\n"
     "the magic may be left out (the magic and version then take their valid values, the\n"
     "rest zero). Refuses input it cannot build exactly, naming the place, and never\n"
     "leaves a partial file. IN.json \"-\" is standard input and OUT.zem \"-\" standard\n"
     "output; the output is never the input file.\n"
     "\n"
     "  -o, --output OUT.zem   the data file to write\n"},
    {"new", "[--entries N] [--narrow-encoding ENC]", "print the JSON of a new data file to fill in",
     "Prints the JSON of a valid data file with N entries (1 by default, at most 256):\n"
     "every field, zero or a placeholder, ready to edit and give to build.\n"
     "\n"
     "  --entries N            how many entries\n"},
};

// The match is exact and case-sensitive, and the pointer leads into the static table, so it stays
// valid. "help" has no row, which is why Dispatch must test for it before looking a command up.
const CommandText *FindCommand(const std::string &name)
{
    for (const CommandText &command : kCommands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

// Ends with a newline that both callers count on: UsageError goes straight on with its "Run" line,
// and CommandHelp adds one more newline to get a blank line.
std::string UsageLine(const CommandText &command)
{
    return std::string("usage: zemtool ") + command.name + " " + command.usage + "\n";
}

std::string CommandHelp(const CommandText &command)
{
    std::string help = UsageLine(command) + "\n" + command.help;
    // RunCommand makes the same test on the usage text before it declares the option, so the help
    // and the parser cannot disagree about which commands take it.
    if (std::strstr(command.usage, "--narrow-encoding")) help += kEncodingHelp;
    return help + "  -h, --help             print this text\n";
}

std::string GeneralHelp()
{
    std::string help =
        "usage: zemtool COMMAND [OPTIONS] [FILE...]\n"
        "\n"
        "Inspects, checks and builds zem data files.\n"
        "\n"
        "Commands:\n";
    for (const CommandText &command : kCommands) {
        // Pads the name to eight columns: "show" gets four spaces, "check" three. A name longer
        // than eight characters would make the unsigned subtraction wrap round to a huge count,
        // and the string constructor would throw.
        help += std::string("  ") + command.name + std::string(8 - std::strlen(command.name), ' ') +
                command.summary + "\n";
    }
    help +=
        "  help    print this text, or with a command's name that command's\n"
        "\n"
        "Options:\n"
        "  -h, --help             print this text\n"
        "  -V, --version          print zemtool's version\n"
        "\n"
        "Run 'zemtool help COMMAND' for a command's options. Exit status: 0 success, 1 a\n"
        "file refused or a command failed, 2 a usage error, 3 a file cannot be read.\n";
    return help;
}

// A wrong command line: the reason, then what would have been right.
int UsageError(const std::string &reason, const CommandText *command, std::ostream &err)
{
    // The command is null when the error comes before one is known, or from help itself; then only
    // the general usage can be shown.
    if (command) {
        err << "zemtool " << command->name << ": " << reason << "\n"
            << UsageLine(*command) << "Run 'zemtool help " << command->name << "' for more.\n";
    } else {
        err << "zemtool: " << reason << "\nusage: zemtool COMMAND [OPTIONS] [FILE...]\n"
            << "Run 'zemtool help' for the commands.\n";
    }
    return kUsageError;
}

// A whole number from `low` to `high`, or nullopt.
std::optional<uint32_t> NumberIn(const std::string &text, uint32_t low, uint32_t high)
{
    // Signs, spaces and points fail the digit test. Nine digits give at most 999,999,999, which
    // fits 32 bits, so std::stoul below can neither throw nor lose anything in the cast. Leading
    // zeros pass: "007" is 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    uint32_t value = static_cast<uint32_t>(std::stoul(text));
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Parses one command's arguments and runs it.
int RunCommand(const CommandText &command, std::vector<std::string> arguments, Streams io)
{
    CLI::App app;
    app.name(std::string("zemtool ") + command.name);
    app.allow_windows_style_options(false);  // "/x" is a path, also on Windows
    app.set_help_flag("-h,--help");

    std::vector<std::string> files;
    // Level and entries stay text while CLI11 parses, so that NumberIn decides what counts as a
    // number and the error can quote what was typed. The defaults go through the same checks as
    // typed values.
    std::string level = "2", entries = "1", encodingName = "utf-8", output;
    ShowOptions show;
    CheckOptions check;
    DumpOptions dump;
    // JSON is dump's default, so this flag changes no output; it is kept only to refuse --json
    // together with --hex.
    bool dumpJson = false;
    std::string name = command.name;
    if (name == "show") {
        app.add_option("FILE-OR-NAME", files)->required();
        app.add_option("--level", level);
        app.add_flag("--json", show.json);
        app.add_flag("--all-columns", show.allColumns);
    } else if (name == "check") {
        app.add_option("FILE", files)->required();
        app.add_flag("--json", check.json);
        app.add_flag("-q,--quiet", check.quiet);
        app.add_flag("-v,--verbose", check.verbose);
    } else if (name == "dump") {
        app.add_option("FILE", files)->required();
        app.add_flag("--json", dumpJson);
        app.add_flag("--hex", dump.hex);
        app.add_flag("--force", dump.force);
    } else if (name == "build") {
        // The option is bound to a vector, which would otherwise take several names; exactly one
        // is demanded here, and the call of BuildCommand relies on it when it reads files[0].
        app.add_option("IN.json", files)->required()->expected(1);
        app.add_option("-o,--output", output)->required();
    } else if (name == "new") {
        app.add_option("--entries", entries);
    }
    if (std::strstr(command.usage, "--narrow-encoding")) app.add_option("--narrow-encoding", encodingName);

    // CLI11 takes a vector of arguments from its back, so it must be reversed first: --level 1
    // a.zem is handed over as a.zem, 1, --level.
    std::reverse(arguments.begin(), arguments.end());
    // CLI11 reports a request for help by an exception as well. CallForHelp and RequiredError both
    // derive from ParseError, so their handlers must come first, or -h would end as a usage error.
    try {
        app.parse(arguments);
    } catch (const CLI::CallForHelp &) {
        io.out << CommandHelp(command);
        return kSucceeded;
    } catch (const CLI::RequiredError &error) {
        std::string what = error.what();
        // The exception's text names the missing option, which tells build's absent -o from an
        // absent file; the latter gets one wording for every command in place of CLI11's.
        if (what.find("--output") != std::string::npos) return UsageError("-o OUT.zem is required", &command, io.err);
        return UsageError(files.empty() ? "a file is required" : what, &command, io.err);
    } catch (const CLI::ParseError &error) {
        return UsageError(error.what(), &command, io.err);
    }

    // Checked whatever the command is; for check, which has no such option, the name is still the
    // default utf-8 and passes.
    std::optional<NarrowEncoding> encoding = NarrowEncodingNamed(encodingName);
    if (!encoding) {
        return UsageError("--narrow-encoding must be utf-8, windows-1252 or latin-1, not \"" + encodingName + "\"",
                          &command, io.err);
    }
    if (name == "show") {
        std::optional<uint32_t> value = NumberIn(level, 1, 3);
        if (!value) return UsageError("--level must be 1, 2 or 3, not \"" + level + "\"", &command, io.err);
        show.level = *value;
        show.narrow = *encoding;
        return ShowCommand(files, show, io);
    }
    if (name == "check") return CheckCommand(files, check, io);
    if (name == "dump") {
        if (dumpJson && dump.hex) return UsageError("--json and --hex exclude each other", &command, io.err);
        dump.narrow = *encoding;
        return DumpCommand(files, dump, io);
    }
    if (name == "build") return BuildCommand(files[0], output, *encoding, io);
    // Only new gets this far, since each of the other four names has returned above.
    std::optional<uint32_t> count = NumberIn(entries, 1, 256);
    if (!count) return UsageError("--entries must be a number from 1 to 256, not \"" + entries + "\"", &command, io.err);
    return NewCommand(*count, *encoding, io);
}

// The first argument alone chooses the path. Options and help are tested before the table is
// searched, and an empty command line is a usage error with status 2, not a request for help.
int Dispatch(const std::vector<std::string> &arguments, Streams io)
{
    if (arguments.empty()) return UsageError("a command is required", nullptr, io.err);
    const std::string &first = arguments[0];
    if (first == "-h" || first == "--help") {
        io.out << GeneralHelp();
        return kSucceeded;
    }
    if (first == "-V" || first == "--version") {
        io.out << "zemtool " ZEM_VERSION_STRING "\n";
        return kSucceeded;
    }
    if (first == "help") {
        if (arguments.size() == 1) {
            io.out << GeneralHelp();
            return kSucceeded;
        }
        const CommandText *command = FindCommand(arguments[1]);
        // An unknown name is reported ahead of a surplus argument: "help nosuch x" answers that
        // there is no such command, "help show x" that help takes one.
        if (command == nullptr || arguments.size() > 2) {
            return UsageError(command ? "help takes one command" : "no such command: " + arguments[1], nullptr,
                              io.err);
        }
        io.out << CommandHelp(*command);
        return kSucceeded;
    }
    // Comes before the lookup so that a mistyped option is called an option, not a command. An
    // empty first argument passes on and is refused as no such command.
    if (!first.empty() && first[0] == '-') return UsageError("unknown option: " + first, nullptr, io.err);
    const CommandText *command = FindCommand(first);
    if (command == nullptr) return UsageError("no such command: " + first, nullptr, io.err);
    return RunCommand(*command, std::vector<std::string>(arguments.begin() + 1, arguments.end()), io);
}

}  // namespace

int RunZemtool(const std::vector<std::string> &arguments, std::istream &in, std::ostream &out, std::ostream &err)
{
    // The results are collected and written at once, so that a failed write is
    // seen and reported, never passed over with status 0.
    std::ostringstream collected;
    int status = kFailed;
    // No exception leaves: a caller in-process gets a status for every input.
    try {
        // The error stream is passed as it is, so messages appear while the command runs, ahead of
        // its results. If the command throws, what it had collected is dropped.
        status = Dispatch(arguments, Streams{in, collected, err});
    } catch (const std::bad_alloc &) {
        err << "zemtool: there is not enough memory\n";
        return kFailed;
    } catch (const std::exception &error) {
        err << "zemtool: an unexpected failure: " << error.what() << "\n";
        return kFailed;
    } catch (...) {
        err << "zemtool: an unexpected failure\n";
        return kFailed;
    }
    std::string text = collected.str();
    // With nothing to write the output is not touched, so a stream that is already broken cannot
    // change the status of, say, a command that failed before printing.
    if (text.empty()) return status;
    // Cleared so that a value left by an earlier call is not reported as the cause. A stream need
    // not set errno when it fails, hence the plain "write error" below.
    errno = 0;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Buffered text may fail only when it is flushed, so the stream is tested after this and not
    // straight after the write.
    out.flush();
    if (!out) {
        err << "zemtool: standard output cannot be written: " << (errno ? std::strerror(errno) : "write error")
            << "\n";
        // A status that already tells of a failure is kept: a refused file's 1 stays 1, while
        // success turns into kFailed because the results did not arrive.
        return status == kSucceeded ? kFailed : status;
    }
    return status;
}

// The process's own standard input serves callers that bring no stream.
int RunZemtool(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err)
{
    return RunZemtool(arguments, std::cin, out, err);
}

}  // namespace zemtool
