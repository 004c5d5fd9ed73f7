// platform_traits.h -- what the browser's platform offers, for the shared
// definitions in platform.h to build on.
#ifndef ZEM_PLATFORM_TRAITS_H
#define ZEM_PLATFORM_TRAITS_H

namespace zem::platform {

// WebAssembly has one linear memory and no protection: every address inside
// it can be written, so the write probe refuses only what it can tell alone.
inline constexpr bool kSystemDescribesMemory = false;

}  // namespace zem::platform

#endif
