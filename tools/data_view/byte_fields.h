// byte_fields.h -- a file's bytes as the records and fields they make up, as
// dump --hex and the page's byte map both show them: the header, the entries
// up to totalSize (or the end of the file, or the 256th), and what follows
// them; each field's value as a person reads it. Free of streams and
// exceptions, so that the page's core shares it.
#ifndef ZEMTOOL_BYTE_FIELDS_H
#define ZEMTOOL_BYTE_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data_file_builder.h"
#include "text_encoding.h"

namespace zemtool {

// A header or an entry of the file: where it starts and how many of its bytes
// the file holds (fewer than a whole record where the file ends inside it).
struct FileRecord {
    bool header;
    uint32_t entry;  // the entry's number; 0 for the header
    std::size_t offset;
    std::size_t size;

    // Its bytes as named fields; the fields the file does not hold keep what
    // an empty header or entry holds, and are never shown.
    zem::FieldRecord Fields(const std::vector<uint8_t> &bytes) const;
};

struct FileLayout {
    std::vector<FileRecord> records;  // in file order
    // Where the walk stopped: the first byte past the entries (loaded, never
    // read) when it lies inside the file, else where the next entry would
    // start (at or past the file's end).
    std::size_t next;
};
FileLayout LayOut(const std::vector<uint8_t> &bytes);

// A whole field's value as a person reads it: a number in decimal and hex, an
// array's numbers, a string quoted as for a terminal, the magic's characters;
// empty for a block, whose bytes say it.
std::string FieldValueText(const zem::FieldRecord &record, const zem::format::Field &field, NarrowEncoding narrow);

}  // namespace zemtool

#endif
