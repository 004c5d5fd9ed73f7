// windows_api.h -- <windows.h> as zemtool's Windows code includes it: with
// NOMINMAX, so that std::min and std::max stay functions rather than macros.
#ifndef ZEMTOOL_WINDOWS_API_H
#define ZEMTOOL_WINDOWS_API_H

#ifndef NOMINMAX  // libstdc++'s mingw headers define it already
#define NOMINMAX
#endif
#include <windows.h>

#endif
