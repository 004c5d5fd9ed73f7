// json_output.h -- data files as JSON, the form dump writes and build reads.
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
// after the last entry. Reading the form back is zemtool's (json_format.h).
#ifndef ZEMTOOL_JSON_OUTPUT_H
#define ZEMTOOL_JSON_OUTPUT_H

#include <string>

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

}  // namespace zemtool

#endif
