// scan_path.h -- which path the word-at-a-time scans of strings take: sixteen
// bytes at a time with SSE2, eight-byte words, or unit by unit.
//
// The field copies (bounded_copy.h) and the merge's key hashing and
// comparison (datafile/key_digest.h) follow it: SSE2 where the compiler has
// it, else eight-byte words; the keys, which have no unit path, take words
// there too. A build may force one path with ZEM_FIELD_COPY_PATH set to one
// of these, so that each path every shipped target compiles can be fuzzed on
// any machine; shipped builds leave it unset.
#ifndef ZEM_SCAN_PATH_H
#define ZEM_SCAN_PATH_H

#define ZEM_FIELD_COPY_SSE2 1
#define ZEM_FIELD_COPY_WORDS 2
#define ZEM_FIELD_COPY_UNITS 3
#if !defined(ZEM_FIELD_COPY_PATH)
#if defined(__SSE2__)
#define ZEM_FIELD_COPY_PATH ZEM_FIELD_COPY_SSE2
#else
#define ZEM_FIELD_COPY_PATH ZEM_FIELD_COPY_WORDS
#endif
#endif
#if ZEM_FIELD_COPY_PATH == ZEM_FIELD_COPY_SSE2 && !defined(__SSE2__)
#error "ZEM_FIELD_COPY_PATH selects SSE2, which this compiler does not target"
#endif
#if ZEM_FIELD_COPY_PATH < ZEM_FIELD_COPY_SSE2 || ZEM_FIELD_COPY_PATH > ZEM_FIELD_COPY_UNITS
#error "ZEM_FIELD_COPY_PATH must be ZEM_FIELD_COPY_SSE2, _WORDS or _UNITS"
#endif

#if ZEM_FIELD_COPY_PATH == ZEM_FIELD_COPY_SSE2
#include <emmintrin.h>
#endif

#endif
