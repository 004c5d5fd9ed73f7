// force_inline.h -- ZEM_FORCE_INLINE: a function the compiler must inline, for
// the steps of a hot path that an optimiser would otherwise leave as calls, in
// each compiler's own words (Visual Studio's cl knows no gnu:: attribute).
#ifndef ZEM_FORCE_INLINE_H
#define ZEM_FORCE_INLINE_H

#if defined(__GNUC__) || defined(__clang__)
#define ZEM_FORCE_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define ZEM_FORCE_INLINE __forceinline
#else
#define ZEM_FORCE_INLINE inline
#endif

#endif
