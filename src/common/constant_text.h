// constant_text.h -- texts put together at compile time from pieces and
// numbers, so that a fixed message can name a constant without restating it.
// The result is a constant array: nothing is built at run time.
#ifndef ZEM_CONSTANT_TEXT_H
#define ZEM_CONSTANT_TEXT_H

#include <cstddef>
#include <cstdint>

namespace zem {

// A terminated text of Size - 1 characters.
template <std::size_t Size> struct ConstantText {
    char chars[Size] = {};
};

// The pieces one after another, each a terminated array (a literal or the
// chars of a ConstantText).
template <std::size_t... Sizes> constexpr auto JoinText(const char (&...pieces)[Sizes])
{
    ConstantText<(Sizes + ...) - sizeof...(Sizes) + 1> text;
    std::size_t at = 0;
    auto append = [&](const char *piece, std::size_t size) {
        for (std::size_t i = 0; i + 1 < size; i++) {
            text.chars[at++] = piece[i];
        }
    };
    (append(pieces, Sizes), ...);
    return text;
}

constexpr std::size_t DecimalDigits(uint32_t value)
{
    std::size_t digits = 1;
    for (; value >= 10; value /= 10) {
        digits++;
    }
    return digits;
}

// "256".
template <uint32_t Value> constexpr auto DecimalText()
{
    ConstantText<DecimalDigits(Value) + 1> text;
    uint32_t rest = Value;
    for (std::size_t i = DecimalDigits(Value); i > 0; i--, rest /= 10) {
        text.chars[i - 1] = static_cast<char>('0' + rest % 10);
    }
    return text;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// "0x01000000".
template <uint32_t Value> constexpr auto HexText()
{
    ConstantText<11> text{{'0', 'x'}};
    for (std::size_t i = 0; i < 8; i++) {
        text.chars[2 + i] = kHexDigits[(Value >> (28 - 4 * i)) & 0xF];
    }
    return text;
}

// "00 00 00 01": the four bytes of Value as a little-endian field holds them.
template <uint32_t Value> constexpr auto LittleEndianBytesText()
{
    ConstantText<12> text;
    for (std::size_t i = 0; i < 4; i++) {
        uint32_t byte = (Value >> (8 * i)) & 0xFF;
        text.chars[3 * i] = kHexDigits[byte >> 4];
        text.chars[3 * i + 1] = kHexDigits[byte & 0xF];
        if (i < 3) {
            text.chars[3 * i + 2] = ' ';
        }
    }
    return text;
}

// The characters of an unterminated array, terminated.
template <std::size_t Size> constexpr auto TerminatedText(const char (&characters)[Size])
{
    ConstantText<Size + 1> text;
    for (std::size_t i = 0; i < Size; i++) {
        text.chars[i] = characters[i];
    }
    return text;
}

}  // namespace zem

#endif
