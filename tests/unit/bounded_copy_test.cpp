// bounded_copy_test.cpp -- copies and appends never pass a capacity, in either
// direction: no write after the terminator, no read past the source field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bounded_copy.h"

namespace {

constexpr char kPoison = '#';

// Sources live in heap blocks of exactly their size, so that a read past the
// end is caught by the address sanitizer. A plain copy gets the string itself
// (with its terminator, when it has one); a field copy gets a whole field of
// `capacity` characters: the string, its terminator, then filler.
std::vector<char> PlainSource(const std::string &text, bool terminated)
{
    std::vector<char> block(text.begin(), text.end());
    if (terminated) block.push_back('\0');
    block.shrink_to_fit();
    return block;
}

std::vector<char> FieldSource(const std::string &text, bool terminated, std::size_t capacity)
{
    std::vector<char> block = PlainSource(text, terminated);
    block.resize(capacity, '!');
    block.shrink_to_fit();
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
    {"LongField", "0123456789abcdefghij", true, 32, "0123456789abcdefghij", true},
    {"LongFieldCut", std::string(40, 'z'), false, 32, std::string(31, 'z'), false},
};

class NarrowCopyTest : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowCopyTest, CopiesWithinCapacityAndLeavesTheRestAlone)
{
    const NarrowCase &c = GetParam();
    for (bool field : {false, true}) {
        SCOPED_TRACE(field ? "field copy" : "plain copy");
        std::vector<char> source = field ? FieldSource(c.source.substr(0, c.capacity), c.terminated &&
                                                       c.source.size() < c.capacity, c.capacity)
                                         : PlainSource(c.source, c.terminated);
        std::vector<char> destination(c.capacity + 4, kPoison);
        int fits = field ? BoundedCopyField(destination.data(), c.capacity, source.data())
                         : BoundedCopy(destination.data(), c.capacity, source.data());
        EXPECT_EQ(fits != 0, c.fits);
        EXPECT_EQ(std::string(destination.data()), c.expected);
        for (std::size_t i = c.expected.size() + 1; i < destination.size(); i++) {
            EXPECT_EQ(destination[i], kPoison) << "byte " << i << " after the terminator";
        }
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
    // Short sources in blocks of their own size: an append reads no further
    // than their terminator, however much room the destination has.
    EXPECT_TRUE(BoundedAppend(path, sizeof path, PlainSource("/3/", true).data()));
    EXPECT_TRUE(BoundedAppend(path, sizeof path, PlainSource("abcde", true).data()));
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
    {"KeyField", u"key one 1000", true, 32, u"key one 1000", true},
    {"FullKeyField", std::u16string(32, u'k'), false, 32, std::u16string(31, u'k'), false},
};

class WideCopyTest : public ::testing::TestWithParam<WideCase> {};

TEST_P(WideCopyTest, CopiesWithinCapacityAndLeavesTheRestAlone)
{
    const WideCase &c = GetParam();
    for (bool field : {false, true}) {
        SCOPED_TRACE(field ? "field copy" : "plain copy");
        std::vector<uint8_t> source = WideBytes(c.source, c.terminated);
        if (field) source.resize(2 * c.capacity, 0x21);
        source.shrink_to_fit();
        // An odd destination address: records place wide strings at any offset.
        std::vector<uint8_t> shifted(2 * c.capacity + 5, static_cast<uint8_t>(kPoison));
        int fits = field ? BoundedCopyWideField(shifted.data() + 1, c.capacity, source.data())
                         : BoundedCopyWide(shifted.data() + 1, c.capacity, source.data());
        EXPECT_EQ(fits != 0, c.fits);
        std::vector<uint8_t> expected = WideBytes(c.expected, true);
        EXPECT_EQ(std::vector<uint8_t>(shifted.begin() + 1, shifted.begin() + 1 + expected.size()), expected);
        for (std::size_t i = 1 + expected.size(); i < shifted.size(); i++) {
            EXPECT_EQ(shifted[i], static_cast<uint8_t>(kPoison)) << "byte " << i;
        }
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
