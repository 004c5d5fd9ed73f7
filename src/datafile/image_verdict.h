// image_verdict.h -- every reason an image can be refused, in the order the
// validator tests them. One list: the library uses the verdict, the tool
// prints the text.
#ifndef ZEM_IMAGE_VERDICT_H
#define ZEM_IMAGE_VERDICT_H

#define ZEM_IMAGE_VERDICTS(X)                                                       \
    X(Usable, "a usable data image")                                                \
    X(NotAccessible, "the handle does not point at accessible memory")              \
    X(NotLive, "the handle is not an open image of this library")                   \
    X(HeaderTruncated, "shorter than the 16 bytes of the fixed header")             \
    X(TotalSizeOutside, "totalSize reaches past the bytes loaded")                  \
    X(BadMagic, "the magic is not \"ZEMF\"")                                        \
    X(NoEntries, "the entry count is 0")                                            \
    X(TooManyEntries, "the entry count is above 256")                               \
    X(BadVersion, "the version is not 0x01000000 (bytes 00 00 00 01)")              \
    X(TotalSizeMismatch, "totalSize is not 150 + 361 x the entry count")

namespace zem {

enum class ImageVerdict {
#define ZEM_VERDICT_ENUM(name, text) name,
    ZEM_IMAGE_VERDICTS(ZEM_VERDICT_ENUM)
#undef ZEM_VERDICT_ENUM
};

// The text of a verdict, for people.
constexpr const char *DescribeImageVerdict(ImageVerdict verdict)
{
    switch (verdict) {
#define ZEM_VERDICT_TEXT(name, text) \
    case ImageVerdict::name: return text;
        ZEM_IMAGE_VERDICTS(ZEM_VERDICT_TEXT)
#undef ZEM_VERDICT_TEXT
    }
    return "unknown verdict";
}

}  // namespace zem

#endif
