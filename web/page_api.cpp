// page_api.cpp -- the C interface the page's script calls: it hands the core
// the user's files as bytes and asks zemtool's own parts about them (the
// stream-free, exception-free ones zemtool itself is built on), so every
// verdict, merge, record, diff and dump the page shows is the C++'s.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "byte_map.h"
#include "checked_file.h"
#include "data_set_diff.h"
#include "datafile/companion_name.h"
#include "datafile/format.h"
#include "dumped_file.h"
#include "file_verdict.h"
#include "platform/web/file_store.h"
#include "record_fields.h"
#include "shown_data_set.h"
#include "text_encoding.h"
#include "wording.h"

namespace {

// The texts of the last call, kept until the next one: its result, and a
// second text some calls give beside it.
struct Results {
    std::string output;
    std::string second;
};

Results &LastResults()
{
    static Results results;
    return results;
}

// What the library reads of a stored file (its first 92,566 bytes), and
// whether the file goes on past them; nullopt for a name not stored.
struct ReadBytes {
    std::vector<uint8_t> bytes;
    bool longer;
};
std::optional<ReadBytes> Read(const char *name)
{
    std::size_t size = 0;
    const uint8_t *bytes = zem::platform::web::StoredFile(name, &size);
    if (bytes == nullptr) {
        return std::nullopt;
    }
    std::size_t read = std::min<std::size_t>(size, zem::format::kMaxDataFileSize);
    return ReadBytes{std::vector<uint8_t>(bytes, bytes + read), size > read};
}

constexpr zemtool::NarrowEncoding kNarrow = zemtool::NarrowEncoding::Utf8;

std::string JsonText(const zemtool::Json &json, int indent)
{
    return json.dump(indent, ' ', false, zemtool::Json::error_handler_t::replace);
}

}  // namespace

