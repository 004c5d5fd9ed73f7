// json_format.h -- data files read from their JSON form (json_output.h), for
// build. On input every number, block and the magic may be left out, and then
// keeps the value of an empty header or entry (the valid magic and version,
// zero elsewhere); strings must be given.
#ifndef ZEMTOOL_JSON_FORMAT_H
#define ZEMTOOL_JSON_FORMAT_H

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data_file_builder.h"
#include "json_output.h"
#include "text_encoding.h"

namespace zemtool {

// A field of the input that cannot be built: `field` names it as a path
// ("entries[2].keyName1"), what() says why.
class InputError : public std::runtime_error {
public:
    // `path` names the field as "entries[2].keyName1", "" for the top-level value.
    InputError(std::string path, const std::string &why) : std::runtime_error(why), path_(std::move(path)) {}
    const std::string &path() const { return path_; }
    // The field in a person's words: its path, or "(top level)".
    std::string field() const { return path_.empty() ? "(top level)" : path_; }

private:
    std::string path_;
};

// Reads a data file from its JSON form, narrow strings in the encoding the
// JSON names, else in `narrow`; with neither, narrow text must be ASCII, since
// its bytes would otherwise be in an encoding nobody chose. Throws InputError
// for a missing string, an unknown member (naming the field one edit away, if
// any), non-ASCII narrow text without an encoding, a value out of its range, a
// string longer than its field, or a number of entries outside 1 to 256 (none
// is taken only with an entryCount, as a file without a whole entry has).
// `warnings` receives, each as "field: why", what will not reach a host as
// written: strings that fill their field, which every record cuts short.
zem::DataFileSpec DataFileFromJson(const Json &json, std::optional<NarrowEncoding> narrow,
                                   std::vector<std::string> &warnings);

// The name one edit (an insertion, a deletion, a change or a swap of two
// neighbours) away from `name`, if one of `names` is; empty otherwise.
std::string NameOneEditAway(const std::string &name, const std::vector<std::string> &names);

}  // namespace zemtool

#endif
