// checked_file.cpp -- a file's verdict and its companion's fate, as check words
// them for people and writes them for scripts.
#include "checked_file.h"

#include <cctype>
#include <optional>

#include "file_verdict.h"
#include "full_strings.h"
#include "host_table.h"
#include "system_names.h"
#include "wording.h"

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
    case zem::CompanionOutcome::NotABaseFile:  // never reported: such a file has no companion
    case zem::CompanionOutcome::Unreadable:
    case zem::CompanionOutcome::Refused:
    case zem::CompanionOutcome::NotMerged: return "refused";
    }
    return "refused";
}

Json CompanionJson(const std::optional<CompanionReport> &report)
{
    if (!report) {
        return nullptr;
    }
    Json j = {
        {"path", NameForDisplay(report->path)}, {"outcome", OutcomeName(report->outcome)}, {"words", report->words}};
    j["merged"] = report->merges() ? Json(report->merged) : Json(nullptr);
    j["replacements"] = ReplacementsJson(report->replacements);
    return j;
}

// A reason's test for scripts: its stable name and the byte it fails at
// (null where no byte of the file is at fault).
Json FailedTestJson(const std::string &code, std::optional<uint32_t> offset)
{
    return {{"code", code}, {"offset", offset ? Json(*offset) : Json(nullptr)}};
}

// One line per overridden base entry, saying which key matched; equal empty
// keys are called out, since they surprise.
std::string ReplacementLines(const std::vector<Replacement> &replacements)
{
    std::string lines;
    for (const Replacement &r : replacements) {
        lines += "    companion entry " + std::to_string(r.companionEntry) + " replaces base entry " +
                 std::to_string(r.baseEntry) + ": equal " + r.key + " " + QuotedForTerminal(r.keyText);
        if (r.keyText.empty()) {
            lines += " (two empty keys are equal)";
        }
        lines += "\n";
    }
    return lines;
}

// Why the library cannot open a file by this path, given as the library takes
// it (the whole of it would not fit its path buffer, which it never cuts), or
// empty when it can.
std::string PathTooLongForTheLibrary(const std::string &path)
{
    if (!zem::ResolveName(path.c_str()).doesNotFit) {
        return "";
    }
    return "the library cannot open this path: it is " + std::to_string(path.size()) +
           " characters, longer than the library takes (" + std::to_string(zem::kInspectedPathSize - 1) + ")";
}

// The "ad.zem" of a path that holds it only in another case ("AD.ZEM",
// "Ad.Zem"), which makes no base file; "" otherwise.
std::string BaseMarkInAnotherCase(const std::string &path)
{
    const std::string mark = "ad.zem";
    if (path.find(mark) != std::string::npos) {
        return "";
    }
    for (std::size_t at = 0; at + mark.size() <= path.size(); at++) {
        bool same = true;
        for (std::size_t k = 0; k < mark.size() && same; k++) {
            same = std::tolower(static_cast<unsigned char>(path[at + k])) == mark[k];
        }
        if (same) {
            return path.substr(at, mark.size());
        }
    }
    return "";
}

}  // namespace

