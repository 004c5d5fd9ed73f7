// json_format.h -- data files as JSON, for dump and build.
//
// Every field of the file has a member of its own name. Strings are JSON
// strings: wide fields as the text their UTF-16 units hold, narrow fields as the
// text their bytes hold in one byte encoding ("narrowEncoding", UTF-8 unless
// the JSON names another). A field whose bytes after the terminator are not all
// zero, whose units are no valid UTF-16, or whose bytes are no text of the
// encoding, is written as {"units": [...]} or {"bytes": "hex"} instead, so that
// a dump built again gives the same bytes. "narrowEncoding" names the encoding
// when it is not UTF-8 or when any narrow text is not ASCII. totalSize and
// entryCount appear only where they differ from what the entries imply, and
// entryCount always when there is no whole entry; "trailing" holds any bytes
// after the last entry. On input every number, block and the magic may be left
// out, and then keeps the value of an empty header or entry (the valid magic
// and version, zero elsewhere); strings must be given.
#ifndef ZEMTOOL_JSON_FORMAT_H
#define ZEMTOOL_JSON_FORMAT_H

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data_file_builder.h"
#include "text_encoding.h"

namespace zemtool {

using Json = nlohmann::ordered_json;

// The member that names the byte encoding of the narrow strings.
inline constexpr const char *kNarrowEncodingMember = "narrowEncoding";
// The member that names the file a document of a dump of several files is of.
inline constexpr const char *kFileMember = "file";
// Members whose names start so are notes for people; build passes over them.
inline constexpr const char *kCommentPrefix = "//";

Json DataFileToJson(const zem::DataFileSpec &spec, NarrowEncoding narrow = NarrowEncoding::Utf8);

// JSON as zemtool writes it: `indent` as Json::dump takes it (-1 for one
// line), bytes that are no UTF-8 replaced, and every C1 control (U+0080-009F,
// U+009B a terminal's CSI among them), line and paragraph separator and
// bidirectional control (U+202A-202E, U+2066-2069) written as \uXXXX, so that
// a terminal shown the JSON (git log -p of the textconv) gets none of them
// raw, as the text output escapes them. Every JSON reader reads the same
// strings.
std::string FormatJson(const Json &json, int indent = -1);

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
