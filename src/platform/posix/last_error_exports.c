/* last_error_exports.c -- the calling thread's last error for POSIX hosts, which
 * have no GetLastError of their own. */
#include "platform.h"

ZEM_API ZEM_DWORD ZEM_GetLastError(void)
{
    return PlatformGetLastError();
}

ZEM_API void ZEM_SetLastError(ZEM_DWORD code)
{
    PlatformSetLastError(code);
}
