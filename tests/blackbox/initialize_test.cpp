// initialize_test.cpp -- filling the entry-point table through both exports.
#include <algorithm>
#include <cstring>
#include <vector>

#include "blackbox.h"
#include "zem_version.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// A nonzero fill, so that after a call a byte shows what happened to it: still 0xA5 means it was
// not written, 0 means it was cleared.
constexpr uint8_t kPoisonByte = 0xA5;

// One export to run the tests against; `name` becomes the last part of the test's name, so it must
// be letters, digits or underscores.
struct TableCase {
    const char *name;
    bool wide;
};

class InitializeTest : public ::testing::TestWithParam<TableCase> {
protected:
    // Takes a void pointer so that raw byte buffers and impossible addresses can stand for a
    // table. The last error is poisoned right before the call, so a code left by an earlier call
    // cannot pass for this one's.
    ZEM_BOOL Initialize(void *table)
    {
        ZEM_PFN_INITIALIZE initialize = GetParam().wide ? host::Zem().initializeW : host::Zem().initializeA;
        host::SetLastError(host::kPoisonError);
        return initialize(static_cast<ZEM_FUNCTION_TABLE *>(table));
    }
};

TEST_P(InitializeTest, RefusesANullTable)
{
    EXPECT_FALSE(Initialize(nullptr));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
}

// A table whose size word would run past the end of the address space: no
// system has memory there, natively the one table besides null refused unread.
TEST_P(InitializeTest, RefusesATableThatWrapsAroundTheAddressSpace)
{
    // ~1 is the last address but one. A four-byte size word there would cover ...FE and ...FF and
    // then wrap round to addresses 0 and 1.
    EXPECT_FALSE(Initialize(reinterpret_cast<void *>(~static_cast<uintptr_t>(1))));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
}

TEST_P(InitializeTest, RefusesATableOneByteTooSmallAndLeavesItAlone)
{
    uint8_t memory[64];
    std::memset(memory, kPoisonByte, sizeof memory);
    ZEM_DWORD tooSmall = sizeof(ZEM_FUNCTION_TABLE) - 1;
    std::memcpy(memory, &tooSmall, sizeof tooSmall);
    // Copied after the size word is in place, so the comparison below covers that word as well as
    // the poison behind it.
    uint8_t before[64];
    std::memcpy(before, memory, sizeof memory);

    EXPECT_FALSE(Initialize(memory));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(std::memcmp(memory, before, sizeof memory), 0);
}

#if defined(_WIN32)
// Windows probes the table's memory; natively only a null table is refused.
TEST_P(InitializeTest, RefusesATableThatIsNotWritable)
{
    // The size word is valid and there is room for 64 bytes, which leaves the write protection of
    // constant data as the reason to refuse.
    static const ZEM_DWORD kReadOnly[16] = {sizeof(ZEM_FUNCTION_TABLE)};
    EXPECT_FALSE(Initialize(const_cast<ZEM_DWORD *>(kReadOnly)));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);

    // Not null, but within the lowest 64 KiB, which Windows keeps unmapped in a process.
    EXPECT_FALSE(Initialize(reinterpret_cast<void *>(static_cast<uintptr_t>(0x1000))));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
}

// A table whose first bytes are writable and whose last are not: all cbSize
// bytes are probed, not only the size word or the library's own table size.
TEST_P(InitializeTest, RefusesATableThatRunsIntoMemoryItCannotWrite)
{
    struct Case {
        std::size_t writable;  // bytes of the table before the inaccessible page
        ZEM_DWORD cbSize;
    };
    // In turn: only the size word can be written; all but the table's last byte can; the library's
    // own table fits, but the declared 64 bytes run on into the inaccessible page.
    const Case kCases[] = {
        {sizeof(ZEM_DWORD), sizeof(ZEM_FUNCTION_TABLE)},
        {sizeof(ZEM_FUNCTION_TABLE) - 1, sizeof(ZEM_FUNCTION_TABLE)},
        {sizeof(ZEM_FUNCTION_TABLE), 64},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.writable << " of " << c.cbSize << " bytes writable");
        blackbox::GuardedPage page;
        uint8_t *table = page.Before(c.writable);
        std::memset(table, kPoisonByte, c.writable);
        std::memcpy(table, &c.cbSize, sizeof c.cbSize);
        // Only the writable part is copied, since reading on into the guarded page would fault.
        std::vector<uint8_t> before(table, table + c.writable);

        EXPECT_FALSE(Initialize(table));
        EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
        EXPECT_EQ(std::vector<uint8_t>(table, table + c.writable), before);
    }

    // The same placement with every declared byte writable is filled.
    blackbox::GuardedPage page;
    uint8_t *table = page.Before(sizeof(ZEM_FUNCTION_TABLE));
    ZEM_DWORD size = sizeof(ZEM_FUNCTION_TABLE);
    std::memcpy(table, &size, sizeof size);
    EXPECT_TRUE(Initialize(table));
}

TEST_P(InitializeTest, RefusesAReadOnlyTableAndLeavesItAlone)
{
    blackbox::GuardedPage page;
    uint8_t *table = page.Before(64);
    std::memset(table, kPoisonByte, 64);
    ZEM_DWORD size = sizeof(ZEM_FUNCTION_TABLE);
    std::memcpy(table, &size, sizeof size);
    std::vector<uint8_t> before(table, table + 64);
    // Must follow the fill and the copy, because a write from the test itself would fault from
    // here on. The size word stays readable, so the refusal has to come from the missing write
    // access.
    page.MakeReadOnly();

    EXPECT_FALSE(Initialize(table));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(std::vector<uint8_t>(table, table + 64), before);
}
#endif

