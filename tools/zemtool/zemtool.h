// zemtool.h -- the command line of zemtool, callable in-process by its tests.
#ifndef ZEMTOOL_ZEMTOOL_H
#define ZEMTOOL_ZEMTOOL_H

#include <ostream>
#include <string>
#include <vector>

namespace zemtool {

// Runs one command line (arguments without the program name). Returns the exit
// status: 0 success, 1 a file refused or a command failed, 2 a usage error.
int RunZemtool(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err);

}  // namespace zemtool

#endif
