// commands.h -- zemtool's commands. Each writes its results to `out` and its
// errors, each naming the file, to `err`, and returns the exit status: 0 when
// all went well, 1 otherwise. On failure nothing is written to `out`.
#ifndef ZEMTOOL_COMMANDS_H
#define ZEMTOOL_COMMANDS_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zemtool {

int ShowCommand(const std::string &name, uint32_t level, bool json, std::ostream &out, std::ostream &err);
int CheckCommand(const std::vector<std::string> &paths, std::ostream &out, std::ostream &err);
int DumpCommand(const std::string &path, std::ostream &out, std::ostream &err);
int BuildCommand(const std::string &input, const std::string &output, std::ostream &out, std::ostream &err);

}  // namespace zemtool

#endif
