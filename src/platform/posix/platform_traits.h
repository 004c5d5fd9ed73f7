// platform_traits.h -- what the POSIX stand-ins offer, for the shared
// definitions in platform.h to build on.
#ifndef ZEM_PLATFORM_TRAITS_H
#define ZEM_PLATFORM_TRAITS_H

namespace zem::platform {

// No call says which memory is writable: the write probe refuses only what it
// can tell without touching memory.
inline constexpr bool kSystemDescribesMemory = false;

}  // namespace zem::platform

#endif