extern "C" {

// Forgets every file given before.
EMSCRIPTEN_KEEPALIVE void zem_page_forget() { zem::platform::web::ForgetFiles(); }

// The most bytes of a file the page needs to keep: what the library reads of
// any file (92,566 bytes) and one more, by which zemtool tells that a file goes
// on past them.
EMSCRIPTEN_KEEPALIVE uint32_t zem_page_bytes_kept() { return zem::format::kMaxDataFileSize + 1; }

// Keeps a file's bytes under its name; 0 when the name or the bytes cannot be kept.
EMSCRIPTEN_KEEPALIVE int zem_page_store(const char *name, const uint8_t *bytes, uint32_t size)
{
    return zem::platform::web::StoreFile(name, bytes, size) ? 1 : 0;
}

// zemtool check --verbose of a stored file: the JSON record (--json) as the
// output, the lines for people as the second text. Returns check's exit
// status, 3 for a name not stored.
EMSCRIPTEN_KEEPALIVE int zem_page_check(const char *name)
{
    std::optional<ReadBytes> read = Read(name);
    if (!read) {
        LastResults() = {JsonText(zemtool::UnreadableRecord(name, "no such file"), -1), ""};
        return 3;
    }
    zemtool::CheckedFile checked = zemtool::CheckFileBytes(name, read->bytes, read->longer, false, true);
    LastResults() = {JsonText(checked.record, -1), checked.text};
    return checked.refused ? 1 : 0;
}

// zemtool show --json --level LEVEL of a stored file, through the library's
// table; 0 with the document as the output, 1 with why not.
EMSCRIPTEN_KEEPALIVE int zem_page_show(const char *name, uint32_t level)
{
    std::string why;
    std::optional<zemtool::HostTable> host = zemtool::LoadHostTable("", why);
    zemtool::ShowFailure failure;
    std::optional<zemtool::ShownDataSet> shown;
    if (host) {
        shown = zemtool::ShowThroughTable(*host, name, level, kNarrow, failure);
    }
    if (!shown) {
        LastResults() = {host ? zemtool::ShowFailureWords(failure) : why, ""};
        return 1;
    }
    // The companion laid over it, as the open found it.
    std::optional<zemtool::CompanionReport> companion;
    if (std::optional<ReadBytes> read = Read(name)) {
        zemtool::FileVerdict verdict = zemtool::JudgeBytes(read->bytes);
        if (verdict.accepted()) {
            companion = zemtool::ReportCompanion(name, verdict.image.get());
        }
    }
    LastResults() = {JsonText(zemtool::ShowDocument(name, companion, level, *shown), 2), ""};
    return 0;
}

// zemtool diff --json [--merged] A B: the document as the output, with the
// text diff prints (its "text" member), any warning or trouble as the second
// text; diff's exit status (0 the same, 1 different, 2 trouble).
EMSCRIPTEN_KEEPALIVE int zem_page_diff(const char *a, const char *b, int merged)
{
    std::optional<zemtool::DataSetFields> sets[2];
    const char *names[2] = {a, b};
    std::string notes;
    for (int k = 0; k < 2; k++) {
        std::string why, warning;
        if (merged) {
            sets[k] = zemtool::MergedFields(names[k], kNarrow, "", why);
        } else if (std::optional<ReadBytes> read = Read(names[k])) {
            sets[k] = zemtool::FileFields(read->bytes, kNarrow, why, warning);
        } else {
            why = "cannot be read: no such file";
        }
        if (!warning.empty()) {
            notes += std::string(names[k]) + ": " + warning + "\n";
        }
        if (!sets[k]) {
            LastResults() = {"", notes + names[k] + ": " + why + "\n"};
            return 2;
        }
    }
    zemtool::Differences d = zemtool::Compare(*sets[0], *sets[1]);
    // The document with diff's words for people beside it, to copy.
    zemtool::Json document = zemtool::DifferencesJson(d, *sets[0], *sets[1], a, b, merged != 0);
    document["text"] = d.same() ? "" : zemtool::DifferencesText(d, *sets[0], *sets[1], a, b, merged != 0);
    LastResults() = {JsonText(document, 2) + "\n", notes};
    return d.same() ? 0 : 1;
}

// zemtool dump of a stored file: the JSON as the output, the warnings or the
// refusal as the second text; dump's exit status.
EMSCRIPTEN_KEEPALIVE int zem_page_dump(const char *name)
{
    std::optional<ReadBytes> read = Read(name);
    if (!read) {
        LastResults() = {"", std::string(name) + ": cannot be read: no such file\n"};
        return 3;
    }
    std::string notes;
    if (read->longer) {
        notes += std::string(name) + ": warning: " + zemtool::LongerNote() + "\n";
    }
    zemtool::FileVerdict verdict = zemtool::JudgeBytes(read->bytes);
    if (std::optional<std::string> refusal = zemtool::DumpRefusal(verdict, false)) {
        LastResults() = {"", notes + name + ": " + *refusal + "\n"};
        return 1;
    }
    if (std::optional<std::string> warning = zemtool::DumpWarning(verdict)) {
        notes += std::string(name) + ": " + *warning + "\n";
    }
    std::optional<zem::DataFileSpec> spec = zem::ParseDataFile(read->bytes);
    if (!spec) {
        LastResults() = {"", notes + name + ": " + zemtool::TooShortToDump(read->bytes.size()) + "\n"};
        return 1;
    }
    LastResults() = {zemtool::DumpJson(*spec, kNarrow, std::string(name)), notes};
    return 0;
}

// The byte map of a stored file as JSON (byte_map.h); 0 when there is no such file.
EMSCRIPTEN_KEEPALIVE int zem_page_byte_map(const char *name)
{
    std::optional<ReadBytes> read = Read(name);
    if (!read) {
        return 0;
    }
    LastResults() = {zem_page::ByteMapJson(read->bytes), ""};
    return 1;
}

// The value of the whole field at `offset` of a stored file, in words; 0 when
// there is no such file or no whole field starts there.
EMSCRIPTEN_KEEPALIVE int zem_page_field_value(const char *name, uint32_t offset)
{
    std::optional<ReadBytes> read = Read(name);
    if (!read) {
        return 0;
    }
    std::optional<std::string> value = zem_page::FieldValue(read->bytes, offset);
    if (!value) {
        return 0;
    }
    LastResults() = {*value, ""};
    return 1;
}

// A name or a string from a file as zemtool shows it: control, bidirectional
// and line-breaking characters escaped, so that no text reads as other text.
EMSCRIPTEN_KEEPALIVE const char *zem_page_display(const char *text)
{
    LastResults() = {zemtool::NameForDisplay(text), ""};
    return LastResults().output.c_str();
}

// The name of a base file's companion, as the library's open makes it from the
// name; 0 for a name that is no base file's (or names none).
EMSCRIPTEN_KEEPALIVE int zem_page_companion_name(const char *name)
{
    zem::platform::PathBuffer companion;
    if (!zem::IsBaseFilePath(name) || !zem::MakeCompanionName(name, companion)) {
        return 0;
    }
    LastResults() = {companion, ""};
    return 1;
}

// For a name longer than the library takes in UTF-8, which is how the page
// measures it: how a Windows host whose code page is 1252 would take it, where
// each of its characters is one byte. Empty when that changes nothing.
EMSCRIPTEN_KEEPALIVE const char *zem_page_name_note(const char *name)
{
    std::string note;
    std::size_t bytes = std::strlen(name);
    std::optional<std::string> narrow = zemtool::EncodeNarrow(name, zemtool::NarrowEncoding::Windows1252);
    constexpr std::size_t kLongest = zem::platform::kMaxPath - 1;
    if (bytes > kLongest && narrow && narrow->size() <= kLongest) {
        note = "A Windows host whose code page is 1252 would open it: there the name is " +
               std::to_string(narrow->size()) + " bytes (zemtool.exe's check measures it so), here " +
               std::to_string(bytes) + " bytes of UTF-8.";
    }
    LastResults() = {note, ""};
    return LastResults().output.c_str();
}

// The entry levels the library offers, as a JSON array ("[1,2,3]").
EMSCRIPTEN_KEEPALIVE const char *zem_page_entry_levels()
{
    LastResults() = {zemtool::Json(zemtool::EntryLevels()).dump(), ""};
    return LastResults().output.c_str();
}

EMSCRIPTEN_KEEPALIVE const char *zem_page_output() { return LastResults().output.c_str(); }

EMSCRIPTEN_KEEPALIVE const char *zem_page_second() { return LastResults().second.c_str(); }

}  // extern "C"
