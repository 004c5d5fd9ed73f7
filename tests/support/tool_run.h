// tool_run.h -- one command line of a tool run in-process, with standard input,
// output and error as strings: zemtool's tests, its fuzz targets and the seed
// maker all run zemtool this way. The caller names the entry point
// (zemtool::RunZemtool), since zemtool's room stands above this one.
#ifndef ZEM_SUPPORT_TOOL_RUN_H
#define ZEM_SUPPORT_TOOL_RUN_H

#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace support {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// An entry point as zemtool.h declares RunZemtool: the arguments without the
// program's name, the three streams, and whether standard output is a terminal.
using ToolEntry = int(const std::vector<std::string> &, std::istream &, std::ostream &, std::ostream &, bool);

// Runs the command line with `input` as standard input; `terminal`: standard
// output taken for a terminal.
inline ToolRun RunInProcess(ToolEntry &entry, const std::vector<std::string> &arguments, const std::string &input = "",
                            bool terminal = false)
{
    std::istringstream in(input);
    std::ostringstream out, err;
    int status = entry(arguments, in, out, err, terminal);
    return {status, out.str(), err.str()};
}

}  // namespace support

#endif
