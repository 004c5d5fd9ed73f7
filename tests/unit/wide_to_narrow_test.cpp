// wide_to_narrow_test.cpp -- the native conversion of a wide name to UTF-8 at
// the boundaries where a code point's encoded length changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

struct Utf8Case {
    const char *name;
    std::u16string wide;        // one code point, as UTF-16
    std::vector<uint8_t> utf8;  // its UTF-8 form, from the encoding's definition
};

void PrintTo(const Utf8Case &c, std::ostream *os) { *os << c.name; }

// 1 byte up to U+007F (0xxxxxxx); 2 up to U+07FF (110xxxxx 10xxxxxx); 3 up to
// U+FFFF (1110xxxx 10xxxxxx 10xxxxxx); 4 above, from a surrogate pair
// (11110xxx 10xxxxxx 10xxxxxx 10xxxxxx).
const Utf8Case kBoundaries[] = {
    {"U007F", u"\u007F", {0x7F}},
    {"U0080", u"\u0080", {0xC2, 0x80}},
    {"U07FF", u"\u07FF", {0xDF, 0xBF}},
    {"U0800", u"\u0800", {0xE0, 0xA0, 0x80}},
    {"UFFFF", u"\uFFFF", {0xEF, 0xBF, 0xBF}},
    {"U10000", u"\U00010000", {0xF0, 0x90, 0x80, 0x80}},
    {"U10FFFF", u"\U0010FFFF", {0xF4, 0x8F, 0xBF, 0xBF}},
};

class WideToNarrowTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(WideToNarrowTest, EncodesTheCodePointInItsLength)
{
    const Utf8Case &c = GetParam();
    // Between two ASCII letters, so that a wrong length shifts them too.
    std::u16string wide = u"a" + c.wide + u"z";
    zem::platform::PathBuffer narrow;
    int written = zem::platform::WideToNarrow(wide.c_str(), narrow);

    std::vector<uint8_t> expected = {'a'};
    expected.insert(expected.end(), c.utf8.begin(), c.utf8.end());
    expected.push_back('z');
    expected.push_back(0);
    ASSERT_EQ(written, static_cast<int>(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(narrow, narrow + written), expected);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, WideToNarrowTest, ::testing::ValuesIn(kBoundaries),
                         [](const auto &info) { return std::string(info.param.name); });

// A surrogate that is not half of a pair has no UTF-8 form: the conversion
// fails with ERROR_NO_UNICODE_TRANSLATION, whatever stands beside it.
TEST(WideToNarrowRefusalTest, AnUnpairedSurrogateIsRefused)
{
    const std::u16string unpaired[] = {
        u"a\xD800z",       // a high surrogate before a letter
        u"a\xDBFF\xD800",  // before another high one
        u"a\xD800",        // at the end
        u"a\xDC00z",       // a low surrogate with none before it
    };
    for (const std::u16string &wide : unpaired) {
        SCOPED_TRACE(testing::Message() << "units " << wide.size());
        zem::platform::PathBuffer narrow;
        zem::platform::SetLastError(0);
        EXPECT_EQ(zem::platform::WideToNarrow(wide.c_str(), narrow), 0);
        EXPECT_EQ(zem::platform::GetLastError(), 1113u);
    }
}

}  // namespace
