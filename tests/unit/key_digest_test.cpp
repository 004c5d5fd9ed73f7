// key_digest_test.cpp -- each path of the merge's key test against the strings
// it was given: two keys are equal exactly when their strings are, whatever
// follows the terminator, and equal keys hash alike. Keys of every length put
// the terminator in every lane of every sixteen-byte block, or leave none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/key_digest.h"

namespace {

constexpr std::size_t kFieldUnits = 32;

// 32 distinct units, none zero, among them units with a zero byte (0x0100,
// 0x0041) and units that are negative as 16-bit signed numbers.
const std::u16string kUnits = u"K\u0100e\u8000y\uFFFF \u00FF1\u0041\u7FFF2\u01003abcdefghij\uD7FFklmnopq";
static_assert(sizeof(char16_t) == 2);

// A key field of its own, exactly 64 bytes, so that a read past it is one
// past the allocation (the sanitizer builds report it): the string's units
// little-endian, the terminator unless the string fills the field, and after
// it `after` in every byte.
std::vector<uint8_t> Field(const std::u16string &text, uint8_t after)
{
    std::vector<uint8_t> field(2 * kFieldUnits, after);
    for (std::size_t i = 0; i < text.size(); i++) {
        field[2 * i] = static_cast<uint8_t>(text[i]);
        field[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    if (text.size() < kFieldUnits) {
        field[2 * text.size()] = 0;
        field[2 * text.size() + 1] = 0;
    }
    return field;
}

template <typename Path> class KeyDigestTest : public ::testing::Test {};

#if ZEM_FIELD_COPY_PATH == ZEM_FIELD_COPY_SSE2
using Paths = ::testing::Types<zem::WordKeys, zem::Sse2Keys>;
#else
using Paths = ::testing::Types<zem::WordKeys>;
#endif
TYPED_TEST_SUITE(KeyDigestTest, Paths);

// Whether the path finds `candidate` equal to `key`, asked with the key's
// digest as the lookup asks it.
template <typename Path> bool Equal(const std::vector<uint8_t> &candidate, const std::vector<uint8_t> &key)
{
    return Path::Equal(candidate.data(), key.data(), Path::Of(key.data()));
}

TYPED_TEST(KeyDigestTest, TheSameStringIsEqualAndHashesAlikeWhateverFollowsTheTerminator)
{
    for (std::size_t length = 0; length <= kFieldUnits; length++) {
        std::u16string text = kUnits.substr(0, length);
        std::vector<uint8_t> a = Field(text, 0xA5), b = Field(text, 0x00), c = Field(text, 0xFF);
        EXPECT_TRUE(Equal<TypeParam>(a, b)) << "length " << length;
        EXPECT_TRUE(Equal<TypeParam>(b, a)) << "length " << length;
        EXPECT_TRUE(Equal<TypeParam>(c, a)) << "length " << length;
        EXPECT_EQ(TypeParam::Of(a.data()).hash, TypeParam::Of(b.data()).hash) << "length " << length;
        EXPECT_EQ(TypeParam::Of(a.data()).hash, TypeParam::Of(c.data()).hash) << "length " << length;
    }
}

TYPED_TEST(KeyDigestTest, StringsThatDifferInOneUnitDiffer)
{
    for (std::size_t length = 1; length <= kFieldUnits; length++) {
        std::u16string text = kUnits.substr(0, length);
        for (std::size_t unit = 0; unit < length; unit++) {
            std::u16string other = text;
            other[unit] = static_cast<char16_t>(other[unit] ^ 0x0001);
            std::vector<uint8_t> a = Field(text, 0x5A), b = Field(other, 0x5A);
            EXPECT_FALSE(Equal<TypeParam>(a, b)) << "length " << length << ", unit " << unit;
            EXPECT_FALSE(Equal<TypeParam>(b, a)) << "length " << length << ", unit " << unit;
            // The high byte alone, which a test of bytes rather than units misses.
            other[unit] = static_cast<char16_t>(text[unit] ^ 0x8000);
            std::vector<uint8_t> high = Field(other, 0x5A);
            EXPECT_FALSE(Equal<TypeParam>(a, high)) << "length " << length << ", unit " << unit;
            EXPECT_FALSE(Equal<TypeParam>(high, a)) << "length " << length << ", unit " << unit;
        }
    }
}

// A string and the same string one unit longer: the terminator of one stands
// where the other goes on, also when the longer one fills the field.
TYPED_TEST(KeyDigestTest, AStringDiffersFromItsLongerSelf)
{
    for (std::size_t length = 0; length < kFieldUnits; length++) {
        std::vector<uint8_t> shorter = Field(kUnits.substr(0, length), 0x00);
        std::vector<uint8_t> longer = Field(kUnits.substr(0, length + 1), 0x77);
        EXPECT_FALSE(Equal<TypeParam>(shorter, longer)) << "length " << length;
        EXPECT_FALSE(Equal<TypeParam>(longer, shorter)) << "length " << length;
        // The longer one with its last unit made the terminator: the two
        // fields differ in that unit alone.
        std::vector<uint8_t> cut = longer;
        cut[2 * length] = 0;
        cut[2 * length + 1] = 0;
        EXPECT_FALSE(Equal<TypeParam>(cut, longer)) << "length " << length;
        EXPECT_FALSE(Equal<TypeParam>(longer, cut)) << "length " << length;
        EXPECT_TRUE(Equal<TypeParam>(cut, shorter)) << "length " << length;
        EXPECT_EQ(TypeParam::Of(cut.data()).hash, TypeParam::Of(shorter.data()).hash) << "length " << length;
    }
}

}  // namespace
