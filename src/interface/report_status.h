// report_status.h -- an operation's Status in the caller's convention: the
// BOOL it returns and, for a failure with a code, the thread's last error.
// Each operation does this once, on its way out.
#ifndef ZEM_REPORT_STATUS_H
#define ZEM_REPORT_STATUS_H

#include "common/status.h"
#include "platform/platform.h"
#include "zem.h"

namespace zem {

inline ZEM_BOOL Report(Status status)
{
    if (status.ok()) {
        return 1;
    }
    if (status.hasCode()) {
        platform::SetLastError(status.code());
    }
    return 0;
}

}  // namespace zem

#endif
