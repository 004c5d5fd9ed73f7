// file_patterns.h -- the wildcards a Windows program expands itself: cmd.exe and
// PowerShell hand "*.zem" over as it was typed, where a POSIX shell has already
// put the names in its place.
#ifndef ZEMTOOL_FILE_PATTERNS_H
#define ZEMTOOL_FILE_PATTERNS_H

#include <optional>
#include <string>
#include <vector>

namespace zemtool {

// The operands with each pattern replaced by the names of the files it
// matches, in name order, each with the pattern's folder before it and named
// so that it opens that very file (a name the path rules would change goes
// on in the "\\?\" form of its full path; "-" as ".\-"). On Windows,
// where no file name holds '*' or '?', every operand that holds one is a
// pattern, quoted or not (PowerShell drops the quotes anyway); '*' stands for
// any run of characters, '?' for one, case does not count, and only the last
// part of a path may hold them. nullopt, with `unmatched` set to the pattern,
// when a pattern matches no file. Natively the shell has expanded the
// patterns, and the operands come back as they are.
std::optional<std::vector<std::string>> ExpandFilePatterns(const std::vector<std::string> &operands,
                                                           std::string &unmatched);

}  // namespace zemtool

#endif
