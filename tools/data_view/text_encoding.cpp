// text_encoding.cpp -- UTF-8, UTF-16 and byte-as-character conversions.
#include "text_encoding.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace zemtool {
namespace {

// Converts text between UTF-8, UTF-16 and single-byte encodings, mostly by way of code points:
// DecodeUtf8 and DecodeByte produce them, and AppendUtf8 writes them out as UTF-8. The strict
// conversions give nullopt for input they cannot represent, while the display ones substitute or
// escape it and so always give a string. JSON input stands between the two, returning the text
// before a fault along with an error. AppendUtf8 checks nothing itself, so its callers must keep
// surrogates and values above U+10FFFF away from it.
void AppendUtf8(std::string &out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Decodes UTF-16; an unpaired surrogate becomes `replacement`, or stops the
// conversion when there is none.
std::optional<std::string> DecodeUtf16(const std::u16string &text, std::optional<char32_t> replacement)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); i++) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half of the pair carries ten bits, offset by 0x10000: D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = U+1F600. The extra i++ keeps the low half from being read
            // again as unpaired.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            i++;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            if (!replacement) {
                return std::nullopt;
            }
            AppendUtf8(out, *replacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// Decodes UTF-8 into code points; nullopt for malformed, overlong or surrogate
// sequences.
std::optional<std::u32string> DecodeUtf8(const std::string &text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the sequence length: 0xE2 >> 4 is 14, so 3 bytes. A
        // continuation byte (0x80 to 0xBF) or 0xF8 and above matches none and gets 0, which is
        // refused below.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            return std::nullopt;
        }
        // The mask keeps the lead's payload bits, 0x0F for length 3. E2 82 AC starts as 0x2,
        // becomes 0x82 and ends as 0x20AC.
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; k++) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 2) {
                return std::nullopt;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0,
        // below the 0x80 that two bytes require, so it is refused; otherwise one character could
        // be spelt in several ways.
        static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return std::nullopt;
        }
        out.push_back(codePoint);
        i += length;
    }
    return out;
}

// Windows-1252 at 0x80 to 0x9F; 0 marks the five bytes it leaves undefined.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Outside the Windows-1252 range 0x80 to 0x9F a byte is its own code point. UTF-8 must not be
// decoded through here, and both callers deal with it first.
std::optional<char32_t> DecodeByte(unsigned char byte, NarrowEncoding encoding)
{
    if (encoding == NarrowEncoding::Windows1252 && byte >= 0x80 && byte <= 0x9F) {
        char16_t c = kWindows1252High[byte - 0x80];
        if (c == 0) {
            return std::nullopt;
        }
        return c;
    }
    return byte;
}

}  // namespace

const char *NarrowEncodingName(NarrowEncoding encoding)
{
    switch (encoding) {
    case NarrowEncoding::Utf8: return "utf-8";
    case NarrowEncoding::Windows1252: return "windows-1252";
    case NarrowEncoding::Latin1: return "latin-1";
    }
    return "utf-8";
}

// Searches by NarrowEncodingName, so each spelling is kept in one place and must match exactly,
// case included. A new encoding has to join this list too, or its name is not recognised.
std::optional<NarrowEncoding> NarrowEncodingNamed(const std::string &name)
{
    for (NarrowEncoding e : {NarrowEncoding::Utf8, NarrowEncoding::Windows1252, NarrowEncoding::Latin1}) {
        if (name == NarrowEncodingName(e)) {
            return e;
        }
    }
    return std::nullopt;
}

std::optional<std::string> DecodeNarrow(const std::string &bytes, NarrowEncoding encoding)
{
    // UTF-8 is only validated; the bytes go back unchanged.
    if (encoding == NarrowEncoding::Utf8) {
        if (!DecodeUtf8(bytes)) {
            return std::nullopt;
        }
        return bytes;
    }
    std::string out;
    for (char byte : bytes) {
        std::optional<char32_t> c = DecodeByte(static_cast<unsigned char>(byte), encoding);
        if (!c) {
            return std::nullopt;
        }
        AppendUtf8(out, *c);
    }
    return out;
}

std::optional<std::string> EncodeNarrow(const std::string &text, NarrowEncoding encoding)
{
    // Decoded before the UTF-8 shortcut, so that malformed text is refused whatever the target
    // encoding.
    std::optional<std::u32string> codePoints = DecodeUtf8(text);
    if (!codePoints) {
        return std::nullopt;
    }
    if (encoding == NarrowEncoding::Utf8) {
        return text;
    }
    std::string out;
    for (char32_t c : *codePoints) {
        std::optional<unsigned char> byte;
        // Inverts DecodeByte by trying every byte. U+20AC in Windows-1252 stops at 0x80, while in
        // Latin-1 no byte matches and the whole text is refused. U+0080 has no byte in
        // Windows-1252, because 0x80 means U+20AC there.
        for (unsigned b = 0; b < 256 && !byte; b++) {
            if (DecodeByte(static_cast<unsigned char>(b), encoding) == std::optional<char32_t>(c)) {
                byte = static_cast<unsigned char>(b);
            }
        }
        if (!byte) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(*byte));
    }
    return out;
}

