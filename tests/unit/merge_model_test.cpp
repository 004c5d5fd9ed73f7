// merge_model_test.cpp -- the merge's override test against the plainest model
// of it, every base entry compared with every companion entry, on many random
// pairs full of duplicate, empty and field-filling keys.
#include <gtest/gtest.h>

#include <random>

#include "common/byte_order.h"
#include "data_file_builder.h"
#include "datafile/entry_overrides.h"
#include "datafile/format.h"
#include "image_copy.h"

namespace {

// One string's first units: prefixes whose terminators fall on either side
// of each boundary between the sixteen-byte blocks a key is read in.
std::u16string Prefix(std::size_t units)
{
    return std::u16string(u"pqrstuvwxyzPQRSTUVWXYZ0123456789").substr(0, units);
}

// Few distinct keys, so that matches, duplicates and hash-table neighbours are
// common; two of them fill the field and differ only in their last unit, and
// the prefixes differ from one another only where the shorter one ends.
const std::u16string kKeys[] = {u"",
                                u"a",
                                u"b",
                                u"ab",
                                u"ba",
                                u"A",
                                std::u16string(32, u'k'),
                                std::u16string(31, u'k') + u"K",
                                std::u16string(31, u'k'),
                                Prefix(7),
                                Prefix(8),
                                Prefix(9),
                                Prefix(15),
                                Prefix(16),
                                Prefix(17),
                                Prefix(24),
                                Prefix(31),
                                Prefix(32)};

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
        if (key1.size() + 1 < 32 && junk(random)) {
            entry.SetUnit("keyName1", key1.size() + 1, u'#');
        }
        if (key2.size() + 1 < 32 && junk(random)) {
            entry.SetUnit("keyName2", 31, u'%');
        }
        spec.entries.push_back(entry);
    }
    return zem::BuildDataFile(spec);
}

const uint8_t *Entry(const uint8_t *image, uint32_t index)
{
    return image + zem::format::kHeaderSize + zem::format::kEntrySize * index;
}

uint32_t Count(const uint8_t *image)
{
    return zem::ReadLittleEndian32(image + zem::format::HeaderField("entryCount").offset);
}

// The model: the first companion entry, in file order, whose keyName1 or
// keyName2 equals the base entry's (keyName1 where both do), and that key.
struct ModelMatch {
    uint32_t entryPlusOne = 0;
    zem::MatchedKey key = zem::MatchedKey::None;
};

ModelMatch FirstOverride(const uint8_t *companion, const uint8_t *base, uint32_t baseEntry)
{
    for (uint32_t j = 0; j < Count(companion); j++) {
        if (zem::WideFieldsEqual(Entry(companion, j), Entry(base, baseEntry), 32)) {
            return {j + 1, zem::MatchedKey::KeyName1};
        }
        if (zem::WideFieldsEqual(Entry(companion, j) + 64, Entry(base, baseEntry) + 64, 32)) {
            return {j + 1, zem::MatchedKey::KeyName2};
        }
    }
    return {};
}

bool Overrides(const uint8_t *companion, uint32_t companionEntry, const uint8_t *base, uint32_t baseEntry,
               zem::MatchedKey key)
{
    uint32_t offset = key == zem::MatchedKey::KeyName1 ? 0 : 64;
    return zem::WideFieldsEqual(Entry(companion, companionEntry) + offset, Entry(base, baseEntry) + offset, 32);
}

TEST(MergeModelTest, TheFastOverrideTestAgreesWithEveryPairCompared)
{
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::size_t> size(1, 256);
    for (int round = 0; round < 400; round++) {
        zem::OwnedImage companion = support::ImageCopy(RandomSet(random, size(random), 2));
        zem::OwnedImage base = support::ImageCopy(RandomSet(random, size(random), 1));
        zem::OverrideMarks forMerge, firstMatch;
        uint32_t merged = zem::CountMergedEntries(companion.get(), base.get(), forMerge);
        uint32_t inspected =
            zem::CountMergedEntries(companion.get(), base.get(), firstMatch, 256, zem::OverrideDetail::FirstMatch);

        uint32_t survivors = 0;
        for (uint32_t i = 0; i < Count(base.get()); i++) {
            ModelMatch expected = FirstOverride(companion.get(), base.get(), i);
            // The merge knows which entries go, each with one entry that
            // overrides it; an inspection names the first.
            ASSERT_EQ(forMerge.replacedBy[i] != 0, expected.entryPlusOne != 0)
                << "round " << round << ", base entry " << i;
            if (forMerge.replacedBy[i] != 0) {
                uint32_t by = forMerge.replacedBy[i] - 1u;
                ASSERT_TRUE(Overrides(companion.get(), by, base.get(), i, zem::MatchedKey::KeyName1) ||
                            Overrides(companion.get(), by, base.get(), i, zem::MatchedKey::KeyName2))
                    << "round " << round << ", base entry " << i;
            }
            ASSERT_EQ(firstMatch.replacedBy[i], expected.entryPlusOne) << "round " << round << ", base entry " << i;
            ASSERT_EQ(firstMatch.key[i], expected.key) << "round " << round << ", base entry " << i;
            survivors += expected.entryPlusOne != 0 ? 0 : 1;
        }
        ASSERT_EQ(merged, Count(companion.get()) + survivors) << "round " << round;
        ASSERT_EQ(inspected, merged) << "round " << round;
    }
}

TEST(MergeModelTest, FieldsCompareUpToTheTerminatorOrTheirWholeLength)
{
    auto field = [](const std::u16string &text, char16_t after) {
        zem::EntrySpec entry;
        entry.SetWide("keyName1", text);
        if (text.size() + 1 < 32) {
            entry.SetUnit("keyName1", text.size() + 1, after);  // after the terminator
        }
        std::span<const uint8_t> field = entry.Bytes("keyName1");
        return std::vector<uint8_t>(field.begin(), field.end());
    };
    EXPECT_TRUE(zem::WideFieldsEqual(field(u"key", 0).data(), field(u"key", u'x').data(), 32));
    EXPECT_TRUE(zem::WideFieldsEqual(field(u"", 0).data(), field(u"", u'y').data(), 32));
    EXPECT_FALSE(zem::WideFieldsEqual(field(u"key", 0).data(), field(u"Key", 0).data(), 32));
    EXPECT_FALSE(zem::WideFieldsEqual(field(u"key", 0).data(), field(u"keys", 0).data(), 32));
    std::u16string full(32, u'f');
    EXPECT_TRUE(zem::WideFieldsEqual(field(full, 0).data(), field(full, 0).data(), 32));
    EXPECT_FALSE(zem::WideFieldsEqual(field(full, 0).data(), field(std::u16string(31, u'f'), 0).data(), 32));
}

}  // namespace
