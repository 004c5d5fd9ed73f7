// zemtool.h -- the command line of zemtool, callable in-process by its tests.
#ifndef ZEMTOOL_ZEMTOOL_H
#define ZEMTOOL_ZEMTOOL_H

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace zemtool {

// Runs one command line (arguments without the program name), "-" reading from
// `in`. Returns the exit status: 0 success, 1 a file refused or a command
// failed (a failed write to `out` included), 2 a usage error, 3 an input file
// that cannot be read (diff: 0 the same, 1 different, 2 trouble).
// `outIsTerminal` says that `out` is a terminal, where build writes no binary.
int RunZemtool(const std::vector<std::string> &arguments, std::istream &in, std::ostream &out, std::ostream &err,
               bool outIsTerminal = false);

// The commands, in the order the help lists them.
std::vector<std::string> CommandNames();

}  // namespace zemtool

#endif