namespace {

// The embeddings, overrides and isolates that reorder the text around them, so
// that a line could be made to show what it does not hold.
bool IsBidirectionalControl(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

// The text with control characters and bytes that are no UTF-8 escaped, and
// with quotes and backslashes too when `quoting`.
std::string Escaped(const std::string &utf8, bool quoting)
{
    std::string out;
    char escape[16];
    std::optional<std::u32string> codePoints = DecodeUtf8(utf8);
    if (!codePoints) {
        // Not text: every byte above ASCII is shown by its value.
        codePoints.emplace();
        // The marks lie among the low surrogates, which DecodeUtf8 never yields, so they cannot be
        // confused with real characters. Byte 0xE9 becomes 0xDCE9 and is printed as \xe9 below.
        for (char byte : utf8) {
            unsigned char b = static_cast<unsigned char>(byte);
            codePoints->push_back(b < 0x80 ? b : 0xDC00 + b);  // marked as a lone byte
        }
    }
    for (char32_t c : *codePoints) {
        if (quoting && (c == '"' || c == '\\')) {
            out += '\\';
            out.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
            out += escape;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c - 0xDC00));
            out += escape;
        } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || IsBidirectionalControl(c)) {
            std::snprintf(escape, sizeof escape, "\\u{%04x}", static_cast<unsigned>(c));
            out += escape;
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace

std::string QuotedForTerminal(const std::string &utf8) { return "\"" + Escaped(utf8, true) + "\""; }

std::string NameForDisplay(const std::string &name) { return Escaped(name, false); }

std::optional<std::string> Utf16ToUtf8(const std::u16string &text) { return DecodeUtf16(text, std::nullopt); }

JsonText JsonTextAsUtf8(const std::vector<uint8_t> &bytes)
{
    // The size is compared first, so std::equal never reads past the end of a short file. An empty
    // file matches no mark and is taken as UTF-8.
    auto startsWith = [&](std::initializer_list<uint8_t> mark) {
        return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
    };
    bool little = startsWith({0xFF, 0xFE}), big = startsWith({0xFE, 0xFF});
    // UTF-8 is passed on without being validated here, so a malformed file leaves `error` empty.
    if (!little && !big) {
        return {std::string(bytes.begin(), bytes.end()),
                startsWith({0xEF, 0xBB, 0xBF}) ? "UTF-8 with a byte order mark" : "UTF-8", ""};
    }
    JsonText read{"", little ? "UTF-16 LE with a byte order mark" : "UTF-16 BE with a byte order mark", ""};
    std::u16string units;
    // Starts after the two mark bytes and leaves out an odd last byte, which is reported further
    // down. The bytes 41 00 make 0x0041 in little endian and 0x4100 in big endian.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        units.push_back(little ? static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8)
                               : static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]));
    }
    // The first lone surrogate, if any: a high one without a low one after
    // it, or a low one without a high one before it.
    std::size_t lone = 0;
    for (; lone < units.size(); lone++) {
        char16_t unit = units[lone];
        bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && lone + 1 < units.size() && units[lone + 1] >= 0xDC00 && units[lone + 1] <= 0xDFFF) {
            // Passes the low half of a whole pair; the loop's own step passes the high half. For
            // 0041 D83D 0042 the search stops at index 1, and the text returned is "A".
            lone++;
        } else if (high || low) {
            break;
        }
    }
    // Everything before `lone` is free of unpaired surrogates, so the strict conversion has a
    // value here. With no lone surrogate the prefix is the whole text.
    read.text = *Utf16ToUtf8(units.substr(0, lone));
    // Only one error is reported, and a lone surrogate takes precedence over an odd byte count.
    if (lone < units.size()) {
        read.error = std::string("is ") + read.encoding + ", yet holds a lone surrogate, which is no text";
    } else if (bytes.size() % 2 != 0) {
        read.error = std::string("is ") + read.encoding + ", yet holds an odd number of bytes (" +
                     std::to_string(bytes.size()) + "); UTF-16 takes two for each unit";
    }
    return read;
}

// With a replacement given, DecodeUtf16 has no path to nullopt, so the result can be dereferenced
// directly.
std::string Utf16ForDisplay(const std::u16string &text) { return *DecodeUtf16(text, U'\uFFFD'); }

std::optional<std::u16string> Utf8ToUtf16(const std::string &text)
{
    std::optional<std::u32string> codePoints = DecodeUtf8(text);
    if (!codePoints) {
        return std::nullopt;
    }
    std::u16string out;
    for (char32_t c : *codePoints) {
        // Undoes the pairing in DecodeUtf16: U+1F600 less 0x10000 is 0xF600, whose top ten bits
        // 0x3D give D83D and low ten bits 0x200 give DE00. Smaller code points fit one unit, and
        // DecodeUtf8 has already refused surrogates.
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string HexDigits(const uint8_t *bytes, std::size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < count; i++) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

std::string BytesToLatin1Utf8(const std::string &bytes)
{
    std::string out;
    for (char byte : bytes) {
        // The cast stops a signed char from extending its sign into the code point. Byte 0xE9
        // comes out as the two bytes C3 A9.
        AppendUtf8(out, static_cast<unsigned char>(byte));
    }
    return out;
}

std::optional<std::string> Latin1Utf8ToBytes(const std::string &text)
{
    std::optional<std::u32string> codePoints = DecodeUtf8(text);
    if (!codePoints) {
        return std::nullopt;
    }
    std::string out;
    for (char32_t c : *codePoints) {
        // Tested before the cast below, which would otherwise cut U+0100 down to byte 0.
        if (c > 0xFF) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// An empty string counts as ASCII. The cast matters where char is signed, since bytes from 0x80 up
// would be negative and pass the comparison.
bool IsAscii(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u16string NameInUtf16(const std::string &name)
{
    std::optional<std::u16string> units = Utf8ToUtf16(name);
    return units ? *units : std::u16string(name.begin(), name.end());
}

}  // namespace zemtool
