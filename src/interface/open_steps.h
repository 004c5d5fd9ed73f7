// open_steps.h -- the steps of an open, each deciding one thing: where a name
// leads, the image a file gives, the companion chain laid over it. The open
// runs them in order; the inspection interface runs the same steps to show
// what each decided.
#ifndef ZEM_OPEN_STEPS_H
#define ZEM_OPEN_STEPS_H

#include "common/status.h"
#include "datafile/data_image.h"
#include "datafile/image_verdict.h"
#include "platform/platform.h"

namespace zem {

// Which way a name was resolved, for whoever shows the decision.
struct ResolutionTrace {
    bool dataFolder = false;   // the name was taken as a file of the driver directory's "3" folder
    bool doesNotFit = false;   // the full path would not fit its buffer
};

// Whether a failed open's or existence test's code says that nothing of the
// name exists ("no such file", "no such folder"): only then may a name be
// looked for elsewhere.
inline bool NamesNothing(uint32_t code)
{
    return code == static_cast<uint32_t>(ErrorCode::FileNotFound) ||
           code == static_cast<uint32_t>(ErrorCode::PathNotFound);
}

// The file that a name designates, opened, and its full path. A name that
// exists as a path is used unchanged; any other is a file installed in the
// "3" folder of the printer-driver directory. A path that does not fit the
// buffer is never cut: the open fails.
Status OpenNamedFile(const char *name, platform::PathBuffer &fullPath, platform::ScopedFile &file,
                     platform::FileFacts &facts, ResolutionTrace *trace = nullptr);

// The companion a base file at basePath receives: the first file down its
// chain, loaded and validated, with the rest of the chain merged into it as
// far as each step merges. The status is that of loading the first companion;
// *verdict (when given) is the validator's verdict on it.
Status LoadCompanionChain(const char *basePath, OwnedImage &companion, ImageVerdict *verdict = nullptr);

// Lays the companion chain of basePath over `image` when it merges; otherwise
// `image` stays as it was.
void MergeCompanionChain(const char *basePath, OwnedImage &image);

// The image the open hands out for a name: resolved, loaded, validated and,
// for a base file, merged with its companions.
Status OpenImage(const char *name, platform::PathBuffer &fullPath, OwnedImage &image);

}  // namespace zem

#endif
