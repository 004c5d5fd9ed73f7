// file_io.h -- whole-file reads of regular files, and writes for zemtool that
// replace a file all or nothing and never put a file where a device was.
#ifndef ZEMTOOL_FILE_IO_H
#define ZEMTOOL_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "wording.h"

#include "datafile/format.h"

namespace zemtool {

// The file's bytes, at most `limit` of them, or nullopt with `why` set to the
// reason. Only a regular file is read: a directory, a FIFO or a device is
// refused before any read, so none can keep the tool waiting.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string &path, std::string &why,
                                                  std::size_t limit = SIZE_MAX);

// The name that stands for standard input (or output) where a file is expected.
inline constexpr const char *kStandardStream = "-";

// ReadWholeFile, or all of `in` (at most `limit` bytes) when path is "-".
std::optional<std::vector<uint8_t>> ReadInput(const std::string &path, std::istream &in, std::string &why,
                                              std::size_t limit = SIZE_MAX);

// What the library reads of a file: its first bytes, as many as the largest
// data file holds; `longer` says the file goes on past them.
struct DataFileBytes {
    std::vector<uint8_t> bytes;
    bool longer = false;
};
std::optional<DataFileBytes> ReadDataFileInput(const std::string &path, std::istream &in, std::string &why);

// Whether two paths name one existing file (links and different spellings
// included).
bool SameFile(const std::string &a, const std::string &b);

// Writes the bytes to `path`. A regular file (or a name that names nothing) is
// replaced all or nothing: the bytes go to a new file beside it, flushed to
// the disk, which is then renamed over it, so a reader (and a crash) sees the
// old file or the whole new one, never a part; a replaced file keeps its
// permission bits. A device or a pipe (a FIFO; on Windows also NUL) is written
// through, as cp and a shell's redirection write it, never replaced by a file;
// a folder or a socket is refused. A symbolic link is written through: what it
// names is written and the link stays a link. A read-only file (no write bit
// for its owner; on Windows the read-only attribute) is left as it is unless
// `replaceReadOnly`, as cp and rm ask before they overwrite one. False with
// `why` set when anything fails; no temporary file is left behind then.
bool WriteOutputFile(const std::string &path, const std::vector<uint8_t> &bytes, bool replaceReadOnly,
                     std::string &why);

}  // namespace zemtool

#endif
