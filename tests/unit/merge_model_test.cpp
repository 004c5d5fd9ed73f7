// merge_model_test.cpp -- the merge's override test against the plainest model
// of it, every base entry compared with every companion entry, on many random
// pairs full of duplicate, empty and field-filling keys.
#include <gtest/gtest.h>

#include <random>

#include "companion_merge.h"
#include "data_file_builder.h"
#include "image_fixture.h"
#include "layout.h"

namespace {

// Few distinct keys, so that matches, duplicates and hash-table neighbours are
// common; two of them fill the field and differ only in their last unit.
const std::u16string kKeys[] = {u"",
                                u"a",
                                u"b",
                                u"ab",
                                u"ba",
                                u"A",
                                std::u16string(32, u'k'),
                                std::u16string(31, u'k') + u"K",
                                std::u16string(31, u'k')};

std::vector<uint8_t> RandomSet(std::mt19937 &random, std::size_t count, uint32_t seed)
{
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kKeys) - 1);
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"model", 0, seed);
    std::bernoulli_distribution junk(0.5);
    for (std::size_t i = 0; i < count; i++) {
        const std::u16string &key1 = kKeys[pick(random)];
        const std::u16string &key2 = kKeys[pick(random)];
        zem::EntrySpec entry = zem::MakeEntry(static_cast<uint32_t>(i), key1, key2);
        // What follows a terminator means nothing and must not change a match.
        if (key1.size() + 1 < 32 && junk(random)) entry.keyName1[key1.size() + 1] = u'#';
        if (key2.size() + 1 < 32 && junk(random)) entry.keyName2[31] = u'%';
        spec.entries.push_back(entry);
    }
    return zem::BuildDataFile(spec);
}

const uint8_t *Entry(const uint8_t *image, uint32_t index) { return image + HEADER_SIZE + ENTRY_SIZE * index; }

uint32_t Count(const uint8_t *image) { return image[HEADER_ENTRY_COUNT] | (image[HEADER_ENTRY_COUNT + 1] << 8); }

TEST(MergeModelTest, TheFastOverrideTestAgreesWithEveryPairCompared)
{
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::size_t> size(1, 256);
    for (int round = 0; round < 400; round++) {
        Image companion = MakeImage(RandomSet(random, size(random), 2));
        Image base = MakeImage(RandomSet(random, size(random), 1));
        uint8_t overridden[MAX_ENTRY_COUNT];
        uint32_t merged = CountMergedEntries(companion.get(), base.get(), overridden);

        uint32_t survivors = 0;
        for (uint32_t i = 0; i < Count(base.get()); i++) {
            bool expected = false;
            for (uint32_t j = 0; j < Count(companion.get()) && !expected; j++) {
                expected = WideFieldsEqual(Entry(companion.get(), j), Entry(base.get(), i), 32) ||
                           WideFieldsEqual(Entry(companion.get(), j) + 64, Entry(base.get(), i) + 64, 32);
            }
            ASSERT_EQ(overridden[i] != 0, expected) << "round " << round << ", base entry " << i;
            survivors += expected ? 0 : 1;
        }
        ASSERT_EQ(merged, Count(companion.get()) + survivors) << "round " << round;
    }
}

TEST(MergeModelTest, FieldsCompareUpToTheTerminatorOrTheirWholeLength)
{
    auto field = [](const std::u16string &text, char16_t after) {
        zem::WideField32 units = zem::Wide32(text);
        if (text.size() + 1 < 32) units[text.size() + 1] = after;  // bytes after the terminator
        std::vector<uint8_t> bytes;
        for (char16_t unit : units) {
            bytes.push_back(static_cast<uint8_t>(unit));
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
        return bytes;
    };
    EXPECT_TRUE(WideFieldsEqual(field(u"key", 0).data(), field(u"key", u'x').data(), 32));
    EXPECT_TRUE(WideFieldsEqual(field(u"", 0).data(), field(u"", u'y').data(), 32));
    EXPECT_FALSE(WideFieldsEqual(field(u"key", 0).data(), field(u"Key", 0).data(), 32));
    EXPECT_FALSE(WideFieldsEqual(field(u"key", 0).data(), field(u"keys", 0).data(), 32));
    std::u16string full(32, u'f');
    EXPECT_TRUE(WideFieldsEqual(field(full, 0).data(), field(full, 0).data(), 32));
    EXPECT_FALSE(WideFieldsEqual(field(full, 0).data(), field(std::u16string(31, u'f'), 0).data(), 32));
}

}  // namespace
