// bounded_copy_test.cpp -- copies and appends never pass a capacity, in either
// direction: no write after the terminator, no read past the source field.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bounded_copy.h"

namespace {

constexpr char kPoison = '#';

// A source of exactly `units` characters and no terminator, in a heap block of
// exactly that size, so a read past it is caught by the address sanitizer.
std::unique_ptr<char[]> Unterminated(const std::string &text)
{
    auto block = std::make_unique<char[]>(text.size());
    std::memcpy(block.get(), text.data(), text.size());
    return block;
}

struct NarrowCase {
    const char *name;
    std::string source;
    bool terminated;
    std::size_t capacity;
    std::string expected;
    bool fits;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const NarrowCase &c, std::ostream *os) { *os << c.name; }

const NarrowCase kNarrowCases[] = {
    {"Short", "abc", true, 8, "abc", true},
    {"Empty", "", true, 4, "", true},
    {"ExactlyCapacityLessOne", "abcdefg", true, 8, "abcdefg", true},
    {"ExactlyCapacity", "abcdefgh", true, 8, "abcdefg", false},
    {"LongerThanCapacity", "abcdefghijkl", true, 8, "abcdefg", false},
    {"UnterminatedField", "abcdefgh", false, 8, "abcdefg", false},
    {"CapacityOne", "abc", true, 1, "", false},
};

class NarrowCopyTest : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowCopyTest, CopiesWithinCapacityAndLeavesTheRestAlone)
{
    const NarrowCase &c = GetParam();
    std::unique_ptr<char[]> unterminated;
    const char *source = c.source.c_str();
    if (!c.terminated) {
        unterminated = Unterminated(c.source);
        source = unterminated.get();
    }
    std::vector<char> destination(c.capacity + 4, kPoison);

    EXPECT_EQ(BoundedCopy(destination.data(), c.capacity, source) != 0, c.fits);
    EXPECT_EQ(std::string(destination.data()), c.expected);
    for (std::size_t i = c.expected.size() + 1; i < destination.size(); i++) {
        EXPECT_EQ(destination[i], kPoison) << "byte " << i << " after the terminator";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NarrowCopyTest, ::testing::ValuesIn(kNarrowCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BoundedCopyTest, ZeroCapacityWritesNothing)
{
    char destination = kPoison;
    EXPECT_FALSE(BoundedCopy(&destination, 0, "a"));
    EXPECT_EQ(destination, kPoison);
    uint8_t wide[2] = {0x11, 0x22};
    EXPECT_FALSE(BoundedCopyWide(wide, 0, reinterpret_cast<const uint8_t *>("a\0")));
    EXPECT_EQ(wide[0], 0x11);
}

TEST(BoundedAppendTest, AppendsWithinTheSameTotalCapacity)
{
    char path[12];
    std::strcpy(path, "dir");
    EXPECT_TRUE(BoundedAppend(path, sizeof path, "/3/"));
    EXPECT_TRUE(BoundedAppend(path, sizeof path, "abcde"));
    EXPECT_STREQ(path, "dir/3/abcde");
    EXPECT_FALSE(BoundedAppend(path, sizeof path, "f"));
    EXPECT_STREQ(path, "dir/3/abcde");
}

TEST(BoundedAppendTest, RefusesADestinationWithoutTerminator)
{
    char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_FALSE(BoundedAppend(full, sizeof full, "x"));
    EXPECT_EQ(std::memcmp(full, "abcd", 4), 0);
}

// Wide strings as the little-endian bytes they are in files and records.
std::vector<uint8_t> WideBytes(const std::u16string &text, bool terminated)
{
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    if (terminated) {
        bytes.insert(bytes.end(), {0, 0});
    }
    return bytes;
}

struct WideCase {
    const char *name;
    std::u16string source;
    bool terminated;
    std::size_t capacity;
    std::u16string expected;
    bool fits;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const WideCase &c, std::ostream *os) { *os << c.name; }

const WideCase kWideCases[] = {
    {"Short", u"abc", true, 8, u"abc", true},
    {"ExactlyCapacityLessOne", u"abcdefg", true, 8, u"abcdefg", true},
    {"UnterminatedField", u"abcdefgh", false, 8, u"abcdefg", false},
    // A unit with a zero low byte or a zero high byte is not a terminator.
    {"UnitsWithAZeroByte", u"\u0100\u00FF\u1000", true, 8, u"\u0100\u00FF\u1000", true},
};

class WideCopyTest : public ::testing::TestWithParam<WideCase> {};

TEST_P(WideCopyTest, CopiesWithinCapacityAndLeavesTheRestAlone)
{
    const WideCase &c = GetParam();
    std::vector<uint8_t> source = WideBytes(c.source, c.terminated);
    std::vector<uint8_t> destination(2 * c.capacity + 4, static_cast<uint8_t>(kPoison));

    // An odd destination address: records place wide strings at any offset.
    std::vector<uint8_t> shifted(destination.size() + 1, static_cast<uint8_t>(kPoison));
    EXPECT_EQ(BoundedCopyWide(shifted.data() + 1, c.capacity, source.data()) != 0, c.fits);
    std::vector<uint8_t> expected = WideBytes(c.expected, true);
    EXPECT_EQ(std::vector<uint8_t>(shifted.begin() + 1, shifted.begin() + 1 + expected.size()),
              expected);
    for (std::size_t i = 1 + expected.size(); i < shifted.size(); i++) {
        EXPECT_EQ(shifted[i], static_cast<uint8_t>(kPoison)) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WideCopyTest, ::testing::ValuesIn(kWideCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BoundedAppendTest, WideAppendStopsAtTheCapacity)
{
    std::vector<uint8_t> destination = WideBytes(u"ab", true);
    destination.resize(2 * 4, 0xEE);
    EXPECT_TRUE(BoundedAppendWide(destination.data(), 4, WideBytes(u"c", true).data()));
    EXPECT_EQ(destination, WideBytes(u"abc", true));
    EXPECT_FALSE(BoundedAppendWide(destination.data(), 4, WideBytes(u"d", true).data()));
    EXPECT_EQ(destination, WideBytes(u"abc", true));
}

}  // namespace
