// full_strings.h -- the string fields of a file that fill their whole field:
// they have no terminator, and every host sees one unit fewer. build warns of
// them; check and dump --hex say so of files already made.
#ifndef ZEMTOOL_FULL_STRINGS_H
#define ZEMTOOL_FULL_STRINGS_H

#include <string>
#include <vector>

#include "data_file_builder.h"

namespace zemtool {

// Whether the field, a string of the record, holds no terminator.
bool FillsItsField(const zem::FieldRecord &record, const zem::format::Field &field);

// Each such field as "entries[2].keyName1: 32 UTF-16 units fill the field, so
// every host sees only the first 31", in file order.
std::vector<std::string> FullStrings(const zem::DataFileSpec &spec);

}  // namespace zemtool

#endif
