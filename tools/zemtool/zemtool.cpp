// zemtool.cpp -- the command line: show, check, dump and build.
#include "zemtool.h"

#include <CLI/CLI.hpp>

#include <sstream>

#include "commands.h"
#include "zem_version.h"

namespace zemtool {

int RunZemtool(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err)
{
    CLI::App app{"zemtool: inspect, check and build zem data files"};
    app.name("zemtool");
    app.set_version_flag("--version", "zemtool " ZEM_VERSION_STRING);
    // Options are --name on every system: "/x" is a path, also on Windows.
    app.allow_windows_style_options(false);
    app.require_subcommand(1);

    std::string name;
    uint32_t level = 2;
    bool json = false;
    CLI::App *show = app.add_subcommand(
        "show", "Open a data file through the library, as a host does, and print its set information and entries "
                "(companion merge included)");
    show->add_option("FILE-OR-NAME", name,
                     "an existing path, or a bare name installed in the printer-driver directory's \"3\" folder")
        ->required();
    show->add_option("--level", level, "the entry level to show: 1, 2 or 3")
        ->check(CLI::Range(1, 3))
        ->capture_default_str();
    show->add_flag("--json", json, "print JSON instead of a table");

    std::vector<std::string> paths;
    CLI::App *check = app.add_subcommand(
        "check", "Say for each file whether the library accepts it and why not, and for a base file (\"...ad.zem\") "
                 "what becomes of its companion. Exit status 0 when every file is accepted, 1 otherwise");
    check->add_option("FILE", paths, "data files, by path")->required();

    std::string dumpPath;
    CLI::App *dump = app.add_subcommand("dump", "Print a file's own contents as JSON (no companion merge)");
    dump->add_option("FILE", dumpPath, "a data file, by path")->required();
    bool dumpJson = true;  // JSON is the only format; the flag is accepted for clarity
    dump->add_flag("--json", dumpJson, "JSON output (the only format)");

    std::string input, output;
    CLI::App *build = app.add_subcommand(
        "build", "Build a data file from the JSON that dump prints; refuses bad input and never leaves a partial file");
    build->add_option("IN.json", input, "the data file as JSON")->required();
    build->add_option("-o,--output", output, "the data file to write")->required();

    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp &) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp &) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion &version) {
        out << version.what() << "\n";
        return 0;
    } catch (const CLI::ParseError &error) {
        // A subcommand's --help is raised with the subcommand as the failing app.
        if (error.get_name() == "CallForHelp") {
            out << app.help();
            return 0;
        }
        err << "zemtool: " << error.what() << "\n" << "Run 'zemtool --help' for the commands.\n";
        return 2;
    }

    // Each command's output is collected first, so a failure prints nothing on
    // standard output.
    std::ostringstream collected;
    int status = 2;
    if (*show) status = ShowCommand(name, level, json, collected, err);
    if (*check) status = CheckCommand(paths, collected, err);
    if (*dump) status = DumpCommand(dumpPath, collected, err);
    if (*build) status = BuildCommand(input, output, collected, err);
    if (status == 0 || *check) out << collected.str();
    return status;
}

}  // namespace zemtool
