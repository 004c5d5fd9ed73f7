// library_host_web.cpp -- the library as the page holds it: linked into the same
// module, so "loading" it hands out its own two exports and last-error pair,
// and zemtool's parts that open names as a host does (show, diff --merged) go
// through the table exactly as they do natively.
#include "library_host.h"

#include "platform/platform.h"

namespace library_host {
namespace {

uint32_t LastError() { return zem::platform::GetLastError(); }
void SetLastError(uint32_t code) { zem::platform::SetLastError(code); }

}  // namespace

std::optional<LoadedLibrary> LoadLibraryForHost(const char *, std::string &)
{
    return LoadedLibrary{ZEM_InitializeA, ZEM_InitializeW, LastError, SetLastError};
}

}  // namespace library_host
