// check_command.cpp -- zemtool check: whether the library accepts each file and,
// when not, exactly why; for a base file, what becomes of its companion, as
// text for people or one JSON object a line for scripts.
#include <sstream>

#include "commands.h"
#include "file_io.h"
#include "file_verdict.h"
#include "full_strings.h"
#include "json_format.h"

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
            io.out << record.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
        } else {
            io.out << text.str();
        }
    }
    if (anyUnreadable) return kUnreadable;
    return anyRefused ? kFailed : kSucceeded;
}

}  // namespace zemtool