CheckedFile CheckFileBytes(const std::string &path, const std::vector<uint8_t> &bytes, bool longer,
                           bool fromStandardInput, bool verbose)
{
    CheckedFile checked;
    std::string shown = NameForDisplay(path);
    Json &record = checked.record;
    record = {{"file", shown}};
    std::string &text = checked.text;
    FileVerdict verdict = JudgeBytes(bytes);
    LibraryName libraryName = fromStandardInput ? LibraryName{path, 0} : NameForLibrary(path);
    // Measured as the library takes it: in the system code page, where a
    // character may take fewer bytes than in UTF-8.
    std::string tooLong = fromStandardInput || !libraryName.narrow ? "" : PathTooLongForTheLibrary(*libraryName.narrow);
    if (!tooLong.empty()) {
        // The bytes may be fine, but no host can open them by this path; nor
        // is there a companion path to name.
        checked.refused = true;
        text += shown + ": refused: " + tooLong + "\n";
        record["verdict"] = "refused";
        record["reasons"] = {tooLong};
        record["failedTests"] = {FailedTestJson("PathTooLong", std::nullopt)};
        record["companion"] = nullptr;
    } else if (!libraryName.narrow) {
        // Whatever its bytes, no host opens the file by this name.
        checked.refused = true;
        std::string reason = "no host can open it by this name: " + NameTheLibraryRefuses(libraryName.refusal);
        text += shown + ": refused: " + reason + "\n" +
                "  its bytes: " + (verdict.accepted() ? "accepted" : "refused: " + verdict.failures[0].reason) + "\n";
        record["verdict"] = "refused";
        record["reasons"] = {reason};
        record["failedTests"] = {FailedTestJson("NameRefused", std::nullopt)};
        for (const FailedTest &failure : verdict.failures) {
            record["reasons"].push_back(failure.reason);
            record["failedTests"].push_back(FailedTestJson(failure.code, failure.offset));
        }
        record["companion"] = nullptr;
    } else if (!verdict.accepted()) {
        checked.refused = true;
        text += shown + ": refused: " + verdict.failures[0].reason + "\n";
        for (std::size_t i = 1; i < verdict.failures.size(); i++) {
            text += "  the library's first failed test: " + verdict.failures[i].reason + "\n";
        }
        record["verdict"] = "refused";
        record["reasons"] = Json::array();
        record["failedTests"] = Json::array();
        for (const FailedTest &failure : verdict.failures) {
            record["failedTests"].push_back(FailedTestJson(failure.code, failure.offset));
            record["reasons"].push_back(failure.reason);
        }
        record["companion"] = nullptr;
    } else {
        uint32_t entries = zem::EntryCountOf(verdict.image.get());
        text += shown + ": accepted, " + Counted(entries, "entry", "entries") + "\n";
        std::optional<CompanionReport> companion =
            fromStandardInput ? std::nullopt : ReportCompanion(path, verdict.image.get());
        if (companion && companion->neverMerges()) {
            checked.refused = true;
        }
        if (std::string mark = BaseMarkInAnotherCase(path); !companion && verbose && !mark.empty()) {
            text += "  no companion is looked for: the path holds \"" + mark +
                    "\", not the lower-case \"ad.zem\" the library looks for (case counts there, though not in "
                    "Windows file names)\n";
        }
        if (companion && (companion->outcome != zem::CompanionOutcome::NotFound || verbose)) {
            text += "  companion " + NameForDisplay(companion->path) + (companion->path.empty() ? "" : ": ") +
                    companion->words + "\n";
            if (verbose) {
                text += ReplacementLines(companion->replacements);
            }
        }
        record["verdict"] = "accepted";
        record["reasons"] = Json::array();
        record["failedTests"] = Json::array();
        record["entries"] = entries;
        record["companion"] = CompanionJson(companion);
        // Accepted, yet a host sees one unit fewer of these.
        std::optional<zem::DataFileSpec> spec = zem::ParseDataFile(bytes);
        std::vector<std::string> full = spec ? FullStrings(*spec) : std::vector<std::string>{};
        for (const std::string &note : full) {
            text += "  note: " + note + "\n";
        }
        record["fullStrings"] = full;
    }
    if (longer && tooLong.empty() && libraryName.narrow) {
        text += "  " + LongerNote() + "\n";
        record["longerThanAnyDataFile"] = true;
    }
    return checked;
}

Json UnreadableRecord(const std::string &path, const std::string &why)
{
    return {{"file", NameForDisplay(path)},
            {"verdict", "unreadable"},
            {"reasons", {"cannot be read: " + why}},
            {"failedTests", {FailedTestJson("Unreadable", std::nullopt)}},
            {"companion", nullptr}};
}

}  // namespace zemtool
