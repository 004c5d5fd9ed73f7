// zemtool_run.h -- zemtool's command lines in-process for its fuzz targets (run
// as the tests run them), and the checks every run must pass: a status it may
// give, and never the JSON library's words or an exception that only
// RunZemtool's last catch stopped.
#ifndef ZEM_FUZZ_ZEMTOOL_RUN_H
#define ZEM_FUZZ_ZEMTOOL_RUN_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tool_run.h"
#include "zemtool.h"

namespace fuzz {

using support::ToolRun;

[[noreturn]] inline void Broken(const char *what, const std::vector<std::string> &arguments, const ToolRun &run)
{
    std::fprintf(stderr, "zemtool broke its contract: %s\n  zemtool", what);
    for (const std::string &argument : arguments) {
        std::fprintf(stderr, " %s", argument.c_str());
    }
    std::fprintf(stderr, "\n  status %d\n  standard error: %.2000s\n", run.status, run.err.c_str());
    std::abort();
}

// Runs the command line with `input` as standard input; aborts on a status
// outside `allowed` or on words that only an unforeseen failure gives.
inline ToolRun RunChecked(const std::vector<std::string> &arguments, const std::string &input,
                          std::vector<int> allowed = {0, 1})
{
    ToolRun run = support::RunInProcess(zemtool::RunZemtool, arguments, input);
    bool known = false;
    for (int status : allowed) {
        known = known || run.status == status;
    }
    if (!known) {
        Broken("a status it must not give", arguments, run);
    }
    // What RunZemtool says of an exception that reached it, at the start of a
    // line (every message starts "zemtool: ", these two only its last catch).
    for (const char *caught : {"zemtool: an unexpected failure", "zemtool: there is not enough memory"}) {
        if (run.err.rfind(caught, 0) == 0 || run.err.find(std::string("\n") + caught) != std::string::npos) {
            Broken("an exception no command caught", arguments, run);
        }
    }
    // The JSON library's own words, unless the input brought them.
    const std::string kLibrary = "[json.exception.";
    if (run.err.find(kLibrary) != std::string::npos && input.find(kLibrary) == std::string::npos) {
        Broken("the JSON library's words", arguments, run);
    }
    return run;
}

}  // namespace fuzz

#endif
