// json_format.h -- data files as JSON, for dump and build.
//
// Every field of the file has a member of its own name. Strings are JSON
// strings (wide fields as UTF-8, narrow fields one character per byte, U+0000
// to U+00FF); a field whose bytes after the terminator are not all zero, or
// whose units are no valid UTF-16, is written as {"units": [...]} or
// {"bytes": "hex"} instead, so that a dump built again gives the same bytes.
// totalSize and entryCount appear only where they differ from what the
// entries imply; "trailing" holds any bytes after the last entry.
#ifndef ZEMTOOL_JSON_FORMAT_H
#define ZEMTOOL_JSON_FORMAT_H

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "data_file_builder.h"

namespace zemtool {

using Json = nlohmann::ordered_json;

Json DataFileToJson(const zem::DataFileSpec &spec);

// A field of the input that cannot be built: `field` names it as a path
// ("entries[2].keyName1"), what() says why.
class InputError : public std::runtime_error {
public:
    InputError(std::string field, const std::string &why)
        : std::runtime_error(why), field_(std::move(field)) {}
    const std::string &field() const { return field_; }

private:
    std::string field_;
};

// Reads a data file from its JSON form; throws InputError for a missing or
// unknown field, a value out of its range, a string longer than its field, or
// an entry count outside 1 to 256.
zem::DataFileSpec DataFileFromJson(const Json &json);

}  // namespace zemtool

#endif
