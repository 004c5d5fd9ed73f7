// data_file_builder.h -- data files as values, and their exact bytes.
//
// A header or an entry is held as its bytes, and its fields are read and
// written by name through the format's field table, so nothing here restates
// the layout. Building a spec read from a file gives the file's bytes back (the
// bytes of a string field after its terminator included). The tests build every
// fixture with it, and zemtool's build and dump commands use it.
#ifndef ZEM_DATA_FILE_BUILDER_H
#define ZEM_DATA_FILE_BUILDER_H

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Its users read and write the format's little-endian fields with the core's
// own loads and stores.
#include "common/byte_order.h"
#include "datafile/format.h"

namespace zem {

// The bytes of one header or entry, field by field. Every accessor throws
// std::invalid_argument for a name the table does not hold or a field of
// another kind, and the setters throw std::length_error (a string or array
// longer than its field) or std::out_of_range (a number wider than its field).
class FieldRecord {
public:
    FieldRecord(std::span<const format::Field> fields, uint32_t size) : fields_(fields), bytes_(size) {}

    std::span<const format::Field> fields() const { return fields_; }
    const format::Field &Field(std::string_view name) const;

    // Number fields of 1, 2 or 4 bytes.
    uint32_t Number(std::string_view name) const;
    FieldRecord &SetNumber(std::string_view name, uint32_t value);

    // Arrays of 16-bit numbers.
    std::vector<uint16_t> Numbers(std::string_view name) const;
    FieldRecord &SetNumbers(std::string_view name, const std::vector<uint16_t> &values);

    // String fields: the units up to the terminator, or all of them. A text as
    // long as the field fills it without a terminator; the setters zero every
    // unit after the text.
    std::u16string Wide(std::string_view name) const;
    FieldRecord &SetWide(std::string_view name, const std::u16string &text);
    std::string Narrow(std::string_view name) const;
    FieldRecord &SetNarrow(std::string_view name, const std::string &text);

    // Unit `index` of a string field, for what a field holds after its terminator.
    uint16_t Unit(std::string_view name, std::size_t index) const;
    FieldRecord &SetUnit(std::string_view name, std::size_t index, uint16_t unit);

    // The field's bytes, of whatever kind.
    std::span<uint8_t> Bytes(std::string_view name);
    std::span<const uint8_t> Bytes(std::string_view name) const;
    // Takes one field's bytes from another record of the same layout.
    FieldRecord &CopyField(std::string_view name, const FieldRecord &from);

    const std::vector<uint8_t> &bytes() const { return bytes_; }
    std::vector<uint8_t> &bytes() { return bytes_; }

    bool operator==(const FieldRecord &other) const { return bytes_ == other.bytes_; }

private:
    const format::Field &FieldOfKind(std::string_view name, format::Kind kind) const;

    std::span<const format::Field> fields_;
    std::vector<uint8_t> bytes_;
};

// A header holding the valid magic and version, every other field zero.
class HeaderSpec : public FieldRecord {
public:
    HeaderSpec();
};

class EntrySpec : public FieldRecord {
public:
    EntrySpec() : FieldRecord(format::kEntryFields, format::kEntrySize) {}
};

struct DataFileSpec {
    // totalSize and entryCount of the header are not used: left empty, the
    // two below are derived from the entries; set, they are written as given,
    // which is how damaged files are made.
    HeaderSpec header;
    std::optional<uint32_t> totalSize;
    std::optional<uint32_t> entryCount;
    std::vector<EntrySpec> entries;
    std::vector<uint8_t> trailing;  // bytes after the last entry
};

// The file's bytes.
std::vector<uint8_t> BuildDataFile(const DataFileSpec &spec);

// Reads a file's fields back. Fails (nullopt) only when the bytes are shorter
// than the header; entries are read as far as whole entries lie within both the
// bytes and the stored entry count, and whatever follows them is `trailing`.
// totalSize and entryCount are kept as stored when they differ from what the
// entries imply, so BuildDataFile(*ParseDataFile(b)) == b for every such file.
std::optional<DataFileSpec> ParseDataFile(const std::vector<uint8_t> &bytes);

// Fixtures whose every field differs from entry to entry and from field to field,
// so a value read from the wrong offset or the wrong entry shows.
EntrySpec MakeEntry(uint32_t seed, const std::u16string &key1, const std::u16string &key2);
DataFileSpec MakeDataSet(uint8_t code1, uint8_t code2, const std::u16string &name, std::size_t entryCount,
                         uint32_t seed = 1);

// Little-endian stores into built bytes, for damaging a file in a test.
void PutU32(std::vector<uint8_t> &bytes, std::size_t offset, uint32_t value);

}  // namespace zem

#endif
