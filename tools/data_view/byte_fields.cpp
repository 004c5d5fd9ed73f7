// byte_fields.cpp -- the records of a file's bytes, walked as the library lays
// them out, and the fields' values in words.
#include "byte_fields.h"

#include <algorithm>
#include <cstdio>

#include "interface/inspection.h"

namespace zemtool {

zem::FieldRecord FileRecord::Fields(const std::vector<uint8_t> &bytes) const
{
    // Cutting each spec down to its base loses nothing, since neither adds data of its own, and it
    // gives both branches one type. The copy below fits because LayOut records at most one whole
    // header or entry.
    zem::FieldRecord record = header ? zem::FieldRecord(zem::HeaderSpec()) : zem::FieldRecord(zem::EntrySpec());
    std::copy(bytes.begin() + offset, bytes.begin() + offset + size, record.bytes().begin());
    return record;
}

FileLayout LayOut(const std::vector<uint8_t> &bytes)
{
    FileLayout layout{{{true, 0, 0, std::min<std::size_t>(bytes.size(), zem::format::kHeaderSize)}}, 0};
    // Read only when the fixed part of the header is there. The 0 used otherwise equals no offset
    // reached below, so the walk then runs to the end of the bytes or the entry limit.
    uint32_t totalSize =
        bytes.size() >= zem::format::kFixedHeaderSize ? zem::HeaderNumber(bytes.data(), "totalSize") : 0;
    std::size_t offset = zem::format::kHeaderSize;
    for (uint32_t entry = 0; offset < bytes.size() && entry < zem::format::kMaxEntryCount; entry++) {
        // Only an exact hit ends the walk: a totalSize that falls inside an entry is stepped over,
        // and the other two limits apply.
        if (totalSize == offset) {
            break;
        }
        layout.records.push_back(
            {false, entry, offset, std::min<std::size_t>(bytes.size() - offset, zem::format::kEntrySize)});
        offset += zem::format::kEntrySize;
    }
    layout.next = offset;
    return layout;
}

std::string FieldValueText(const zem::FieldRecord &record, const zem::format::Field &field, NarrowEncoding narrow)
{
    switch (field.kind) {
    case zem::format::Kind::Magic: {
        std::span<const uint8_t> bytes = record.Bytes(field.name);
        return QuotedForTerminal(std::string(bytes.begin(), bytes.end()));
    }
    case zem::format::Kind::Number: {
        uint32_t number = record.Number(field.name);
        char hex[16];
        // Two hex digits per byte, zero-padded: a 2-byte field holding 10 reads "10 (0x000a)". A
        // 4-byte field needs 11 characters with its terminator.
        std::snprintf(hex, sizeof hex, "0x%0*x", static_cast<int>(2 * field.size), number);
        return std::to_string(number) + " (" + hex + ")";
    }
    case zem::format::Kind::Numbers: {
        std::string joined;
        for (uint16_t number : record.Numbers(field.name)) {
            joined += (joined.empty() ? "" : ",") + std::to_string(number);
        }
        return joined;
    }
    case zem::format::Kind::Wide: return QuotedForTerminal(Utf16ForDisplay(record.Wide(field.name)));
    case zem::format::Kind::Narrow: {
        std::string bytes = record.Narrow(field.name);
        // Bytes that do not decode are shown as they stand.
        return QuotedForTerminal(DecodeNarrow(bytes, narrow).value_or(bytes));
    }
    case zem::format::Kind::Block: break;
    }
    return "";
}

}  // namespace zemtool
