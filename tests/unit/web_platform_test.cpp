// web_platform_test.cpp -- the browser's platform, natively: the library's own
// open finds the files the page was given under their names, merges a base
// file with its companion among them, and fails as it does on disk for a name
// that is not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_file_builder.h"
#include "platform/platform.h"
#include "platform/web/file_store.h"
#include "zem.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace web = zem::platform::web;

class WebPlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table_.cbSize = sizeof table_;
        ASSERT_TRUE(ZEM_InitializeA(&table_));
    }
    void TearDown() override { web::ForgetFiles(); }

    void Store(const std::string &name, const Bytes &bytes)
    {
        ASSERT_TRUE(web::StoreFile(name.c_str(), bytes.data(), bytes.size())) << name;
    }

    // The entries the library shows of a name at level 1 (their keyName1s),
    // or the open's last error.
    struct Shown {
        bool opened;
        uint32_t error;
        std::vector<std::u16string> keys;
    };
    Shown Open(const char *name)
    {
        HZEMDATA data = nullptr;
        zem::platform::SetLastError(0);
        if (!table_.pfnOpen(&data, name)) {
            EXPECT_EQ(data, ZEM_INVALID_DATA_HANDLE);
            return {false, zem::platform::GetLastError(), {}};
        }
        ZEM_DWORD needed = 0, count = 0;
        table_.pfnEnumEntries(data, 1, nullptr, 0, &needed, &count);
        std::vector<ZEM_ENTRY_1> entries(count);
        EXPECT_TRUE(
            table_.pfnEnumEntries(data, 1, reinterpret_cast<uint8_t *>(entries.data()), needed, &needed, &count));
        EXPECT_TRUE(table_.pfnClose(data));
        Shown shown{true, 0, {}};
        for (const ZEM_ENTRY_1 &entry : entries) {
            shown.keys.emplace_back(reinterpret_cast<const char16_t *>(entry.keyName1));
        }
        return shown;
    }

    ZEM_FUNCTION_TABLE table_{};
};

zem::DataFileSpec Set(std::size_t entries, uint32_t seed) { return zem::MakeDataSet(1, 2, u"web", entries, seed); }

TEST_F(WebPlatformTest, ABaseFileMergesWithItsStoredCompanion)
{
    zem::DataFileSpec base = Set(3, 1);
    zem::DataFileSpec companion = Set(1, 2);
    companion.entries[0].CopyField("keyName1", base.entries[1]);
    Store("setad.zem", zem::BuildDataFile(base));
    Store("seted.zem", zem::BuildDataFile(companion));

    Shown shown = Open("setad.zem");
    ASSERT_TRUE(shown.opened) << shown.error;
    EXPECT_EQ(shown.keys,
              (std::vector<std::u16string>{companion.entries[0].Wide("keyName1"), base.entries[0].Wide("keyName1"),
                                           base.entries[2].Wide("keyName1")}));
    // The companion alone is no base file.
    EXPECT_EQ(Open("seted.zem").keys.size(), 1u);
}

TEST_F(WebPlatformTest, NamesThatAreNotStoredFailAsOnDisk)
{
    Store("known.zem", zem::BuildDataFile(Set(1, 1)));
    // Not a path, so the open asks for the driver folder, which the browser
    // does not have: its code stands.
    Shown shown = Open("unknown.zem");
    EXPECT_FALSE(shown.opened);
    EXPECT_EQ(shown.error, 3u);  // ERROR_PATH_NOT_FOUND
    EXPECT_FALSE(zem::platform::PathExists("unknown.zem"));
    EXPECT_TRUE(zem::platform::PathExists("known.zem"));
    zem::platform::PathBuffer folder;
    EXPECT_FALSE(zem::platform::GetDriverDirectory(folder));
}

TEST_F(WebPlatformTest, StoringAgainReplacesAndForgettingRemoves)
{
    Store("file.zem", zem::BuildDataFile(Set(1, 1)));
    Store("file.zem", zem::BuildDataFile(Set(2, 1)));
    EXPECT_EQ(Open("file.zem").keys.size(), 2u);
    web::ForgetFiles();
    EXPECT_FALSE(Open("file.zem").opened);
    std::size_t size = 7;
    EXPECT_EQ(web::StoredFile("file.zem", &size), nullptr);
}

TEST_F(WebPlatformTest, EveryOpenReleasesItsFileWhateverBecomesOfIt)
{
    Bytes damaged = zem::BuildDataFile(Set(2, 1));
    zem::PutU32(damaged, 12, 0);
    Store("damaged.zem", damaged);
    Store("empty.zem", {});
    Store("good.zem", zem::BuildDataFile(Set(1, 1)));
    // More opens than there are open-file slots: each one's slot comes back.
    for (unsigned i = 0; i < 4 * web::kMaxOpenFiles; i++) {
        Shown refused = Open("damaged.zem");
        EXPECT_FALSE(refused.opened);
        EXPECT_EQ(refused.error, static_cast<uint32_t>(ZEM_ERROR_INVALID_HANDLE));
        EXPECT_FALSE(Open("empty.zem").opened);
        ASSERT_TRUE(Open("good.zem").opened) << "open " << i;
    }
}

// A name longer than any path is kept, so that the library's open refuses it
// by its length, as it does such a path on disk.
TEST_F(WebPlatformTest, ANameLongerThanAPathIsKeptAndTheOpenRefusesIt)
{
    std::string tooLong(zem::platform::kMaxPath, 'n');
    Bytes bytes = zem::BuildDataFile(Set(1, 1));
    Store(tooLong, bytes);
    std::size_t size = 0;
    EXPECT_NE(web::StoredFile(tooLong.c_str(), &size), nullptr);
    EXPECT_EQ(size, bytes.size());
    EXPECT_FALSE(Open(tooLong.c_str()).opened);
}

TEST_F(WebPlatformTest, TheStoreRefusesWhatItCannotHold)
{
    Bytes bytes = zem::BuildDataFile(Set(1, 1));
    for (unsigned i = 0; i < web::kMaxStoredFiles; i++) {
        Store("file" + std::to_string(i) + ".zem", bytes);
    }
    EXPECT_FALSE(web::StoreFile("one-too-many.zem", bytes.data(), bytes.size()));
    // A name already held is replaced, full or not.
    Store("file0.zem", bytes);
}

}  // namespace
