// zemtool.cpp -- the command line: show, check, diff, dump, build and new, with
// help written for people and errors in zemtool's own words that name the
// command's usage. Each command's options are one table, read by the parser,
// the help and the conflict checks alike.
#include "zemtool.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <set>

#include "commands.h"
#include "file_io.h"
#include "json_format.h"
#include "record_fields.h"
#include "standard_output.h"
#include "system_services.h"
#include "zem_version.h"

#include "datafile/format.h"

namespace zemtool {
namespace {

// One option of a command. A flag has no value; an option with a value takes
// it as the next argument or after "=".
struct OptionText {
    // Also the key under which LineParser stores the option and the Run functions ask for it with
    // Has and Value. Nothing ties those literals together at compile time, so a renamed option
    // must be renamed in its Run function too.
    const char *name;   // the long name without "--"
    char letter;        // the one-letter form, or 0
    // This one pointer decides how the parser treats the option: null makes it a flag that refuses
    // "=", anything else makes it demand a value.
    const char *value;  // what the value is called ("N", "ENC"), nullptr for a flag
    // May run over several lines. CommandHelp indents each line after the first and adds the last
    // newline itself, so the text carries none at its end.
    const char *help;   // its line in the command's help, without the name
};

// Shared by the commands that open files through the library, so that the name and wording stay
// the same. RunCommand refuses an empty value under this name before any command sees it.
constexpr OptionText kLibrary = {"library", 0, "FILE",
                                 "load this library instead of the one beside zemtool\n"
                                 "(zem.dll on Windows, libzem.so natively)"};

// RunCommand turns this value into an encoding for each command that lists the option. A command
// that does not list it, such as check, simply gets UTF-8 in SharedOptions.
constexpr OptionText kNarrowEncoding = {"narrow-encoding", 0, "ENC",
                                        "the narrow strings (extText1, extText2) in utf-8,\n"
                                        "windows-1252 or latin-1; build needs it (or the JSON's\n"
                                        "\"narrowEncoding\") for text that is not ASCII"};

// Declared ahead because CommandRun's function type takes both by reference, while CommandText
// itself holds a CommandRun.
struct ParsedLine;
struct CommandText;

// What the options every command may take give, read once from the line.
struct SharedOptions {
    // Kept apart from `encoding` so that build can tell "not given" from "utf-8 given": RunBuild
    // passes this one on, since the JSON may name an encoding too.
    std::optional<NarrowEncoding> chosen;  // --narrow-encoding, when given
    // Has no initial value; RunCommand sets it before it calls the command.
    NarrowEncoding encoding;               // that, or UTF-8
};

// A command's work on its parsed line. Each entry of the command table names
// its own: the type has no default, so an entry without one does not compile.
class CommandRun {
public:
    using Function = int (*)(const ParsedLine &line, const SharedOptions &shared, const CommandText &command,
                             Streams io);
    // Implicit, so that a table entry names its function alone.
    constexpr CommandRun(Function function) : function_(function) {}  // NOLINT(google-explicit-constructor)