TEST_P(InitializeTest, FillsATableOfExactlyItsSize)
{
    ZEM_FUNCTION_TABLE table;
    std::memset(&table, kPoisonByte, sizeof table);
    table.cbSize = sizeof table;

    ASSERT_TRUE(Initialize(&table));
    EXPECT_EQ(table.cbSize, sizeof(ZEM_FUNCTION_TABLE));
    EXPECT_NE(table.pfnOpen, nullptr);
    EXPECT_NE(table.pfnClose, nullptr);
    EXPECT_NE(table.pfnGetInfo, nullptr);
    EXPECT_NE(table.pfnEnumEntries, nullptr);
}

TEST_P(InitializeTest, ClearsALargerTableAndReportsItsOwnSize)
{
    // 64 bytes declared as the table and 8 more as a guard that the call must not touch.
    uint8_t memory[64 + 8];
    std::memset(memory, kPoisonByte, sizeof memory);
    ZEM_DWORD declared = 64;
    std::memcpy(memory, &declared, sizeof declared);

    ASSERT_TRUE(Initialize(memory));
    ZEM_FUNCTION_TABLE table;
    // Copied into a real table because the byte buffer promises no alignment for its fields.
    std::memcpy(&table, memory, sizeof table);
    // The field goes in as the caller's size, 64, and comes back as the size the library filled.
    EXPECT_EQ(table.cbSize, sizeof(ZEM_FUNCTION_TABLE));
    for (std::size_t i = sizeof(ZEM_FUNCTION_TABLE); i < 64; i++) {
        EXPECT_EQ(memory[i], 0) << "byte " << i;
    }
    for (std::size_t i = 64; i < sizeof memory; i++) {
        EXPECT_EQ(memory[i], kPoisonByte) << "byte " << i << " lies beyond the table";
    }
}

TEST_P(InitializeTest, ClearsUpToTheLargestTableSizeAndRefusesMore)
{
    // Room for the largest declared size and a guard after it. A size no table
    // has (all ones would clear 4 GiB natively, where nothing probes it) is
    // refused before a byte is written, on every system alike.
    std::vector<uint8_t> memory(ZEM_MAX_TABLE_SIZE + 8, kPoisonByte);
    // The first size is one past the limit and still lies inside the buffer, so a stray clear of
    // that length would show in the comparison. Each refusal leaves the poison whole for the next
    // size and for the accepted one after the loop.
    for (ZEM_DWORD declared : {ZEM_MAX_TABLE_SIZE + 1, 0x10000u, 0xFFFFFFFFu}) {
        std::memcpy(memory.data(), &declared, sizeof declared);
        const std::vector<uint8_t> before = memory;
        EXPECT_FALSE(Initialize(memory.data())) << declared;
        EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER) << declared;
        EXPECT_EQ(memory, before) << declared;
    }
    ZEM_DWORD largest = ZEM_MAX_TABLE_SIZE;
    std::memcpy(memory.data(), &largest, sizeof largest);
    ASSERT_TRUE(Initialize(memory.data()));
    // The number of zero bytes behind the library's table equals the length of that range only if
    // every byte in it was cleared.
    EXPECT_EQ(std::count(memory.begin() + sizeof(ZEM_FUNCTION_TABLE), memory.begin() + ZEM_MAX_TABLE_SIZE, 0),
              static_cast<std::ptrdiff_t>(ZEM_MAX_TABLE_SIZE - sizeof(ZEM_FUNCTION_TABLE)));
    EXPECT_EQ(memory[ZEM_MAX_TABLE_SIZE], kPoisonByte);
}

// Runs each InitializeTest case once per export, as in
// BothExports/InitializeTest.RefusesANullTable/wide.
INSTANTIATE_TEST_SUITE_P(BothExports, InitializeTest,
                         ::testing::Values(TableCase{"narrow", false}, TableCase{"wide", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The name passed to open is the one argument whose character type differs. The other slots are
// the same functions, so a handle opened through one table can be closed through the other.
TEST(InitializeBothTest, TablesDifferOnlyInTheOpenSlot)
{
    ZEM_FUNCTION_TABLE narrow = host::NarrowTable();
    ZEM_FUNCTION_TABLE wide = host::WideTable();
    EXPECT_NE(narrow.pfnOpen, wide.pfnOpen);
    EXPECT_EQ(narrow.pfnClose, wide.pfnClose);
    EXPECT_EQ(narrow.pfnGetInfo, wide.pfnGetInfo);
    EXPECT_EQ(narrow.pfnEnumEntries, wide.pfnEnumEntries);
}

#if defined(_WIN32)
TEST(VersionResourceTest, TheDllCarriesTheProjectVersion)
{
    // Finds the DLL only if it is already loaded, and takes no reference, so there is nothing to
    // free.
    HMODULE module = GetModuleHandleA("zem.dll");
    ASSERT_NE(module, nullptr);
    char path[MAX_PATH];
    ASSERT_NE(GetModuleFileNameA(module, path, sizeof path), 0u);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    ASSERT_NE(size, 0u);
    std::vector<uint8_t> data(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, data.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
    // Each 32-bit half packs two numbers: version 1.2.3 has 0x00010002 in the MS half and 3 in the
    // high word of the LS half.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), ZEM_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), ZEM_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), ZEM_VERSION_PATCH);
    // The license, as the resource's LegalCopyright (U.S. English, Unicode).
    char *copyright = nullptr;
    ASSERT_TRUE(VerQueryValueA(data.data(), "\\StringFileInfo\\040904B0\\LegalCopyright",
                               reinterpret_cast<void **>(&copyright), &length));
    EXPECT_STREQ(copyright, "Copyright (c) 2026 the zem authors; MIT License");
}
#endif

}  // namespace
