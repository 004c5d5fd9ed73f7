// check_command.cpp -- zemtool check: whether the library accepts each file and,
// when not, exactly why; for a base file, what becomes of its companion, as
// text for people or one JSON object a line for scripts.
#include <cctype>
#include <sstream>

#include "commands.h"
#include "file_io.h"
#include "file_verdict.h"
#include "full_strings.h"
#include "host_table.h"
#include "json_format.h"
#include "standard_output.h"
#include "system_names.h"

namespace zemtool {
namespace {

Json ReplacementsJson(const std::vector<Replacement> &replacements)
{
    Json list = Json::array();
    for (const Replacement &r : replacements) {
        list.push_back(
            {{"companionEntry", r.companionEntry}, {"baseEntry", r.baseEntry}, {"key", r.key}, {"keyText", r.keyText}});
    }
    return list;
}

// The companion's outcome as the JSON names it.
const char *OutcomeName(zem::CompanionOutcome outcome)
{
    switch (outcome) {
    case zem::CompanionOutcome::CannotBeNamed: return "none";
    case zem::CompanionOutcome::NotFound: return "not found";
    case zem::CompanionOutcome::Merges: return "merges";
    default: return "refused";
    }
}

Json CompanionJson(const std::optional<CompanionReport> &report)
{
    if (!report) return nullptr;
    Json j = {{"path", NameForDisplay(report->path)},
              {"outcome", OutcomeName(report->outcome)},
              {"words", report->words}};
    j["merged"] = report->merges ? Json(report->merged) : Json(nullptr);
    j["replacements"] = ReplacementsJson(report->replacements);
    return j;
}

// The "ad.zem" of a path that holds it only in another case ("AD.ZEM",
// "Ad.Zem"), which makes no base file; "" otherwise.
std::string BaseMarkInAnotherCase(const std::string &path)
{
    const std::string mark = "ad.zem";
    if (path.find(mark) != std::string::npos) return "";
    for (std::size_t at = 0; at + mark.size() <= path.size(); at++) {
        bool same = true;
        for (std::size_t k = 0; k < mark.size() && same; k++) {
            same = std::tolower(static_cast<unsigned char>(path[at + k])) == mark[k];
        }
        if (same) return path.substr(at, mark.size());
    }
    return "";
}

// One line per overridden base entry, saying which key matched; equal empty
// keys are called out, since they surprise.
void PrintReplacements(const std::vector<Replacement> &replacements, std::ostream &out)
{
    for (const Replacement &r : replacements) {
        out << "    companion entry " << r.companionEntry << " replaces base entry " << r.baseEntry << ": equal "
            << r.key << " " << QuotedForTerminal(r.keyText);
        if (r.keyText.empty()) out << " (two empty keys are equal)";
        out << "\n";
    }
}

// Why the library cannot open a file by this path (the whole of it would not
// fit its path buffer, which it never cuts), or empty when it can.
std::string PathTooLongForTheLibrary(const std::string &path)
{
    if (path == kStandardStream || !zem::ResolveName(path.c_str()).doesNotFit) return "";
    return "the library cannot open this path: it is " + std::to_string(path.size()) +
           " characters, longer than the library takes (" + std::to_string(zem::kInspectedPathSize - 1) + ")";
}

}  // namespace

int CheckCommand(const std::vector<std::string> &paths, const CheckOptions &options, Streams io)
{
    bool anyRefused = false, anyUnreadable = false;
    for (const std::string &path : paths) {
        std::ostringstream text;
        std::string shown = NameForDisplay(path);
        Json record = {{"file", shown}};
        std::string why;
        std::optional<DataFileBytes> read = ReadDataFileInput(path, io.in, why);
        const std::vector<uint8_t> *bytes = read ? &read->bytes : nullptr;
        if (!read) {
            anyUnreadable = true;
            if (!options.quiet) AboutFile(io.err, path) << "cannot be read: " << why << "\n";
            record["verdict"] = "unreadable";
            record["reasons"] = {"cannot be read: " + why};
            record["companion"] = nullptr;
        } else if (std::string tooLong = PathTooLongForTheLibrary(path); !tooLong.empty()) {
            // The bytes may be fine, but no host can open them by this path;
            // nor is there a companion path to name.
            anyRefused = true;
            text << shown << ": refused: " << tooLong << "\n";
            record["verdict"] = "refused";
            record["reasons"] = {tooLong};
            record["companion"] = nullptr;
        } else if (LibraryName libraryName = path == kStandardStream ? LibraryName{path, 0} : NameForLibrary(path);
                   !libraryName.narrow) {
            // Whatever its bytes, no host opens the file by this name.
            anyRefused = true;
            FileVerdict verdict = JudgeBytes(*bytes);
            std::string reason = "no host can open it by this name: " + NameTheLibraryRefuses(libraryName.refusal);
            text << shown << ": refused: " << reason << "\n"
                 << "  its bytes: " << (verdict.accepted() ? "accepted" : "refused: " + verdict.failures[0].reason)
                 << "\n";
            record["verdict"] = "refused";
            record["reasons"] = {reason};
            for (const FailedTest &failure : verdict.failures) record["reasons"].push_back(failure.reason);
            record["companion"] = nullptr;
        } else {
            FileVerdict verdict = JudgeBytes(*bytes);
            if (!verdict.accepted()) {
                anyRefused = true;
                text << shown << ": refused: " << verdict.failures[0].reason << "\n";
                for (std::size_t i = 1; i < verdict.failures.size(); i++) {
                    text << "  the library's first failed test: " << verdict.failures[i].reason << "\n";
                }
                record["verdict"] = "refused";
                record["reasons"] = Json::array();
                for (const FailedTest &failure : verdict.failures) record["reasons"].push_back(failure.reason);
                record["companion"] = nullptr;
            } else {
                uint32_t entries = zem::EntryCountOf(verdict.image.get());
                text << shown << ": accepted, " << Counted(entries, "entry", "entries") << "\n";
                std::optional<CompanionReport> companion =
                    path == kStandardStream ? std::nullopt : ReportCompanion(path, verdict.image.get());
                if (companion && companion->neverMerges()) anyRefused = true;
                if (std::string mark = BaseMarkInAnotherCase(path); !companion && options.verbose && !mark.empty()) {
                    text << "  no companion is looked for: the path holds \"" << mark
                         << "\", not the lower-case \"ad.zem\" the library looks for (case counts there, though "
                            "not in Windows file names)\n";
                }
                if (companion && (companion->outcome != zem::CompanionOutcome::NotFound || options.verbose)) {
                    text << "  companion " << NameForDisplay(companion->path) << (companion->path.empty() ? "" : ": ")
                         << companion->words << "\n";
                    if (options.verbose) PrintReplacements(companion->replacements, text);
                }
                record["verdict"] = "accepted";
                record["reasons"] = Json::array();
                record["entries"] = entries;
                record["companion"] = CompanionJson(companion);
                // Accepted, yet a host sees one unit fewer of these.
                std::optional<zem::DataFileSpec> spec = zem::ParseDataFile(*bytes);
                std::vector<std::string> full = spec ? FullStrings(*spec) : std::vector<std::string>{};
                for (const std::string &note : full) text << "  note: " << note << "\n";
                record["fullStrings"] = full;
            }
            if (read->longer) {
                text << "  " << LongerNote() << "\n";
                record["longerThanAnyDataFile"] = true;
            }
        }
        if (options.quiet) continue;
        if (options.json) {
            Deliver(io.out, record.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
        } else {
            Deliver(io.out, text.str());
        }
    }
    if (anyUnreadable) return kUnreadable;
    return anyRefused ? kFailed : kSucceeded;
}

}  // namespace zemtool
