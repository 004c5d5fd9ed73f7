// full_strings.cpp -- finding the string fields without a terminator.
#include "full_strings.h"

#include "wording.h"

namespace zemtool {
namespace {

void Collect(const zem::FieldRecord &record, const std::string &prefix, std::vector<std::string> &notes)
{
    for (const zem::format::Field &field : record.fields()) {
        if (!field.isString() || !FillsItsField(record, field)) {
            continue;
        }
        bool wide = field.kind == zem::format::Kind::Wide;
        notes.push_back(FillsField(prefix + std::string(field.name), wide ? field.units() : field.size,
                                   wide ? "UTF-16 units" : "bytes"));
    }
}

}  // namespace

bool FillsItsField(const zem::FieldRecord &record, const zem::format::Field &field)
{
    if (field.kind == zem::format::Kind::Wide) {
        return record.Wide(field.name).size() == field.units();
    }
    if (field.kind == zem::format::Kind::Narrow) {
        return record.Narrow(field.name).size() == field.size;
    }
    return false;
}

std::vector<std::string> FullStrings(const zem::DataFileSpec &spec)
{
    std::vector<std::string> notes;
    Collect(spec.header, "", notes);
    for (std::size_t i = 0; i < spec.entries.size(); i++) {
        Collect(spec.entries[i], "entries[" + std::to_string(i) + "].", notes);
    }
    return notes;
}

}  // namespace zemtool
