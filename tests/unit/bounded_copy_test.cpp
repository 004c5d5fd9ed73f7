// bounded_copy_test.cpp -- copies and appends never pass a capacity, in either
// direction: no write after the terminator, no read past the source field.
// Every case runs for narrow and UTF-16 strings through the same template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/bounded_copy.h"

namespace {

constexpr uint8_t kPoison = '#';

// A string as the bytes it is in files and records: one byte a unit narrow,
// two little-endian bytes a unit wide.
template <typename Unit> std::vector<uint8_t> UnitBytes(const std::u16string &text, bool terminated)
{
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        if (sizeof(Unit) == 2) {
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
    }
    if (terminated) {
        bytes.insert(bytes.end(), sizeof(Unit), 0);
    }
    return bytes;
}

// Capacity is a compile-time parameter of the copies; the cases pick one of these.
template <typename Unit> bool Copy(bool field, std::size_t capacity, uint8_t *destination, const uint8_t *source)
{
    switch (capacity) {
    case 1:
        return field ? zem::BoundedCopyField<Unit, 1>(destination, source)
                     : zem::BoundedCopy<Unit, 1>(destination, source);
    case 4:
        return field ? zem::BoundedCopyField<Unit, 4>(destination, source)
                     : zem::BoundedCopy<Unit, 4>(destination, source);
    case 8:
        return field ? zem::BoundedCopyField<Unit, 8>(destination, source)
                     : zem::BoundedCopy<Unit, 8>(destination, source);
    case 16:
        return field ? zem::BoundedCopyField<Unit, 16>(destination, source)
                     : zem::BoundedCopy<Unit, 16>(destination, source);
    case 32:
        return field ? zem::BoundedCopyField<Unit, 32>(destination, source)
                     : zem::BoundedCopy<Unit, 32>(destination, source);
    }
    ADD_FAILURE() << "no copy of capacity " << capacity;
    return false;
}

struct CopyCase {
    const char *name;
    std::u16string source;
    bool terminated;
    std::size_t capacity;
    std::u16string expected;
    bool fits;
    bool wideOnly;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const CopyCase &c, std::ostream *os) { *os << c.name; }

const CopyCase kCases[] = {
    {"Short", u"abc", true, 8, u"abc", true, false},
    {"Empty", u"", true, 4, u"", true, false},
    {"ExactlyCapacityLessOne", u"abcdefg", true, 8, u"abcdefg", true, false},
    {"ExactlyCapacity", u"abcdefgh", true, 8, u"abcdefg", false, false},
    {"LongerThanCapacity", u"abcdefghijkl", true, 8, u"abcdefg", false, false},
    {"UnterminatedField", u"abcdefgh", false, 8, u"abcdefg", false, false},
    {"CapacityOne", u"abc", true, 1, u"", false, false},
    {"TextField", u"0123456789abcde", true, 16, u"0123456789abcde", true, false},
    {"FullTextField", std::u16string(16, u'x'), false, 16, std::u16string(15, u'x'), false, false},
    {"KeyField", u"key one 1000", true, 32, u"key one 1000", true, false},
    {"LongField", u"0123456789abcdefghij", true, 32, u"0123456789abcdefghij", true, false},
    {"FullKeyField", std::u16string(32, u'k'), false, 32, std::u16string(31, u'k'), false, false},
    // A unit with a zero low byte or a zero high byte is not a terminator.
    {"UnitsWithAZeroByte", u"\u0100\u00FF\u1000", true, 8, u"\u0100\u00FF\u1000", true, true},
};

template <typename Unit> void ExpectCopy(const CopyCase &c)
{
    for (bool field : {false, true}) {
        SCOPED_TRACE(field ? "field copy" : "plain copy");
        // Sources live in heap blocks of exactly their size, so that a read
        // past the end is caught by the address sanitizer: a plain copy gets
        // the string itself, a field copy a whole field of `capacity` units
        // (the string, its terminator, then filler).
        std::u16string text = field ? c.source.substr(0, c.capacity) : c.source;
        bool terminated = c.terminated && (!field || text.size() < c.capacity);
        std::vector<uint8_t> source = UnitBytes<Unit>(text, terminated);
        if (field) {
            source.resize(sizeof(Unit) * c.capacity, '!');
        }
        source.shrink_to_fit();
        // An odd destination address: records place strings at any offset.
        std::vector<uint8_t> shifted(sizeof(Unit) * c.capacity + 5, kPoison);
        EXPECT_EQ(Copy<Unit>(field, c.capacity, shifted.data() + 1, source.data()), c.fits);
        std::vector<uint8_t> expected = UnitBytes<Unit>(c.expected, true);
        EXPECT_EQ(std::vector<uint8_t>(shifted.begin() + 1, shifted.begin() + 1 + expected.size()), expected);
        for (std::size_t i = 1 + expected.size(); i < shifted.size(); i++) {
            EXPECT_EQ(shifted[i], kPoison) << "byte " << i << " after the terminator";
        }
    }
}

class BoundedCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(BoundedCopyTest, CopiesWithinCapacityAndLeavesTheRestAlone)
{
    if (!GetParam().wideOnly) {
        SCOPED_TRACE("narrow");
        ExpectCopy<char>(GetParam());
    }
    SCOPED_TRACE("wide");
    ExpectCopy<char16_t>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, BoundedCopyTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The field copies of the records, for every length a string of the field can
// have: each terminator position, in every chunk of a word-wise or sixteen-byte
// search, and the full field without one. The bytes after the terminator in the
// source are nonzero filler; in the destination they must stay untouched.
template <typename Unit, std::size_t Capacity> void ExpectEveryLength()
{
    for (std::size_t length = 0; length <= Capacity; length++) {
        SCOPED_TRACE(testing::Message() << "capacity " << Capacity << ", length " << length);
        std::u16string text;
        for (std::size_t i = 0; i < length; i++) {
            text.push_back(static_cast<char16_t>(u'A' + i % 26));
        }
        std::vector<uint8_t> source = UnitBytes<Unit>(text, length < Capacity);
        source.resize(sizeof(Unit) * Capacity, '!');
        source.shrink_to_fit();
        std::vector<uint8_t> shifted(sizeof(Unit) * Capacity + 3, kPoison);
        EXPECT_EQ((zem::BoundedCopyField<Unit, Capacity>(shifted.data() + 1, source.data())), length < Capacity);
        std::vector<uint8_t> expected = UnitBytes<Unit>(text.substr(0, std::min(length, Capacity - 1)), true);
        expected.insert(expected.begin(), kPoison);
        expected.resize(shifted.size(), kPoison);
        EXPECT_EQ(shifted, expected);
    }
}

TEST(BoundedCopyFieldTest, EveryLengthOfTheRecordsFields)
{
    ExpectEveryLength<char16_t, 32>();  // keys and the set name
    ExpectEveryLength<char16_t, 16>();  // text1, text2
    ExpectEveryLength<char, 16>();      // extText1, extText2
    ExpectEveryLength<char, 32>();
    ExpectEveryLength<char16_t, 8>();
}

template <typename Unit> class BoundedAppendTest : public ::testing::Test {};
using Units = ::testing::Types<char, char16_t>;
TYPED_TEST_SUITE(BoundedAppendTest, Units);

TYPED_TEST(BoundedAppendTest, AppendsWithinTheSameTotalCapacity)
{
    constexpr std::size_t kUnit = sizeof(TypeParam);
    std::vector<uint8_t> path = UnitBytes<TypeParam>(u"dir", true);
    path.resize(kUnit * 12, 0xEE);
    // Short sources in blocks of their own size: an append reads no further
    // than their terminator, however much room the destination has.
    EXPECT_TRUE((zem::BoundedAppend<TypeParam, 12>(path.data(), UnitBytes<TypeParam>(u"/3/", true).data())));
    EXPECT_TRUE((zem::BoundedAppend<TypeParam, 12>(path.data(), UnitBytes<TypeParam>(u"abcde", true).data())));
    std::vector<uint8_t> whole = UnitBytes<TypeParam>(u"dir/3/abcde", true);
    EXPECT_EQ(path, whole);
    EXPECT_FALSE((zem::BoundedAppend<TypeParam, 12>(path.data(), UnitBytes<TypeParam>(u"f", true).data())));
    EXPECT_EQ(path, whole);
}

TYPED_TEST(BoundedAppendTest, RefusesADestinationWithoutTerminator)
{
    std::vector<uint8_t> full = UnitBytes<TypeParam>(u"abcd", false);
    const std::vector<uint8_t> before = full;
    EXPECT_FALSE((zem::BoundedAppend<TypeParam, 4>(full.data(), UnitBytes<TypeParam>(u"x", true).data())));
    EXPECT_EQ(full, before);
}

}  // namespace
