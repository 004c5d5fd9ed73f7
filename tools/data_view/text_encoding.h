// text_encoding.h -- the conversions zemtool needs between the strings of data
// files and the UTF-8 text it prints and reads.
#ifndef ZEMTOOL_TEXT_ENCODING_H
#define ZEMTOOL_TEXT_ENCODING_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zemtool {

// UTF-16 to UTF-8; nullopt when the text holds an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(const std::u16string &text);

// UTF-8 to UTF-16; nullopt when the bytes are not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(const std::string &text);

// Byte b as the character U+00bb, which keeps every byte exactly (the magic's
// form in JSON); back again, nullopt when a character is above U+00FF.
std::string BytesToLatin1Utf8(const std::string &bytes);
std::optional<std::string> Latin1Utf8ToBytes(const std::string &text);

// The byte encodings a narrow field's text may be read and written in. The
// library copies the bytes as they are; which characters they mean is the
// system code page of the host that reads them.
enum class NarrowEncoding { Utf8, Windows1252, Latin1 };

// The encoding's name as options and JSON spell it ("utf-8", "windows-1252",
// "latin-1"), and back; nullopt for a name zemtool does not know.
const char *NarrowEncodingName(NarrowEncoding encoding);
std::optional<NarrowEncoding> NarrowEncodingNamed(const std::string &name);

// A narrow field's bytes as UTF-8 text; nullopt when they are no text of that
// encoding, so that only bytes that come back exactly are shown as text.
std::optional<std::string> DecodeNarrow(const std::string &bytes, NarrowEncoding encoding);
// UTF-8 text as the bytes of that encoding; nullopt when the text is no valid
// UTF-8 or holds a character the encoding lacks.
std::optional<std::string> EncodeNarrow(const std::string &text, NarrowEncoding encoding);

// A string for a terminal, in double quotes: quotes, backslashes and control
// characters (C0, DEL and C1, the line and paragraph separators, and the
// bidirectional embeddings, overrides and isolates U+202A-202E, U+2066-2069) are
// escaped as \" \\ \n \t \r \xHH or \u{HHHH}, so no byte of a data file reaches
// the terminal raw, and no table can be made to show what it does not hold.
std::string QuotedForTerminal(const std::string &utf8);

// A file's name as every message and JSON document shows it: as it is when it
// is valid UTF-8 free of control characters, and otherwise with each byte that
// is no UTF-8 written \xHH and each control character \xHH or \u{HHHH}, as
// QuotedForTerminal writes them (quotes and backslashes stay as they are).
std::string NameForDisplay(const std::string &name);

// Bytes as lowercase hexadecimal digit pairs, "00ff...", the form blocks take in
// zemtool's JSON.
std::string HexDigits(const uint8_t *bytes, std::size_t count);

// A JSON file's bytes as the UTF-8 text the parser reads: UTF-8 as they are (a
// byte order mark included, which the parser skips), UTF-16 LE or BE after
// its byte order mark (Windows PowerShell 5's ">" writes UTF-16 LE with one)
// converted, the mark left out. `encoding` names what was read. UTF-16 with a
// lone surrogate or of an odd number of bytes is no text: `error` says why,
// and `text` then holds the text before the place where it fails.
struct JsonText {
    std::string text;
    const char *encoding;
    std::string error;
};
JsonText JsonTextAsUtf8(const std::vector<uint8_t> &bytes);

// For people: UTF-16 as UTF-8 with every unpaired surrogate shown as U+FFFD.
std::string Utf16ForDisplay(const std::u16string &text);

// Whether every byte is below 0x80.
bool IsAscii(const std::string &text);

// A name as the UTF-16 that Windows' wide APIs take. Text that is no UTF-8
// came from no argument (every argument was converted from UTF-16); its bytes
// are taken one for one, so that it names no other file.
std::u16string NameInUtf16(const std::string &name);

}  // namespace zemtool

#endif
