/* zem.h declares GetLastError itself, for ZEM_LastError(): that declaration must
 * agree with the one in <windows.h>, whichever of the two headers comes first,
 * in C and in C++. ZEM_WINDOWS_H_FIRST picks the order. Compiling is the test. */
#ifdef ZEM_WINDOWS_H_FIRST
#include <windows.h>
#include "zem.h"
#else
#include "zem.h"
#include <windows.h>
#endif

/* clang-format would take the function for the extern's continuation. */
/* clang-format off */
#ifdef __cplusplus
extern "C"
#endif
int ZEM_CHECK_NAME(void)
/* clang-format on */
{
    SetLastError(ZEM_ERROR_INVALID_LEVEL);
    return ZEM_LastError() == GetLastError();
}
