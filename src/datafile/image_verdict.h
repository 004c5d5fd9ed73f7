/* image_verdict.h -- every reason an image can be refused, in the order the
 * validator tests them. One list: the library uses the verdict, the tool prints
 * the text. */
#ifndef ZEM_IMAGE_VERDICT_H
#define ZEM_IMAGE_VERDICT_H

#define IMAGE_VERDICTS(X)                                                           \
    X(IMAGE_USABLE, "a usable data image")                                          \
    X(IMAGE_NOT_ACCESSIBLE, "the handle does not point at accessible memory")       \
    X(IMAGE_NOT_LIVE, "the handle is not an open image of this library")            \
    X(IMAGE_HEADER_TRUNCATED, "shorter than the 16 bytes of the fixed header")      \
    X(IMAGE_TOTAL_SIZE_OUTSIDE, "totalSize reaches past the bytes loaded")          \
    X(IMAGE_BAD_MAGIC, "the magic is not \"ZEMF\"")                                 \
    X(IMAGE_NO_ENTRIES, "the entry count is 0")                                     \
    X(IMAGE_TOO_MANY_ENTRIES, "the entry count is above 256")                       \
    X(IMAGE_BAD_VERSION, "the version is not 0x01000000 (bytes 00 00 00 01)")       \
    X(IMAGE_TOTAL_SIZE_MISMATCH, "totalSize is not 150 + 361 x the entry count")

typedef enum ImageVerdict {
#define ZEM_VERDICT_ENUM(name, text) name,
    IMAGE_VERDICTS(ZEM_VERDICT_ENUM)
#undef ZEM_VERDICT_ENUM
} ImageVerdict;

#endif
