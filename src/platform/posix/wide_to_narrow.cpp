// wide_to_narrow.cpp -- the stand-in for the exact conversion of a wide name
// to the system code page, which here is UTF-8.
#include "common/status.h"
#include "platform/platform.h"

namespace zem::platform {
namespace {

// Writes one code point as 1 to 4 UTF-8 bytes and returns how many; WideToNarrow joins surrogate
// pairs first and appends the result. The lead byte marks the length and holds the top bits, each
// later byte six more: 0x20AC becomes E2 82 AC. Ranges are not checked here, so the caller must
// keep out lone surrogates and values above 0x10FFFF.
std::size_t EncodeUtf8(uint32_t codePoint, unsigned char out[4])
{
    if (codePoint < 0x80u) {
        out[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800u) {
        out[0] = static_cast<unsigned char>(0xC0u | (codePoint >> 6));
        out[1] = static_cast<unsigned char>(0x80u | (codePoint & 0x3Fu));
        return 2;
    }
    if (codePoint < 0x10000u) {
        out[0] = static_cast<unsigned char>(0xE0u | (codePoint >> 12));
        out[1] = static_cast<unsigned char>(0x80u | ((codePoint >> 6) & 0x3Fu));
        out[2] = static_cast<unsigned char>(0x80u | (codePoint & 0x3Fu));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0u | (codePoint >> 18));
    out[1] = static_cast<unsigned char>(0x80u | ((codePoint >> 12) & 0x3Fu));
    out[2] = static_cast<unsigned char>(0x80u | ((codePoint >> 6) & 0x3Fu));
    out[3] = static_cast<unsigned char>(0x80u | (codePoint & 0x3Fu));
    return 4;
}

}  // namespace

// Returns the bytes written with the terminating zero counted, so an empty name gives 1 and 0
// means failure. After a failure the buffer may hold an unterminated part.
int WideToNarrow(const ZEM_WCHAR *wide, PathBuffer &narrow)
{
    if (wide == nullptr) {
        SetLastError(static_cast<uint32_t>(ErrorCode::InvalidParameter));
        return 0;
    }
    std::size_t written = 0;
    for (std::size_t i = 0;; i++) {
        uint32_t codePoint = wide[i];
        // Looking one unit ahead stays inside a terminated name, since a high surrogate is not the
        // terminator. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (codePoint >= 0xD800u && codePoint <= 0xDBFFu && wide[i + 1] >= 0xDC00u && wide[i + 1] <= 0xDFFFu) {
            codePoint = 0x10000u + ((codePoint - 0xD800u) << 10) + (wide[i + 1] - 0xDC00u);
            i++;
        } else if (codePoint >= 0xD800u && codePoint <= 0xDFFFu) {
            // An unpaired surrogate has no UTF-8 form: refused, as
            // WC_ERR_INVALID_CHARS refuses it, rather than replaced.
            SetLastError(static_cast<uint32_t>(ErrorCode::NoUnicodeTranslation));
            return 0;
        }
        unsigned char bytes[4];
        std::size_t length = EncodeUtf8(codePoint, bytes);
        // Tested for the whole sequence, terminator included, so no character is cut in half.
        if (written + length > sizeof narrow) {
            SetLastError(static_cast<uint32_t>(ErrorCode::InsufficientBuffer));
            return 0;
        }
        for (std::size_t k = 0; k < length; k++) {
            narrow[written++] = static_cast<char>(bytes[k]);
        }
        if (codePoint == 0) {
            return static_cast<int>(written);
        }
    }
}

}  // namespace zem::platform
