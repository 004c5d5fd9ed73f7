// inspection.cpp -- the open's own steps, run one at a time so that their
// decisions can be shown.
#include "interface/inspection.h"

#include <cstring>
#include <utility>

#include "common/status.h"
#include "datafile/companion_name.h"
#include "datafile/load_data_file.h"
#include "datafile/validate_image.h"
#include "interface/open_steps.h"
#include "interface/report_status.h"

namespace zem {
namespace {

// Runs the open's steps singly and turns the Status, trace and last-error code of each into result
// structs that a tool can show. Names go through NarrowNameOf and ResolveName, raw bytes through
// InspectBytes, and a base file's companion through InspectCompanion. The steps that report a code
// share the thread's last error: it is set to 0, the step runs, and FailureOf reads it back before
// other calls can change it.
static_assert(kInspectedPathSize == platform::kMaxPath);

// A failed step as the open would report it. The last error is cleared before
// the step, so that a failure the contract gives no code (which leaves the
// last error alone) reads back as uncoded: no error code is 0.
OpenFailure FailureOf(Status status)
{
    OpenFailure failure;
    if (!status.ok()) {
        // Report is called for what it does to the last error; its return value is not needed. A
        // success skips this and keeps the defaults: not failed, not coded, code 0.
        Report(status);
        failure.failed = true;
        failure.code = platform::GetLastError();
        failure.coded = failure.code != 0;
    }
    return failure;
}

}  // namespace

bool NarrowNameOf(const ZEM_WCHAR *wide, char (&narrow)[kInspectedPathSize], OpenFailure &failure)
{
    platform::SetLastError(0);
    if (platform::WideToNarrow(wide, narrow) != 0) {
        failure = OpenFailure{};
        return true;
    }
    // A refused name leaves an empty string, not a partly converted one.
    narrow[0] = '\0';
    failure = FailureOf(Status::PlatformFailed());
    return false;
}

NameResolution ResolveName(const char *name)
{
    NameResolution resolution{};
    // Closes the file on return, so the caller gets the path and the facts of the attempt but no
    // open handle.
    platform::ScopedFile file;
    platform::FileFacts facts{};
    ResolutionTrace trace;
    platform::SetLastError(0);
    Status opened = OpenNamedFile(name, resolution.path, file, facts, &trace);
    resolution.dataFolder = trace.dataFolder;
    resolution.doesNotFit = trace.doesNotFit;
    // Must come before MakeDataFolderPath below, which could change the last error.
    resolution.failure = FailureOf(opened);
    if (trace.doesNotFit) {
        // The contract gives a path that does not fit no code, whatever the
        // existence test on the way left in the last error.
        resolution.failure.coded = false;
        resolution.failure.code = 0;
        resolution.path[0] = '\0';
    }
    if (trace.dataFolder && MakeDataFolderPath("", resolution.folder) != DataFolderPath::Made) {
        resolution.folder[0] = '\0';
    }
    return resolution;
}

BytesInspection InspectBytes(std::span<const uint8_t> bytes)
{
    BytesInspection inspection;
    if (bytes.empty()) {
        inspection.empty = true;
        inspection.verdict = ImageVerdict::HeaderTruncated;
        return inspection;
    }
    // A span of 100,000 bytes is cut to 92,566, that is 150 + 361 * 256, so the copy below never
    // reads past the span or the limit.
    uint32_t size = LoadedSizeFor(bytes.size());
    OwnedImage image = OwnedImage::Allocate(size);
    if (!image) {
        inspection.outOfMemory = true;
        inspection.verdict = ImageVerdict::NotAccessible;
        return inspection;
    }
    std::memcpy(image.get(), bytes.data(), size);
    inspection.verdict = ExamineImage(image.get());
    if (inspection.verdict == ImageVerdict::Usable) {
        inspection.image = std::move(image);
    }
    return inspection;
}

// The span is a view that owns nothing: it is valid only while the image lives. The image is not
// validated here.
std::span<const uint8_t> ImageBytes(const uint8_t *image) { return {image, ImageLoadedLength(image)}; }

CompanionInspection InspectCompanion(const char *basePath, const uint8_t *base)
{
    CompanionInspection inspection;
    if (!IsBaseFilePath(basePath)) {
        return inspection;
    }
    CompanionTrace first;
    platform::SetLastError(0);
    OpenFailure failure = FailureOf(LoadCompanionChain(basePath, inspection.companion, &first));
    std::memcpy(inspection.path, first.path, sizeof inspection.path);
    // The failure stays in a local until here, so CannotBeNamed goes out with `failure` unset.
    if (inspection.path[0] == '\0') {
        inspection.outcome = CompanionOutcome::CannotBeNamed;
        return inspection;
    }
    inspection.failure = failure;
    inspection.empty = first.load.empty;
    inspection.verdict = first.load.verdict;
    // Moved before the outcome is chosen, because that choice tests whether `refused` holds an
    // image.
    inspection.refused = std::move(first.load.refused);
    if (inspection.failure.failed) {
        // An empty file, for example, fails uncoded and leaves no refused bytes, so it ends as
        // Unreadable.
        inspection.outcome = inspection.failure.coded && NamesNothing(inspection.failure.code)
                                 ? CompanionOutcome::NotFound
                             : inspection.refused ? CompanionOutcome::Refused
                                                  : CompanionOutcome::Unreadable;
        return inspection;
    }
    PlanMerge(inspection.companion.get(), base, inspection.plan, OverrideDetail::FirstMatch);
    inspection.outcome =
        inspection.plan.outcome == MergeOutcome::Merges ? CompanionOutcome::Merges : CompanionOutcome::NotMerged;
    return inspection;
}

OwnedImage OpenInspectedImage(const char *name, NameResolution &resolution)
{
    resolution = ResolveName(name);
    OwnedImage image;
    if (resolution.failure.failed) {
        return image;
    }
    platform::SetLastError(0);
    // Replaces the result of the first step, so a file that could be opened but not loaded still
    // shows its failure.
    resolution.failure = FailureOf(OpenImage(name, resolution.path, image));
    return image;
}

}  // namespace zem
