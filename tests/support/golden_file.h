// golden_file.h -- the golden fixture: one small data file written byte by
// byte from the format's documented offsets (docs/FORMAT.md), never from the
// library's own tables or the builder. The black-box test of every record
// level checks the library against it; the page's browser test checks the
// page against the library on it.
//
// Every number and block of the file holds, in each byte, the low byte of its
// own offset (XOR 0x80 in the second entry), so a record's numeric part reads as
// the list of source offsets it was copied from. Strings are short texts with
// nonzero bytes after their terminators, full fields without one, and a
// non-ASCII unit.
#ifndef ZEM_GOLDEN_FILE_H
#define ZEM_GOLDEN_FILE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format_facts.h"

namespace golden {

inline constexpr uint8_t kStaleByte = 0xEE;  // what the file holds after a terminator

using facts::kEntrySize;
using facts::kHeaderSize;
inline constexpr std::size_t kEntryCount = 2;

// The byte a numeric field holds at `offset` of the header (entry -1) or of entry `entry`.
inline uint8_t OwnOffsetByte(std::size_t offset, int entry)
{
    return static_cast<uint8_t>((offset & 0xFF) ^ (entry == 1 ? 0x80 : 0x00));
}

inline std::vector<uint8_t> Hex(const char *text)
{
    std::vector<uint8_t> bytes;
    for (const char *p = text; *p != '\0';) {
        if (*p == ' ') {
            p++;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return bytes;
}

inline std::vector<uint8_t> WideUnits(const std::u16string &text)
{
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

struct StringField {
    std::size_t offset;
    std::size_t bytes;
    std::vector<uint8_t> content;  // without a terminator; as long as the field when it has none
};

// A string at `offset` of `bytes` bytes: its units, a terminator when they leave
// room, then stale bytes to the field's end.
inline void PutString(std::vector<uint8_t> &file, std::size_t base, const StringField &s, std::size_t unit)
{
    std::vector<uint8_t> field(s.bytes, kStaleByte);
    std::copy(s.content.begin(), s.content.end(), field.begin());
    if (s.content.size() < s.bytes) {
        std::memset(field.data() + s.content.size(), 0, unit);
    }
    std::memcpy(file.data() + base + s.offset, field.data(), field.size());
}

inline const std::u16string kSetName = u"Golden set";
inline const std::u16string kKey1[kEntryCount] = {u"alpha",
                                                  u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"};  // the second fills 32 units
inline const std::u16string kKey2[kEntryCount] = {u"beta", u""};
inline const std::u16string kText1[kEntryCount] = {u"first text", u"0123456789abcdef"};  // the second fills 16 units
inline const std::u16string kText2[kEntryCount] = {u"s\u00E9cond \u4E2D", u"x"};
inline const std::string kExtText1[kEntryCount] = {"ABCDEFGHIJKLMNOP", "e1"};  // the first fills 16 characters
inline const std::string kExtText2[kEntryCount] = {"two", "fifteen chars!!"};

inline std::vector<uint8_t> Narrow(const std::string &text) { return std::vector<uint8_t>(text.begin(), text.end()); }

inline std::vector<uint8_t> GoldenFile()
{
    std::vector<uint8_t> file(kHeaderSize + kEntrySize * kEntryCount);
    for (std::size_t offset = 0; offset < kHeaderSize; offset++) {
        file[offset] = OwnOffsetByte(offset, -1);
    }
    // magic "ZEMF", version 0x01000000, totalSize 150 + 361 x 2 = 872, entryCount 2.
    const std::vector<uint8_t> fixed = Hex("5A454D46 00000001 68030000 02000000");
    std::memcpy(file.data(), fixed.data(), fixed.size());
    PutString(file, 0, {0x22, 64, WideUnits(kSetName)}, 2);
    for (std::size_t k = 0; k < kEntryCount; k++) {
        const std::size_t base = kHeaderSize + kEntrySize * k;
        for (std::size_t offset = 0; offset < kEntrySize; offset++) {
            file[base + offset] = OwnOffsetByte(offset, int(k));
        }
        PutString(file, base, {0x000, 64, WideUnits(kKey1[k])}, 2);
        PutString(file, base, {0x040, 64, WideUnits(kKey2[k])}, 2);
        PutString(file, base, {0x080, 32, WideUnits(kText1[k])}, 2);
        PutString(file, base, {0x0A0, 32, WideUnits(kText2[k])}, 2);
        PutString(file, base, {0x147, 16, Narrow(kExtText1[k])}, 1);
        PutString(file, base, {0x157, 16, Narrow(kExtText2[k])}, 1);
    }
    return file;
}

}  // namespace golden

#endif
