// hex_view.cpp -- dump --hex: a file's bytes beside the fields they make up,
// for a person looking into a damaged file. The fields come from the format's
// tables; the failing bytes from the library's own validator.
#include <algorithm>
#include <cstdio>

#include "byte_fields.h"
#include "commands.h"
#include "data_file_builder.h"
#include "file_verdict.h"
#include "full_strings.h"

namespace zemtool {
namespace {

constexpr std::size_t kBytesPerLine = 16;
constexpr int kBytesColumn = 12;  // where the first byte of a line starts

std::string Offset(std::size_t offset)
{
    char text[24];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(offset));
    return text;
}

// Field names padded to the longest, so the values line up.
constexpr std::size_t kNameWidth = 10;
std::string Padded(const std::string &label, std::size_t width = kNameWidth)
{
    return label + std::string(label.size() < width ? width - label.size() : 0, ' ');
}

constexpr const char *kFillsField = "  (fills its field: hosts see one unit fewer)";

// A field's value as the person reads it, with a note on a string that fills
// its field; empty for blocks, whose bytes say it.
std::string Value(const zem::FieldRecord &record, const zem::format::Field &field, NarrowEncoding narrow)
{
    std::string value = FieldValueText(record, field, narrow);
    if (field.isString() && FillsItsField(record, field)) {
        value += kFillsField;
    }
    return value;
}

class HexPrinter {
public:
    HexPrinter(const std::vector<uint8_t> &bytes, const std::vector<FailedTest> &failures, std::ostream &out)
        : bytes_(bytes), failures_(failures), out_(out)
    {
    }

    // The bytes from `start` to `end` (cut at the end of the file), `label`
    // and `value` on the first line.
    void Lines(std::size_t start, std::size_t end, const std::string &label, const std::string &value)
    {
        std::size_t stop = std::min(end, bytes_.size());
        for (std::size_t line = start; line < stop; line += kBytesPerLine) {
            std::size_t lineEnd = std::min(line + kBytesPerLine, stop);
            std::string hex;
            char pair[4];
            for (std::size_t i = line; i < lineEnd; i++) {
                std::snprintf(pair, sizeof pair, "%02x ", bytes_[i]);
                hex += pair;
            }
            hex.resize(3 * kBytesPerLine, ' ');
            std::string text = Offset(line) + "    " + hex;
            if (line == start) {
                text += " " + (value.empty() ? label : Padded(label) + "  " + value);
            }
            if (line == start && end > bytes_.size()) {
                text += "  (cut off by the end of the file)";
            }
            text.erase(text.find_last_not_of(' ') + 1);
            out_ << text << "\n";
            MarkFailures(line, lineEnd);
        }
    }

    // A file that ends between two fields of a record: where, and before which.
    void EndsBefore(std::size_t offset, const std::string &label)
    {
        out_ << Offset(offset) << std::string(kBytesColumn - 8, ' ') << "-- the file ends here, at byte " << offset
             << ", before " << label << "\n";
    }

    // Failures at the end of the file, after every line.
    void MarkFailuresAtEnd()
    {
        for (const FailedTest &failure : failures_) {
            if (failure.offset >= bytes_.size()) {
                out_ << "^^ the file ends at byte " << bytes_.size() << ": " << failure.reason << "\n";
            }
        }
    }

private:
    void MarkFailures(std::size_t line, std::size_t lineEnd)
    {
        for (const FailedTest &failure : failures_) {
            if (failure.offset < line || failure.offset >= lineEnd) {
                continue;
            }
            std::size_t column = kBytesColumn + 3 * (failure.offset - line);
            out_ << std::string(column, ' ') << "^^ refused here, byte " << failure.offset << ": " << failure.reason
                 << "\n";
        }
    }

    const std::vector<uint8_t> &bytes_;
    const std::vector<FailedTest> &failures_;
    std::ostream &out_;
};

// The fields of one header or entry, as far as the file goes.
void PrintRecord(HexPrinter &printer, const FileRecord &place, const std::vector<uint8_t> &bytes, NarrowEncoding narrow)
{
    zem::FieldRecord record = place.Fields(bytes);
    for (const zem::format::Field &field : record.fields()) {
        if (field.offset >= place.size) {
            if (field.offset == place.size) {
                printer.EndsBefore(place.offset + field.offset, std::string(field.name));
            }
            break;
        }
        std::string value = field.end() <= place.size ? Value(record, field, narrow) : "";
        printer.Lines(place.offset + field.offset, place.offset + field.end(), std::string(field.name), value);
    }
}

}  // namespace

void PrintHexView(const std::vector<uint8_t> &bytes, NarrowEncoding narrow, std::ostream &out)
{
    FileVerdict verdict = JudgeBytes(bytes);
    out << "file: " << bytes.size() << " bytes; the library "
        << (verdict.accepted() ? "accepts it" : "refuses it: " + verdict.failures[0].reason) << "\n";
    // The heading stands over the columns of the lines below it.
    out << Padded("offset", kBytesColumn) << Padded("bytes", 3 * kBytesPerLine + 1) << Padded("field") << "  value\n";
    HexPrinter printer(bytes, verdict.failures, out);
    FileLayout layout = LayOut(bytes);
    for (const FileRecord &record : layout.records) {
        out << (record.header ? "header" : "entry " + std::to_string(record.entry)) << " at " << Offset(record.offset)
            << "\n";
        PrintRecord(printer, record, bytes, narrow);
    }
    // Cut where an entry would start, short of what totalSize says.
    std::size_t offset = layout.next;
    uint32_t totalSize =
        bytes.size() >= zem::format::kFixedHeaderSize ? zem::HeaderNumber(bytes.data(), "totalSize") : 0;
    if (offset == bytes.size() && totalSize > bytes.size()) {
        std::size_t next = (offset - zem::format::kHeaderSize) / zem::format::kEntrySize;
        printer.EndsBefore(offset, "entry " + std::to_string(next));
    }
    if (offset < bytes.size()) {
        out << "after the entries at " << Offset(offset) << ": " << bytes.size() - offset
            << " bytes the library loads and ignores\n";
        printer.Lines(offset, bytes.size(), "", "");
    }
    printer.MarkFailuresAtEnd();
}

}  // namespace zemtool
