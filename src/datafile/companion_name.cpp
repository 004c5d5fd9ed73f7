// companion_name.cpp -- naming the companions of a base file.
#include "datafile/companion_name.h"

#include <cstring>

#include "common/bounded_copy.h"

namespace zem {
namespace {

// The text whose presence in a full path makes it a base file; its first
// character becomes 'e' in the companion's path. The text cannot overlap
// itself, and the changed character starts no new occurrence, so each step
// down the chain changes the next occurrence of the base path.
constexpr char kBaseFilePattern[] = "ad.zem";
constexpr std::size_t kPatternLength = sizeof kBaseFilePattern - 1;

}  // namespace

bool IsBaseFilePath(const char *path) { return std::strstr(path, kBaseFilePattern) != nullptr; }

uint32_t CompanionChainLength(const char *path)
{
    uint32_t count = 0;
    for (const char *found = std::strstr(path, kBaseFilePattern); found != nullptr;
         found = std::strstr(found + kPatternLength, kBaseFilePattern)) {
        count++;
    }
    return count;
}

bool MakeCompanionName(const char *basePath, platform::PathBuffer &companionPath, uint32_t level)
{
    if (!BoundedCopy<char, platform::kMaxPath>(companionPath, basePath)) {
        return false;
    }
    char *pattern = companionPath;
    for (uint32_t step = 0; step < level; step++) {
        pattern = std::strstr(pattern, kBaseFilePattern);
        if (pattern == nullptr) {
            return false;
        }
        pattern[0] = 'e';
        pattern += kPatternLength;
    }
    return true;
}

}  // namespace zem
