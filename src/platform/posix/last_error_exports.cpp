// last_error_exports.cpp -- the calling thread's last error for POSIX hosts,
// which have no GetLastError of their own.
#include "platform/platform.h"

extern "C" ZEM_API ZEM_DWORD ZEM_GetLastError(void) { return zem::platform::GetLastError(); }

extern "C" ZEM_API void ZEM_SetLastError(ZEM_DWORD code) { zem::platform::SetLastError(code); }
