// open_close_test.cpp -- finding, reading and releasing data files through the table.
#include <cstdlib>
#include <cstring>

#include "blackbox.h"

namespace {

using blackbox::InDataFolder;
using blackbox::InScratch;
using blackbox::OpenNarrow;
using blackbox::OpenWide;
using blackbox::TestFile;
using blackbox::UniqueName;

const HZEMDATA kPoisonHandle = reinterpret_cast<HZEMDATA>(static_cast<uintptr_t>(0x5A5A5A50));

std::vector<uint8_t> ValidFile(uint8_t code1 = 7, std::size_t entries = 2)
{
    return zem::BuildDataFile(zem::MakeDataSet(code1, 3, u"open test", entries));
}

void ExpectImageIsFile(HZEMDATA handle, const std::vector<uint8_t> &file)
{
    EXPECT_EQ(blackbox::HandleBytes(handle, file.size()), file);
}

TEST(OpenTest, RefusesNullArgumentsAndLeavesTheHandleAlone)
{
    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table.pfnOpen(nullptr, "anything.zem"));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);

    HZEMDATA handle = kPoisonHandle;
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table.pfnOpen(&handle, nullptr));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(handle, kPoisonHandle);
}

TEST(OpenTest, WideNameThatCannotBeConvertedLeavesTheHandleAlone)
{
    ZEM_FUNCTION_TABLE table = host::WideTable();
    HZEMDATA handle = kPoisonHandle;
    EXPECT_FALSE(table.pfnOpen(&handle, nullptr));
    EXPECT_EQ(handle, kPoisonHandle);

    // 300 units do not fit the 260-byte conversion buffer.
    std::vector<ZEM_WCHAR> longName(300, ZEM_WCHAR('w'));
    longName.push_back(0);
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table.pfnOpen(&handle, longName.data()));
    EXPECT_EQ(host::LastError(), host::kErrorInsufficientBuffer);
    EXPECT_EQ(handle, kPoisonHandle);
}

TEST(OpenTest, OpensAnAbsolutePathAndTheHandleShowsTheFileBytes)
{
    std::vector<uint8_t> bytes = ValidFile();
    TestFile file(InScratch("absolute.zem"), bytes);

    blackbox::OpenResult opened = OpenNarrow(file.path());
    ASSERT_TRUE(opened.ok) << "last error " << opened.error;
    ExpectImageIsFile(opened.handle, bytes);
    EXPECT_TRUE(host::NarrowTable().pfnClose(opened.handle));
}

TEST(OpenTest, OpensABareNameFromTheDataFolderNarrowAndWide)
{
    std::string name = UniqueName("installed.zem");
    std::vector<uint8_t> bytes = ValidFile();
    TestFile file(InDataFolder(name), bytes);

    for (const blackbox::OpenResult &opened :
         {OpenNarrow(name), OpenWide(blackbox::Widen(name))}) {
        ASSERT_TRUE(opened.ok) << "last error " << opened.error;
        ExpectImageIsFile(opened.handle, bytes);
        EXPECT_TRUE(host::NarrowTable().pfnClose(opened.handle));
    }
}

TEST(OpenTest, ANameThatExistsInTheCurrentFolderWinsOverTheDataFolder)
{
    std::string name = UniqueName("both.zem");
    std::vector<uint8_t> local = ValidFile(1);
    TestFile installed(InDataFolder(name), ValidFile(2));
    TestFile here(InScratch(name), local);
    host::InScratchFolder inScratch;

    blackbox::OpenResult opened = OpenNarrow(name);
    ASSERT_TRUE(opened.ok) << "last error " << opened.error;
    ExpectImageIsFile(opened.handle, local);
    host::NarrowTable().pfnClose(opened.handle);
}

TEST(OpenTest, AMissingBareNameFailsWithTheFileOpenError)
{
    blackbox::OpenResult opened = OpenNarrow(UniqueName("nowhere.zem"));
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.error, host::kErrorFileNotFound);
    EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
}

TEST(OpenTest, PathsThatDoNotFitAreRefusedNotCut)
{
    // A bare name too long for the driver directory, "\3\" and itself.
    EXPECT_EQ(OpenNarrow(std::string(300, 'n')).handle, ZEM_INVALID_DATA_HANDLE);

    // An existing file named by a relative path of 260 characters or more.
    TestFile file(InScratch("long.zem"), ValidFile());
    host::InScratchFolder inScratch;
    std::string longPath;
    while (longPath.size() < 260) longPath += std::string(".") + host::Separator();
    longPath += "long.zem";
    blackbox::OpenResult opened = OpenNarrow(longPath);
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
}

TEST(OpenTest, AnEmptyNameNamesTheDataFolderItselfAndIsRefused)
{
    // The fuzzer's first finding: an empty name makes the path the driver
    // directory, "\3\" and nothing, built by appends of short strings.
    for (const blackbox::OpenResult &opened : {OpenNarrow(""), OpenWide(u"")}) {
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, host::kErrorAccessDenied);
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
    }
}

TEST(OpenTest, RefusesAFolder)
{
    blackbox::OpenResult opened = OpenNarrow(host::ScratchFolder());
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.error, host::kErrorAccessDenied);
    EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
}

TEST(OpenTest, RefusesAnEmptyFile)
{
    TestFile file(InScratch("empty.zem"), {});
    blackbox::OpenResult opened = OpenNarrow(file.path());
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
}

#if !defined(_WIN32)
TEST(OpenTest, NativeBareNameWithoutADriverDirectoryFails)
{
    std::string saved = std::getenv("ZEM_PRINTER_DRIVER_DIR");
    unsetenv("ZEM_PRINTER_DRIVER_DIR");
    blackbox::OpenResult unset = OpenNarrow("bare.zem");
    setenv("ZEM_PRINTER_DRIVER_DIR", "", 1);
    blackbox::OpenResult empty = OpenNarrow("bare.zem");
    setenv("ZEM_PRINTER_DRIVER_DIR", saved.c_str(), 1);

    for (const blackbox::OpenResult &opened : {unset, empty}) {
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, ZEM_ERROR_ENVVAR_NOT_FOUND);
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
    }
}
#endif

TEST(CloseTest, RefusesValuesThatAreNotOpenImages)
{
    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    std::vector<uint8_t> bytes = ValidFile();
    // A copy of a valid file in memory the library never issued.
    blackbox::Lookalike lookalike(bytes);

    for (HZEMDATA handle : {HZEMDATA(nullptr), ZEM_INVALID_DATA_HANDLE,
                            lookalike.handle()}) {
        host::SetLastError(host::kPoisonError);
        EXPECT_FALSE(table.pfnClose(handle));
        EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_HANDLE);
    }
}

TEST(CloseTest, ASecondCloseOfTheSameHandleIsRefused)
{
    TestFile file(InScratch("twice.zem"), ValidFile());
    blackbox::OpenResult opened = OpenNarrow(file.path());
    ASSERT_TRUE(opened.ok);
    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    EXPECT_TRUE(table.pfnClose(opened.handle));
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table.pfnClose(opened.handle));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_HANDLE);
}

}  // namespace
