// file_verdict.h -- what the library makes of a file, in words: whether its
// validator accepts the bytes, why not with the values involved, and what
// becomes of a base file's companion. check, show and dump --hex all use it;
// every decision comes from the library's inspection interface, and this file
// only puts it into words.
#ifndef ZEMTOOL_FILE_VERDICT_H
#define ZEMTOOL_FILE_VERDICT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interface/inspection.h"

namespace zemtool {

// A place in the file where a test fails, and the failure in words.
struct FailedTest {
    // The test's stable name: the library's verdict ("BadMagic"), or "Empty"
    // and "OutOfMemory" for a file the library never validates.
    std::string code;
    uint32_t offset;  // the first byte the test finds wrong (the file's size when it ends too soon)
    std::string reason;
};

struct FileVerdict {
    zem::ImageVerdict verdict = zem::ImageVerdict::Usable;
    // Refused: the reasons, the first one first. A file without the magic is
    // named "not a data file" before whatever test the validator failed first.
    std::vector<FailedTest> failures;
    // The first reason is that note: the magic is missing, and the validator
    // failed another test first.
    bool magicNoted = false;
    zem::OwnedImage image;  // accepted: the image the open would hold

    bool accepted() const { return failures.empty(); }
    // Whether the bytes lack the magic: no data file at all.
    bool magicMissing() const { return magicNoted || verdict == zem::ImageVerdict::BadMagic; }
};

// The bytes judged as the open judges them.
FileVerdict JudgeBytes(const std::vector<uint8_t> &bytes);

// A base entry that a companion entry overrides, and the key that matched.
struct Replacement {
    uint32_t companionEntry;
    uint32_t baseEntry;
    std::string key;      // "keyName1" or "keyName2"
    std::string keyText;  // the matching key's text, for display
};

struct CompanionReport {
    std::string path;  // the companion's path, empty when none can be named
    zem::CompanionOutcome outcome = zem::CompanionOutcome::NotABaseFile;
    std::string words;    // the outcome in words, with counts or the reason
    uint32_t merged = 0;  // entries of the merged image, when it merges
    std::vector<Replacement> replacements;

    // Whether the open lays it over the base file.
    bool merges() const { return outcome == zem::CompanionOutcome::Merges; }

    // A companion that exists but will never merge: a fault its producer has
    // to hear of (a missing one is the usual case, and one that cannot be
    // named is no file at all).
    bool neverMerges() const
    {
        return outcome == zem::CompanionOutcome::Unreadable || outcome == zem::CompanionOutcome::Refused ||
               outcome == zem::CompanionOutcome::NotMerged;
    }
};

// For a base file's path (one holding "ad.zem") and its accepted image, what the
// open does with the companion; nullopt for any other path.
std::optional<CompanionReport> ReportCompanion(const std::string &path, const uint8_t *base);

}  // namespace zemtool

#endif
