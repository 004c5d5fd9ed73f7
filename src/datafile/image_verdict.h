// image_verdict.h -- every reason an image can be refused, in the order the
// validator tests them. One list: the library uses the verdict, the tool
// prints the text.
#ifndef ZEM_IMAGE_VERDICT_H
#define ZEM_IMAGE_VERDICT_H

#include "common/constant_text.h"
#include "datafile/format.h"

namespace zem::verdict_text {

// The texts that name a number of the format, made from its constants.
inline constexpr auto kFixedHeaderSize = DecimalText<format::kFixedHeaderSize>();
inline constexpr auto kMaxEntryCount = DecimalText<format::kMaxEntryCount>();
inline constexpr auto kHeaderSize = DecimalText<format::kHeaderSize>();
inline constexpr auto kEntrySize = DecimalText<format::kEntrySize>();
inline constexpr auto kVersion = HexText<format::kVersion>();
inline constexpr auto kVersionBytes = LittleEndianBytesText<format::kVersion>();
inline constexpr auto kMagic = TerminatedText(format::kMagic);

inline constexpr auto kHeaderTruncated =
    JoinText("shorter than the ", kFixedHeaderSize.chars, " bytes of the fixed header");
inline constexpr auto kBadMagic = JoinText("the magic is not \"", kMagic.chars, "\"");
inline constexpr auto kTooManyEntries = JoinText("the entry count is above ", kMaxEntryCount.chars);
inline constexpr auto kBadVersion =
    JoinText("the version is not ", kVersion.chars, " (bytes ", kVersionBytes.chars, ")");
inline constexpr auto kTotalSizeMismatch =
    JoinText("totalSize is not ", kHeaderSize.chars, " + ", kEntrySize.chars, " x the entry count");

}  // namespace zem::verdict_text

#define ZEM_IMAGE_VERDICTS(X)                                          \
    X(Usable, "a usable data image")                                   \
    X(NotAccessible, "the handle does not point at accessible memory") \
    X(NotLive, "the handle is not an open image of this library")      \
    X(HeaderTruncated, verdict_text::kHeaderTruncated.chars)           \
    X(TotalSizeOutside, "totalSize reaches past the bytes loaded")     \
    X(BadMagic, verdict_text::kBadMagic.chars)                         \
    X(NoEntries, "the entry count is 0")                               \
    X(TooManyEntries, verdict_text::kTooManyEntries.chars)             \
    X(BadVersion, verdict_text::kBadVersion.chars)                     \
    X(TotalSizeMismatch, verdict_text::kTotalSizeMismatch.chars)

namespace zem {

enum class ImageVerdict {
#define ZEM_VERDICT_ENUM(name, text) name,
    ZEM_IMAGE_VERDICTS(ZEM_VERDICT_ENUM)
#undef ZEM_VERDICT_ENUM
};

// A verdict's stable name, its identifier here ("BadMagic"), for scripts.
constexpr const char *ImageVerdictName(ImageVerdict verdict)
{
    switch (verdict) {
#define ZEM_VERDICT_NAME(name, text) \
    case ImageVerdict::name: return #name;
        ZEM_IMAGE_VERDICTS(ZEM_VERDICT_NAME)
#undef ZEM_VERDICT_NAME
    }
    return "Unknown";
}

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
