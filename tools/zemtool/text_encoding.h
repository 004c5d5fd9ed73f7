// text_encoding.h -- the conversions zemtool needs between the strings of data
// files and the UTF-8 text it prints and reads.
#ifndef ZEMTOOL_TEXT_ENCODING_H
#define ZEMTOOL_TEXT_ENCODING_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zemtool {

// UTF-16 to UTF-8; nullopt when the text holds an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(const std::u16string &text);

// UTF-8 to UTF-16; nullopt when the bytes are not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(const std::string &text);

// Narrow fields hold bytes of the system code page; zemtool shows byte b as the
// character U+00bb, which keeps every byte exactly. nullopt when a character of
// the text is above U+00FF.
std::string BytesToLatin1Utf8(const std::string &bytes);
std::optional<std::string> Latin1Utf8ToBytes(const std::string &text);

// Bytes as lowercase hexadecimal digit pairs, "00ff...", the form blocks take in
// zemtool's JSON.
std::string HexDigits(const uint8_t *bytes, std::size_t count);

// For people: UTF-16 as UTF-8 with every unpaired surrogate shown as U+FFFD.
std::string Utf16ForDisplay(const std::u16string &text);

}  // namespace zemtool

#endif
