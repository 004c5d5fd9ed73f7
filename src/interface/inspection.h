// inspection.h -- what the library decides about a name and a file, for tools
// that show it: where a name leads, whether the bytes are a usable image and
// why not, the companion's path and what becomes of it, the merge plan and the
// merged image. Each answer comes from the very step the open runs, so a tool
// shows the library's decisions and never works them out a second time.
//
// C++ inside the core (namespace zem), not exported from the library.
#ifndef ZEM_INSPECTION_H
#define ZEM_INSPECTION_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/status.h"  // the codes an OpenFailure carries
#include "datafile/companion_merge.h"
#include "datafile/data_image.h"
#include "datafile/image_fields.h"
#include "datafile/image_verdict.h"
#include "zem.h"

namespace zem {

// Bytes of every path buffer, its terminator included (259 characters at most).
inline constexpr std::size_t kInspectedPathSize = 260;

// A failure as the open reports it: the last-error code, or none where the
// contract gives none (a path that does not fit, an empty file, no memory).
struct OpenFailure {
    bool failed = false;
    bool coded = false;
    uint32_t code = 0;
};

// The narrow name the wide open makes of a UTF-16 name, by the very conversion
// it runs before it opens anything; false with `failure` holding the
// conversion's code when it refuses the name (1113 for a character the system
// code page cannot hold exactly, so that no host can open the file by it).
bool NarrowNameOf(const ZEM_WCHAR *wide, char (&narrow)[kInspectedPathSize], OpenFailure &failure);

// Where the open finds a name.
struct NameResolution {
    // The full path the open reads, or the last one it tried; empty when the
    // name went to the driver folder and there was none.
    char path[kInspectedPathSize];
    bool dataFolder;  // the name was taken as a file of the driver directory's "3" folder
    bool doesNotFit;  // the full path would be 260 characters or more
    // With dataFolder: that folder, its separator included ("" when there is
    // no driver directory or it does not fit either).
    char folder[kInspectedPathSize];
    OpenFailure failure;  // why no file could be opened there
};
NameResolution ResolveName(const char *name);

// The verdict on a file's bytes, judged as the open judges a file it read:
// only the first 92,566 bytes count. A usable image is kept in `image`.
struct BytesInspection {
    ImageVerdict verdict = ImageVerdict::Usable;
    bool empty = false;        // no bytes at all: the open fails before validating
    bool outOfMemory = false;  // no image could be made
    OwnedImage image;
};
BytesInspection InspectBytes(std::span<const uint8_t> bytes);

// The bytes an image holds (the file's, or the merged image's).
std::span<const uint8_t> ImageBytes(const uint8_t *image);

// What the open does with the companion of a base file read from basePath.
enum class CompanionOutcome : uint8_t {
    NotABaseFile,   // the path holds no "ad.zem": nothing is looked for
    CannotBeNamed,  // the companion's path would not fit
    NotFound,       // no file at the companion's path
    Unreadable,     // the file there cannot be opened or read (or is empty): `failure` says why
    Refused,        // the file there is no usable data file: `verdict` says why, `refused` holds its bytes
    NotMerged,      // both load, and `plan` says why they do not merge
    Merges,         // `plan` says how
};

struct CompanionInspection {
    CompanionOutcome outcome = CompanionOutcome::NotABaseFile;
    // The path the chain's loader named it by.
    char path[kInspectedPathSize] = {};
    OpenFailure failure;
    bool empty = false;  // the file there holds no byte
    ImageVerdict verdict = ImageVerdict::Usable;
    OwnedImage refused;  // the bytes the loader read and the validator refused
    // The companion as the merge takes it, its own companions already merged
    // in, and the plan of laying it over the base (counted in full, and for
    // each replaced base entry the first companion entry that overrides it).
    OwnedImage companion;
    MergePlan plan{};
};
CompanionInspection InspectCompanion(const char *basePath, const uint8_t *base);

// The image the open hands out for `name`, merged where it merges, or an empty
// one with `failure` set; `resolution` says where the name led.
OwnedImage OpenInspectedImage(const char *name, NameResolution &resolution);

}  // namespace zem

#endif
