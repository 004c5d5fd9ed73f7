// open_steps.h -- the steps of an open, each deciding one thing: where a name
// leads, the image a file gives, the companion chain laid over it. The open
// runs them in order; the inspection interface runs the same steps to show
// what each decided.
#ifndef ZEM_OPEN_STEPS_H
#define ZEM_OPEN_STEPS_H

#include "common/status.h"
#include "datafile/data_image.h"
#include "datafile/image_verdict.h"
#include "datafile/load_data_file.h"
#include "platform/platform.h"

namespace zem {

// Which way a name was resolved, for whoever shows the decision.
struct ResolutionTrace {
    bool dataFolder = false;  // the name was taken as a file of the driver directory's "3" folder
    bool doesNotFit = false;  // the full path would not fit its buffer
};

// How the path of a file in the driver directory's "3" folder came out.
enum class DataFolderPath : uint8_t {
    Made,
    NoDriverDirectory,  // the platform failed and left its code in the last error
    DoesNotFit,         // the path would not fit its buffer
};

// The "3" folder of the printer-driver directory, its separator included,
// followed by `name` ("" for the folder itself). Anything but Made leaves
// `path` holding no path the caller may use.
DataFolderPath MakeDataFolderPath(const char *name, platform::PathBuffer &path);

// The file that a name designates, opened, and its full path. A name that
// exists as a path is used unchanged; any other is a file installed in the
// "3" folder of the printer-driver directory. A path that does not fit the
// buffer is never cut: the open fails.
Status OpenNamedFile(const char *name, platform::PathBuffer &fullPath, platform::ScopedFile &file,
                     platform::FileFacts &facts, ResolutionTrace *trace = nullptr);

// What the chain's loader decided of the first companion, for whoever shows it.
struct CompanionTrace {
    platform::PathBuffer path = {};  // its path; empty when it cannot be named
    LoadTrace load;                  // what its load decided
};

// The companion a base file at basePath receives: the first file down its
// chain, loaded and validated, with the rest of the chain merged into it as
// far as each step merges. The status is that of loading the first companion;
// `first` (when given) receives its path and what its load decided.
Status LoadCompanionChain(const char *basePath, OwnedImage &companion, CompanionTrace *first = nullptr);

// Lays the companion chain of basePath over `image` when it merges; otherwise
// `image` stays as it was.
void MergeCompanionChain(const char *basePath, OwnedImage &image);

// The image the open hands out for a name: resolved, loaded, validated and,
// for a base file, merged with its companions.
Status OpenImage(const char *name, platform::PathBuffer &fullPath, OwnedImage &image);

}  // namespace zem

#endif
