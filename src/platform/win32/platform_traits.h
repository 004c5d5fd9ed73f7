// platform_traits.h -- what the Windows platform layer offers, for the shared
// definitions in platform.h to build on.
#ifndef ZEM_PLATFORM_TRAITS_H
#define ZEM_PLATFORM_TRAITS_H

namespace zem::platform {

// The system can say which memory is writable (VirtualQuery).
inline constexpr bool kSystemDescribesMemory = true;

}  // namespace zem::platform

#endif