    // Const, because the entries are reached through the constant table that Commands() returns.
    int operator()(const ParsedLine &line, const SharedOptions &shared, const CommandText &command, Streams io) const
    {
        return function_(line, shared, command, io);
    }

private:
    Function function_;
};

// How many operands a command takes, and its words for too few or too many
// (null: the general ones).
struct OperandRule {
    // Both bounds are inclusive, and SIZE_MAX stands for no upper bound. RunDiff and RunBuild
    // index the operands without a test of their own, relying on {2, 2} and {1, 1}; loosening
    // those rules means changing these functions as well.
    std::size_t min, max;
    // When null, LineParser says "a file is required", which suits only a command whose operands
    // are files.
    const char *tooFew;   // "IN.json is required"
    // When null, the general words speak of no file (max 0) or of one input file, so a command
    // with a larger finite max needs its own words here.
    const char *tooMany;  // "diff compares two files", followed by ", not N"
};

// How a command's statuses read: diff's 1 says "different", so its trouble is 2.
struct Statuses {
    // RunZemtool returns it for an exception, and in place of a success when the output could not
    // be written.
    int failed;      // an unexpected failure, or output that cannot be written
    // RunCommand returns it when a file pattern matches nothing, before the command's own function
    // runs.
    int unreadable;  // a file (or a pattern's match) that cannot be read
};
constexpr Statuses kUsualStatuses = {kFailed, kUnreadable};
// Both kinds of trouble share one status, so that a script reading 1 as "different" never gets it
// from a failed read or write.
constexpr Statuses kDiffStatuses = {kDiffTrouble, kDiffTrouble};

// Declared before the table because the table names these functions, while the definitions need
// CommandText complete and RunHelp looks in the table itself.
int RunShow(const ParsedLine &, const SharedOptions &, const CommandText &, Streams);
int RunCheck(const ParsedLine &, const SharedOptions &, const CommandText &, Streams);
int RunDiff(const ParsedLine &, const SharedOptions &, const CommandText &, Streams);
int RunDump(const ParsedLine &, const SharedOptions &, const CommandText &, Streams);
int RunBuild(const ParsedLine &, const SharedOptions &, const CommandText &, Streams);
int RunNew(const ParsedLine &, const SharedOptions &, const CommandText &, Streams);
int RunHelp(const ParsedLine &, const SharedOptions &, const CommandText &, Streams);

// The entries of the table are filled in by position, so a field added or moved here has to be
// added or moved in each entry as well.
struct CommandText {
    const char *name;
    // Written by hand beside `options`, not derived from it: an option added to the table must be
    // added here too, or the usage line will not show it.
    const char *usage;    // the arguments after "zemtool NAME"
    const char *summary;  // one line for the list of commands
    // A std::string rather than a pointer, because the texts of build and new have limits spliced
    // in at run time. It ends with a newline, after which CommandHelp puts a blank line.
    std::string help;     // what the command does, as prose
    // --help and -h are not listed: the parser answers them before it looks here, and CommandHelp
    // adds their line.
    std::vector<OptionText> options;
    // Names are written without dashes, as ParsedLine keeps them. A pair is tested both ways, so
    // it is listed once.
    std::vector<std::pair<const char *, const char *>> exclusive;  // long names that exclude each other
    OperandRule operands;
    // When false, as for new and help, the operands reach the count check just as they were typed.
    bool takesFiles;  // its operands are files: patterns in them are expanded
    Statuses statuses;
    // Null leaves the section out of the command's help; the general help still explains the usual
    // statuses.
    const char *exitStatus;  // the command's own statuses, when they say more than the general ones
    CommandRun run;
};

// The table is built on the first call and lives until the program ends, so pointers to its
// entries stay valid throughout. The two number strings come before it because its help texts are
// put together from them. Building it allocates and can therefore throw, which is why RunZemtool
// makes its first lookup inside its try block.
const std::vector<CommandText> &Commands()
{
    static const std::string kMostEntries = std::to_string(zem::format::kMaxEntryCount);
    static const std::string kMostInput = Grouped(kMaxJsonInput);
    static const std::vector<CommandText> kCommands = {
        {"show",
         "[--level N] [--json] [--all-columns] [--narrow-encoding ENC] [--library FILE] FILE-OR-NAME...",
         "open files through the library, as a host does, and print what it shows",
         "Opens each name through the library exactly as a host does: a name that exists as a\n"
         "path is used as it is, any other is looked up in the \"3\" folder of the printer-driver\n"
         "directory (natively $ZEM_PRINTER_DRIVER_DIR/3/), and a base file's companion is laid\n"
         "over it. Prints the set information and every entry, and which companion was merged.\n",
         {{"level", 0, "N", "the entry level to print: 1, 2 (the default) or 3"},
          {"json", 0, nullptr, "one JSON object a line for each name instead of a table"},
          {"all-columns", 0, nullptr, "every column; by default the table keeps to 100 columns"},
          kNarrowEncoding,
          kLibrary},
         {},
         {1, SIZE_MAX, nullptr, nullptr},
         true,
         kUsualStatuses,
         "Exit status: 0 every name shown, 1 the library cannot open one.\n",
         RunShow},
        {"check",
         "[-q | [--json] [-v]] FILE...",
         "say whether the library accepts each file, and why not",
         "Says of each file whether the library accepts it and, when not, the test that failed\n"
         "with the values involved; for a base file, what becomes of its companion; and which\n"
         "strings fill their whole field. FILE \"-\" is standard input.\n",
         {{"json", 0, nullptr, "one JSON object a line for each file, for scripts"},
          {"quiet", 'q', nullptr, "print nothing; only the exit status tells"},
          {"verbose", 'v', nullptr,
           "also say when a base file has no companion, and list\n"
           "which companion entry replaces which base entry, by which key"}},
         {{"json", "quiet"}, {"quiet", "verbose"}},
         {1, SIZE_MAX, nullptr, nullptr},
         true,
         kUsualStatuses,
         "Exit status: 0 every file accepted and every companion found merges, 1 a file\n"
         "refused or a companion that exists but does not merge, 3 a file cannot be read.\n",
         RunCheck},
        {"diff",
         "[--merged] [--json] [--narrow-encoding ENC] [--library FILE] A B",
         "compare two data files field by field",
         "Compares two data files by header field and by entry, matching entries by their keys\n"
         "(both keys; then keyName1 alone; then keyName2 alone): the entries added, removed and\n"
         "changed, each changed field with its old and new value, and a change of order. With\n"
         "--merged it compares the data sets as the library shows them, each opened as show\n"
         "opens it (companions laid over their base files).\n",
         {{"merged", 0, nullptr, "compare what the library shows, companions applied"},
          {"json", 0, nullptr, "one JSON document of the differences"},
          kNarrowEncoding,
          kLibrary},
         {},
         {2, 2, "two files are required, A and B", "diff compares two files"},
         true,
         kDiffStatuses,
         "Exit status: 0 the same, 1 different, 2 trouble (a usage error, a file that cannot be\n"
         "read or opened), as diff and cmp do.\n",
         RunDiff},
        {"dump",
         "[--json | --hex] [--force | --textconv] [--narrow-encoding ENC] FILE...",
         "print a file's own contents as JSON, or its bytes with --hex",
         "Prints each file's own contents (no companion merge) as the JSON that build reads,\n"
         "or, with --hex, every byte beside the field it belongs to and its value, the bytes\n"
         "where the library's validation fails marked. FILE \"-\" is standard input. Each\n"
         "JSON document names its file (\"file\"), and the documents of several files follow\n"
         "one another, as a JSON reader reads them; of several byte views, each is named on a\n"
         "line \"==> FILE <==\" before it. A file the library refuses is dumped with a\n"
         "warning; one that is no data file at all (no \"ZEMF\" magic) is not dumped without\n"
         "--force. --textconv is for git's textconv: it never fails.\n",
         {{"json", 0, nullptr, "JSON (the default)"},
          {"hex", 0, nullptr, "the byte view"},
          {"force", 0, nullptr, "dump a file without the magic all the same"},
          {"textconv", 0, nullptr,
           "for git: the JSON without \"file\"; of a file the library\n"
           "refuses, a first line that says so, then what can be\n"
           "read; status 0 whatever the file holds"},
          kNarrowEncoding},
         {{"json", "hex"}, {"force", "textconv"}},
         {1, SIZE_MAX, nullptr, nullptr},
         true,
         kUsualStatuses,
         nullptr,
         RunDump},
        {"build",
         "[-v] [--force] [--narrow-encoding ENC] IN.json -o OUT.zem",
         "write a data file from JSON",
         "Writes the data file that the JSON describes, as dump prints it; numbers, blocks and\n"
         "the magic may be left out (the magic and version then take their valid values, the\n"
         "rest zero). Refuses input it cannot build exactly, naming the place, and a file the\n"
         "library would refuse, with the reason check gives, unless --force; never leaves a\n"
         "partial file, interrupted too, and replaces a read-only file only with --force.\n"
         "Members named \"//...\" are notes and \"file\" a dump's name for the file: both\n"
         "are passed over. Non-ASCII narrow text needs its encoding named, by the JSON's\n"
         "\"narrowEncoding\" or by --narrow-encoding (not two different ones).\n"
         "IN.json \"-\" is standard input (at most " +
             kMostInput +
             " bytes) and\n"
             "OUT.zem \"-\" standard output (never a terminal); the output is never the input.\n"
             "The JSON may be UTF-8, with or without a byte order mark, or UTF-16 LE or BE with\n"
             "one (what Windows PowerShell 5's > writes).\n",
         {{"output", 'o', "OUT.zem", "the data file to write"},
          {"force", 0, nullptr, "write a file the library refuses, with a warning, or over a read-only file"},
          kNarrowEncoding,
          {"verbose", 'v', nullptr, "say which encoding the JSON was read in"}},
         {},
         {1, 1, "IN.json is required", nullptr},
         true,
         kUsualStatuses,
         nullptr,
         RunBuild},
        {"new",
         "[--entries N] [--narrow-encoding ENC]",
         "print the JSON of a new data file to fill in",
         "Prints the JSON of a valid data file with N entries (1 by default, at most " + kMostEntries +
             "):\n"
             "every field, zero or a placeholder, ready to edit and give to build.\n",
         {{"entries", 0, "N", "how many entries"}, kNarrowEncoding},
         {},
         {0, 0, nullptr, nullptr},
         false,
         kUsualStatuses,
         nullptr,
         RunNew},
        {"help",
         "[COMMAND]",
         "print this text, or with a command's name that command's",
         "Prints the list of commands, or a command's usage, options and exit status.\n",
         {},
         {},
         {0, 1, nullptr, "help takes one command"},
         false,
         kUsualStatuses,
         nullptr,
         RunHelp},
    };
    return kCommands;
}

// The match is exact, case included. The result points into the static table, so callers may keep
// it; null means there is no such command.
const CommandText *FindCommand(const std::string &name)
{
    for (const CommandText &command : Commands()) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

// "; did you mean X?" for a name one edit away from one of `names`.
std::string Suggestion(const std::string &name, const std::vector<std::string> &names)
{
    // The result starts with its own separator or is empty, so callers append it to a message
    // without testing it.
    std::string meant = NameOneEditAway(name, names);
    return meant.empty() ? "" : "; did you mean " + meant + "?";
}

std::string UsageLine(const CommandText &command)
{
    return std::string("usage: zemtool ") + command.name + " " + command.usage + "\n";
}

// The value's name follows after a space: output gives "-o, --output OUT.zem", and a flag without
// a letter gives just "--json".
std::string OptionLabel(const OptionText &option)
{
    std::string label = option.letter ? std::string("-") + option.letter + ", " : "";
    label += std::string("--") + option.name;
    if (option.value) {
        label += std::string(" ") + option.value;
    }
    return label;
}

std::string CommandHelp(const CommandText &command)
{
    // The column where the help texts start, counted with the two spaces before each label.
    constexpr std::size_t kLabelWidth = 25;
    std::string help = UsageLine(command) + "\n" + command.help + "\n";
    std::vector<OptionText> options = command.options;
    // Added to a copy, after the command's own options, so the shared table stays as it is.
    options.push_back({"help", 'h', nullptr, "print this text"});
    for (const OptionText &option : options) {
        std::string label = "  " + OptionLabel(option);
        // Pads, and never cuts, since the new size is at least one more than the old. "
        // --narrow-encoding ENC" has 23 characters and grows to 25; a label of 25 or more would
        // get a single space before its text.
        label.resize(std::max(label.size() + 1, kLabelWidth), ' ');
        std::string text = option.help;
        // Puts the indent after each newline in the text. The search goes on from behind the
        // newline just handled, and the inserted spaces hold no newline, so the loop ends.
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            text.insert(at + 1, std::string(kLabelWidth, ' '));
        }
        help += label + text + "\n";
    }
    if (command.exitStatus) {
        help += std::string("\n") + command.exitStatus;
    }
    return help;
}

std::string GeneralHelp()
{
    std::string help = "usage: zemtool COMMAND [OPTIONS] [FILE...]\n"
                       "\n"
                       "Inspects, checks, compares and builds zem data files.\n"
                       "\n"
                       "Commands:\n";
    for (const CommandText &command : Commands()) {
        // Pads the names to a column of eight: "check" gets three spaces, "new" five. The
        // subtraction is unsigned, so a command name must not be longer than eight characters, and
        // needs to be shorter to keep a gap before its summary.
        help +=
            std::string("  ") + command.name + std::string(8 - std::strlen(command.name), ' ') + command.summary + "\n";
    }
    help += "\n"
            "Options:\n"
            "  -h, --help             print this text\n"
            "  -V, --version          print zemtool's version\n"
            "\n"
            "Run 'zemtool help COMMAND' for a command's options. Exit status: 0 success, 1 a\n"
            "file refused or a command failed (for diff: the files differ), 2 a usage error,\n"
            "3 a file cannot be read. Errors about a file read \"zemtool: FILE: message\".\n";
    // Tested first so that the help does not end in a stray blank line when the system has no
    // notes.
    if (*SystemNotes() != '\0') {
        help += std::string("\n") + SystemNotes();
    }
    return help;
}

// A wrong command line: the reason, then what would have been right.
int UsageError(const std::string &reason, const CommandText *command, std::ostream &err)
{
    // `command` is null when the mistake comes before any command is known, and the general usage
    // is shown then. The status is kUsageError for every command, returned so that callers can
    // write the message and leave in one statement.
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
    // Nine digits make at most 999999999, which fits in 32 bits, so the conversion below can
    // neither overflow nor throw. Allowing digits alone also refuses signs, spaces and
    // hexadecimal, which std::stoul would otherwise accept in part. Leading zeros are fine within
    // the nine characters: "007" is 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    uint32_t value = static_cast<uint32_t>(std::stoul(text));
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// A command line taken apart by the command's option table.
struct ParsedLine {
    // A set, so a flag given twice counts once; a value given twice is an error instead (see
    // Store).
    std::set<std::string> flags;                // long names of the flags given
    std::map<std::string, std::string> values;  // long name -> value
    std::vector<std::string> operands;
    // When set, the parser has skipped the checks on conflicts, patterns and operand count, so the
    // other fields must not be relied on.
    bool help = false;
    // When not empty, the operands are unexpanded and uncounted. RunCommand has to look here
    // before it runs the command.
    std::string unmatched;  // a file pattern that matches no file

    // Answers for flags and valued options alike, so callers need not know which kind a name is. A
    // name that is not in the command's table just gives false.
    bool Has(const std::string &name) const { return flags.count(name) != 0 || values.count(name) != 0; }
    std::string Value(const std::string &name, const std::string &otherwise) const
    {
        // The fallback is for an absent option only. "--level=" yields the empty string, not the
        // default, and RunShow then refuses it as no number.
        auto found = values.find(name);
        return found == values.end() ? otherwise : found->second;
    }
};

class LineParser {
public:
    explicit LineParser(const CommandText &command) : command_(command) {}

    // The parsed line, or the reason it is wrong.
    std::optional<ParsedLine> Parse(const std::vector<std::string> &arguments, std::string &why)
    {
        ParsedLine line;
        bool optionsEnd = false;
        // Long and Letters get `i` by reference: when an option takes the next argument as its
        // value, TakeNext moves `i` onto it, and the loop's own step then passes over it.
        for (std::size_t i = 0; i < arguments.size(); i++) {
            const std::string &argument = arguments[i];
            // A lone "-" is an operand, the standard stream. The size test makes an empty argument
            // an operand as well, and guarantees that argument[1] exists in the branches below.
            if (optionsEnd || argument == "-" || argument.size() < 2 || argument[0] != '-') {
                line.operands.push_back(argument);
            } else if (argument == "--") {
                // The "--" itself is dropped. Everything after it is an operand, a second "--"
                // included, which is how a file whose name starts with a dash can be given.
                optionsEnd = true;
            } else if (argument == "-h" || argument == "--help") {
                // Parsing goes on, so a wrong option later on the line is still reported instead
                // of the help.
                line.help = true;
            } else if (argument[1] == '-') {
                if (!Long(argument, arguments, i, line, why)) {
                    return std::nullopt;
                }
            } else if (!Letters(argument, arguments, i, line, why)) {
                return std::nullopt;
            }
        }
        // Returned before the remaining checks, so that "zemtool diff --help" works without its
        // two files.
        if (line.help) {
            return line;
        }
        // Checked once the whole line is read, so the order in which the two options were given
        // does not matter.
        for (const auto &[one, other] : command_.exclusive) {
            if (line.Has(one) && line.Has(other)) {
                why = std::string("--") + one + " and --" + other + " exclude each other";
                return std::nullopt;
            }
        }
        // Wildcards before the count: "build *.json" names one file or several.
        if (command_.takesFiles) {
            // A pattern without a match is not a usage error. The line is returned as parsed, with
            // `unmatched` for RunCommand to report under the command's own unreadable status.
            std::optional<std::vector<std::string>> expanded = ExpandFilePatterns(line.operands, line.unmatched);
            if (!expanded) {
                return line;
            }
            line.operands = std::move(*expanded);
        }
        if (!Operands(line.operands, why)) {
            return std::nullopt;
        }
        return line;
    }

private:
    // Exact names only: a shortened long option is unknown, though it may earn a suggestion.
    const OptionText *Named(const std::string &name) const
    {
        for (const OptionText &option : command_.options) {
            if (name == option.name) {
                return &option;
            }
        }
        return nullptr;
    }

    bool Long(const std::string &argument, const std::vector<std::string> &arguments, std::size_t &i, ParsedLine &line,
              std::string &why)
    {
        std::size_t equals = argument.find('=');
        // For "--level=3" the "=" is at 7, so five characters from position 2 give "level".
        // Without "=", the rest of the argument is the name.
        std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionText *option = Named(name);
        if (option == nullptr) {
            std::vector<std::string> names;
            for (const OptionText &known : command_.options) {
                names.push_back(std::string("--") + known.name);
            }
            names.push_back("--help");
            // The value after "=" is left out of the message. The names are compared with their
            // dashes on, so the suggestion can be typed as it stands: "--jsn" leads to "--json".
            why = "unknown option " + argument.substr(0, equals) + Suggestion("--" + name, names);
            return false;
        }
        if (option->value == nullptr) {
            // Even an empty value is refused, so "--json=" is an error rather than a plain --json.
            if (equals != std::string::npos) {
                why = "--" + name + " takes no value, not \"" + argument.substr(equals + 1) + "\"";
                return false;
            }
            line.flags.insert(name);
            return true;
        }
        if (equals != std::string::npos) {
            // The split is at the first "=", so the value may hold further ones. It may also be
            // empty; whether that is allowed is decided after parsing.
            return Store(*option, argument.substr(equals + 1), line, why);
        }
        return TakeNext(*option, "--" + name, arguments, i, line, why);
    }

    // "-q", "-qv", "-o FILE", "-oFILE".
    bool Letters(const std::string &argument, const std::vector<std::string> &arguments, std::size_t &i,
                 ParsedLine &line, std::string &why)
    {
        // Goes through the letters until one takes a value, which ends the group. In "-vo out.zem"
        // v is stored as a flag and o takes the next argument; in "-voout.zem" o takes the rest,
        // "out.zem".
        for (std::size_t k = 1; k < argument.size(); k++) {
            const OptionText *option = nullptr;
            for (const OptionText &known : command_.options) {
                if (known.letter == argument[k]) {
                    option = &known;
                }
            }
            if (option == nullptr) {
                why = std::string("unknown option -") + argument[k];
                // The hint is given only when the very first letter is unknown, the likely sign of
                // a long option with one dash: for build, "-json" is answered with "--json". After
                // a letter that was recognised, only the unknown letter is named.
                if (argument.size() > 2 && k == 1) {
                    why += " (long options are written with two dashes: -" + argument + ")";
                }
                return false;
            }
            if (option->value == nullptr) {
                // Stored under the long name, so "-q" and "--quiet" are the same to Has and to the
                // table of conflicts.
                line.flags.insert(option->name);
                continue;
            }
            if (k + 1 < argument.size()) {
                return Store(*option, argument.substr(k + 1), line, why);
            }
            return TakeNext(*option, std::string("-") + argument[k], arguments, i, line, why);
        }
        return true;
    }

    bool TakeNext(const OptionText &option, const std::string &spelled, const std::vector<std::string> &arguments,
                  std::size_t &i, ParsedLine &line, std::string &why)
    {
        // The next argument is taken whatever it looks like, a leading dash included; "-o -"
        // depends on that to name standard output. Only the end of the line counts as a missing
        // value.
        if (i + 1 >= arguments.size()) {
            why = spelled + " needs a value: " + spelled + " " + option.value;
            return false;
        }
        return Store(option, arguments[++i], line, why);
    }

    bool Store(const OptionText &option, const std::string &value, ParsedLine &line, std::string &why)
    {
        // Values are keyed by long name, so "-o a --output b" is caught too. Refusing it avoids
        // silently picking one of the two, and applies even when both are equal.
        if (line.values.count(option.name) != 0) {
            why = std::string("--") + option.name + " is given twice";
            return false;
        }
        line.values[option.name] = value;
        return true;
    }

    // For a command that takes files this counts what the patterns expanded to, so "diff *.zem" is
    // accepted when exactly two files match.
    bool Operands(const std::vector<std::string> &operands, std::string &why) const
    {
        const OperandRule &rule = command_.operands;
        std::string name = command_.name;
        if (operands.size() < rule.min) {
            why = rule.tooFew ? rule.tooFew : "a file is required";
            return false;
        }
        if (operands.size() > rule.max) {
            // Three forms: "diff compares two files, not 3"; for new, "new takes no file, not
            // "x""; for build, "build takes one input file, not 2 ("b.json" is one too many)". In
            // the last, operands[1] exists because there are more operands than a max of at least
            // 1.
            if (rule.tooMany) {
                why = std::string(rule.tooMany) + ", not " + std::to_string(operands.size());
            } else if (rule.max == 0) {
                why = name + " takes no file, not \"" + operands[0] + "\"";
            } else {
                why = name + " takes one input file, not " + std::to_string(operands.size()) + " (\"" + operands[1] +
                      "\" is one too many)";
            }
            return false;
        }
        return true;
    }

    // A reference, so the command must outlive the parser; RunCommand passes an entry of the
    // static table.
    const CommandText &command_;
};

// Prints the same text for "help diff" as "diff --help" does, since both go through CommandHelp.
// The table allows at most one operand, so a second need not be considered here.
int RunHelp(const ParsedLine &line, const SharedOptions &, const CommandText &, Streams io)
{
    if (line.operands.empty()) {
        io.out << GeneralHelp();
        return kSucceeded;
    }
    const std::string &name = line.operands[0];
    const CommandText *command = FindCommand(name);
    if (command == nullptr) {
        // Passes a null command, so that the hint points to the list of commands and not to the
        // usage of help itself.
        return UsageError("no such command: " + name + Suggestion(name, CommandNames()), nullptr, io.err);
    }
    io.out << CommandHelp(*command);
    return kSucceeded;
}

int RunShow(const ParsedLine &line, const SharedOptions &shared, const CommandText &command, Streams io)
{
    std::string level = line.Value("level", "2");
    std::vector<uint32_t> levels = EntryLevels();
    // Takes the first and last level as the bounds, so EntryLevels() must be in ascending order
    // and not empty.
    std::optional<uint32_t> value = NumberIn(level, levels.front(), levels.back());
    // The range alone would let through a number between two levels, so a level without a record
    // size is refused too. The test of `value` comes first because it must hold before `*value` is
    // read.
    if (!value || EntryRecordSize(*value) == 0) {
        return UsageError("--level must be " + EntryLevelWords() + ", not \"" + level + "\"", &command, io.err);
    }
    // The parser lets "-" through as an operand for every command, so show has to refuse it
    // itself. All operands are looked at before ShowCommand starts, so nothing is printed for the
    // names before it.
    for (const std::string &operand : line.operands) {
        if (operand == kStandardStream) {
            return UsageError("show opens files through the library, as a host does, and reads no standard "
                              "input; name a file ('zemtool check -' reads standard input)",
                              &command, io.err);
        }
    }
    ShowOptions show;
    show.level = *value;
    show.json = line.Has("json");
    show.allColumns = line.Has("all-columns");
    show.narrow = shared.encoding;
    // Empty here can only mean that the option was not given, because RunCommand has already
    // refused an explicit empty name.
    show.library = line.Value("library", "");
    return ShowCommand(line.operands, show, io);
}

// The table has already ruled out --quiet with either of the others, but --json and --verbose may
// both be set.
int RunCheck(const ParsedLine &line, const SharedOptions &, const CommandText &, Streams io)
{
    CheckOptions check;
    check.json = line.Has("json");
    check.quiet = line.Has("quiet");
    check.verbose = line.Has("verbose");
    return CheckCommand(line.operands, check, io);
}

int RunDiff(const ParsedLine &line, const SharedOptions &shared, const CommandText &, Streams io)
{
    DiffOptions diff;
    diff.merged = line.Has("merged");
    diff.json = line.Has("json");
    diff.narrow = shared.encoding;
    diff.library = line.Value("library", "");
    // Both operands exist: the parser has held the line to exactly two after expanding the
    // patterns.
    return DiffCommand(line.operands[0], line.operands[1], diff, io);
}

int RunDump(const ParsedLine &line, const SharedOptions &shared, const CommandText &, Streams io)
{
    DumpOptions dump;
    // --json is not read, since JSON is what dump prints without --hex. Its table entry is there
    // so that it is accepted and conflicts with --hex.
    dump.hex = line.Has("hex");
    dump.force = line.Has("force");
    dump.textConversion = line.Has("textconv");
    dump.narrow = shared.encoding;
    return DumpCommand(line.operands, dump, io);
}

int RunBuild(const ParsedLine &line, const SharedOptions &shared, const CommandText &command, Streams io)
{
    // The option table cannot say that an option is required, so the check is made here, after the
    // rest of the line has been found right.
    if (!line.Has("output")) {
        return UsageError("-o OUT.zem is required", &command, io.err);
    }
    BuildOptions build;
    build.output = line.Value("output", "");
    // The optional, not `encoding`: with the UTF-8 default filled in, BuildCommand could not tell
    // that no encoding was named on the command line.
    build.narrow = shared.chosen;
    build.force = line.Has("force");
    build.verbose = line.Has("verbose");
    return BuildCommand(line.operands[0], build, io);
}

int RunNew(const ParsedLine &line, const SharedOptions &shared, const CommandText &command, Streams io)
{
    // The default goes through the same check as a typed number, so there is one path for both.
    std::string entries = line.Value("entries", "1");
    std::optional<uint32_t> count = NumberIn(entries, 1, zem::format::kMaxEntryCount);
    if (!count) {
        return UsageError("--entries must be a number from 1 to " + std::to_string(zem::format::kMaxEntryCount) +
                              ", not \"" + entries + "\"",
                          &command, io.err);
    }
    return NewCommand(*count, shared.encoding, io);
}

// Parses one command's arguments, reads the options commands share, and runs it.
int RunCommand(const CommandText &command, const std::vector<std::string> &arguments, Streams io)
{
    std::string why;
    // An empty result always comes with a reason in `why`, which becomes the usage error. Help and
    // an unmatched pattern come back as a parsed line instead and are dealt with first, in that
    // order.
    std::optional<ParsedLine> parsed = LineParser(command).Parse(arguments, why);
    if (!parsed) {
        return UsageError(why, &command, io.err);
    }
    const ParsedLine &line = *parsed;
    // Comes before the values are examined, so the help is printed even beside a bad
    // --narrow-encoding.
    if (line.help) {
        io.out << CommandHelp(command);
        return kSucceeded;
    }
    if (!line.unmatched.empty()) {
        AboutFile(io.err, line.unmatched) << "no file matches this pattern\n";
        return command.statuses.unreadable;
    }
    SharedOptions shared;
    if (line.Has("narrow-encoding")) {
        std::string encodingName = line.Value("narrow-encoding", "");
        shared.chosen = NarrowEncodingNamed(encodingName);
        if (!shared.chosen) {
            return UsageError("--narrow-encoding must be utf-8, windows-1252 or latin-1, not \"" + encodingName + "\"",
                              &command, io.err);
        }
    }
    // Done for every command, so that those without the option can still rely on a set encoding.
    shared.encoding = shared.chosen.value_or(NarrowEncoding::Utf8);
    // An empty name would quietly mean the library zemtool finds itself.
    if (line.Has("library") && line.Value("library", "").empty()) {
        return UsageError("--library needs a file name, not an empty one", &command, io.err);
    }
    return command.run(line, shared, command, io);
}

int Dispatch(const std::vector<std::string> &arguments, Streams io)
{
    // Guards the reads of arguments[0] below.
    if (arguments.empty()) {
        return UsageError("a command is required", nullptr, io.err);
    }
    const std::string &first = arguments[0];
    if (first == "-h" || first == "--help") {
        io.out << GeneralHelp();
        return kSucceeded;
    }
    if (first == "-V" || first == "--version") {
        // The string literals are joined at compile time, so ZEM_VERSION_STRING has to be a string
        // literal itself.
        io.out << "zemtool " ZEM_VERSION_STRING "\n";
        return kSucceeded;
    }
    // Only options before the command's name come here; those after it belong to the command's own
    // parser. An empty first argument passes on and is reported as no such command.
    if (!first.empty() && first[0] == '-') {
        return UsageError("unknown option " + first + Suggestion(first, {"--help", "--version"}), nullptr, io.err);
    }
    const CommandText *command = FindCommand(first);
    if (command == nullptr) {
        return UsageError("no such command: " + first + Suggestion(first, CommandNames()), nullptr, io.err);
    }
    return RunCommand(*command, std::vector<std::string>(arguments.begin() + 1, arguments.end()), io);
}

}  // namespace

int RunZemtool(const std::vector<std::string> &arguments, std::istream &in, std::ostream &out, std::ostream &err,
               bool outIsTerminal)
{
    // Declared outside the try block so that the handlers can read it. It holds the usual failure
    // until the command is known.
    int failed = kFailed;
    // Starts as a failure because an exception out of Dispatch skips the assignment, and the
    // handler for lost output then reads this value.
    int status = failed;
    // No exception leaves: a caller in-process gets a status for every input.
    try {
        // A command's own reading of the statuses: diff's 1 means "the files differ".
        const CommandText *named = arguments.empty() ? nullptr : FindCommand(arguments[0]);
        // Looked up before Dispatch runs, so that a failure anywhere in diff already gives diff's
        // trouble status.
        failed = named ? named->statuses.failed : kFailed;
        status = failed;
        // The results go out as they are made, each piece checked (Deliver);
        // the last check, after the flush, catches what is left.
        status = Dispatch(arguments, Streams{in, out, err, outIsTerminal});
        // Buffered output may fail only when it is flushed. Without this, a full disk could go
        // unnoticed and the command would report success. The throw leads to the same handler as a
        // failure in the middle of the output.
        out.flush();
        if (!out) {
            throw OutputFailed{};
        }
    } catch (const OutputFailed &) {
        err << "zemtool: standard output cannot be written: " << OutputFailure(out) << "\n";
        // Replaces a status that would claim a result nobody received: a check that found all well
        // becomes kFailed, and a diff that ended with 0 or 1 becomes its trouble status 2. Any
        // other status, such as a usage error, already tells of trouble and is kept.
        return status == kSucceeded || status == kFailed ? failed : status;
    } catch (const std::bad_alloc &) {
        // This handler must stand before the one for std::exception, from which std::bad_alloc
        // derives, or its own message would never be used.
        err << "zemtool: there is not enough memory\n";
        return failed;
    } catch (const std::exception &error) {
        err << "zemtool: an unexpected failure: " << error.what() << "\n";
        return failed;
    } catch (...) {
        err << "zemtool: an unexpected failure\n";
        return failed;
    }
    return status;
}

// Read from the table on each call, so a command added there shows up in the suggestions by
// itself, in the table's order.
std::vector<std::string> CommandNames()
{
    std::vector<std::string> names;
    for (const CommandText &command : Commands()) {
        names.emplace_back(command.name);
    }
    return names;
}

}  // namespace zemtool
