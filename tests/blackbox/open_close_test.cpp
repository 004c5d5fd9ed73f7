// open_close_test.cpp -- finding, reading and releasing data files through the table.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "blackbox.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INSUFFICIENT_BUFFER);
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

// "./" repeated (".\" on Windows): a relative name of the folder it is used
// in, `length` characters long.
std::string CurrentFolderPrefix(std::size_t length)
{
    std::string prefix;
    while (prefix.size() < length) prefix += std::string(".") + host::Separator();
    return prefix;
}

TEST(OpenTest, AnExistingNameTooLongIsRefusedWhenItsFirst259CharactersNameAFile)
{
    // The 259-character name names one valid file and the longer names each
    // another; cutting a longer name to fit would open the first file. (Under
    // Wine the ANSI file functions refuse names past 260 characters
    // themselves, so there only the 260-character name meets the library's
    // own limit.)
    std::vector<uint8_t> first = ValidFile(1);
    TestFile cut(InScratch("cut.zem"), first);
    host::InScratchFolder inScratch;
    const std::string name259 = CurrentFolderPrefix(252) + "cut.zem";
    ASSERT_EQ(name259.size(), 259u);
    blackbox::OpenResult fits = OpenNarrow(name259);
    ASSERT_TRUE(fits.ok) << "last error " << fits.error;
    ExpectImageIsFile(fits.handle, first);
    host::NarrowTable().pfnClose(fits.handle);

    for (const char *tail : {"-", "-longer"}) {
        SCOPED_TRACE(tail);
        TestFile longer(InScratch(std::string("cut.zem") + tail), ValidFile(2));
        ASSERT_TRUE(std::filesystem::exists(name259 + tail));
        blackbox::OpenResult opened = OpenNarrow(name259 + tail);
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
    }
}

TEST(OpenTest, WideNamesConvertingTo259BytesOpenAndTo260AreRefusedUnconverted)
{
    std::vector<uint8_t> bytes = ValidFile();
    TestFile fitting(InScratch("wide9.zem"), bytes);
    TestFile tooLong(InScratch("wide10.zem"), ValidFile(2));
    host::InScratchFolder inScratch;
    const std::string name259 = CurrentFolderPrefix(250) + "wide9.zem";
    const std::string name260 = CurrentFolderPrefix(250) + "wide10.zem";
    ASSERT_EQ(name259.size(), 259u);
    ASSERT_EQ(name260.size(), 260u);

    blackbox::OpenResult opened = OpenWide(blackbox::Widen(name259));
    ASSERT_TRUE(opened.ok) << "last error " << opened.error;
    ExpectImageIsFile(opened.handle, bytes);
    host::WideTable().pfnClose(opened.handle);

    // With its terminator the name needs 261 bytes: the conversion fails and
    // the handle is never written (OpenWide starts it at null).
    blackbox::OpenResult refused = OpenWide(blackbox::Widen(name260));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, ZEM_ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(refused.handle, HZEMDATA(nullptr));
}

// Whether the system code page spells the name exactly, so that the narrow
// form the wide open makes of it names the same file. Natively the system
// code page is UTF-8, which spells every name.
bool CodePageSpells(const std::u16string &name)
{
#if defined(_WIN32)
    std::wstring wide(name.begin(), name.end());
    char narrow[4 * MAX_PATH];
    wchar_t back[MAX_PATH];
    return WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr) > 0 &&
           MultiByteToWideChar(CP_ACP, 0, narrow, -1, back, MAX_PATH) > 0 && wide == back;
#else
    (void)name;
    return true;
#endif
}

struct WideNameCase {
    const char *name;
    std::u16string file;
};

// Failures name the case rather than printing its units.
void PrintTo(const WideNameCase &c, std::ostream *os) { *os << c.name; }

const WideNameCase kWideNames[] = {
    {"Latin1", u"\u00E9t\u00E9.zem"},
    {"Cjk", u"\u4E2D.zem"},
    {"OutsideTheBasicPlane", u"s\U0001F600.zem"},
};

class WideNameTest : public ::testing::TestWithParam<WideNameCase> {};

// A file named beyond ASCII is found by the wide open where the system code
// page spells its name (natively the pair of surrogates becomes one four-byte
// UTF-8 sequence). Elsewhere the conversion has no exact equivalent for it, and
// the open refuses the name unconverted rather than open another.
TEST_P(WideNameTest, FindsTheFileWhereTheCodePageSpellsItsName)
{
    const std::u16string &file = GetParam().file;
    std::filesystem::path path = std::filesystem::path(host::ScratchFolder()) / std::filesystem::path(file);
    std::vector<uint8_t> bytes = ValidFile();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    blackbox::OpenResult opened = OpenWide(blackbox::Widen(host::ScratchFolder() + host::Separator()) + file);
    if (CodePageSpells(file)) {
        EXPECT_TRUE(opened.ok) << "last error " << opened.error;
        if (opened.ok) {
            ExpectImageIsFile(opened.handle, bytes);
            host::WideTable().pfnClose(opened.handle);
        }
    } else {
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, ZEM_ERROR_NO_UNICODE_TRANSLATION);
        EXPECT_EQ(opened.handle, HZEMDATA(nullptr)) << "the handle is never written";
    }
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(BeyondAscii, WideNameTest, ::testing::ValuesIn(kWideNames),
                         [](const auto &info) { return std::string(info.param.name); });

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

#if !defined(_WIN32)
// The open of `name` as an unprivileged process makes it: root searches every
// folder, so as root the open runs in a child that has given up its
// privileges first (becoming nobody), and reports back through a pipe. False
// when the child cannot give them up.
bool OpenUnprivileged(const std::string &name, blackbox::OpenResult &result)
{
    if (geteuid() != 0) {
        result = OpenNarrow(name);
        return true;
    }
    int channel[2];
    if (pipe(channel) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        blackbox::OpenResult opened{};
        bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 && geteuid() != 0;
        if (dropped) opened = OpenNarrow(name);
        char message[1 + sizeof opened];
        message[0] = dropped ? 1 : 0;
        std::memcpy(message + 1, &opened, sizeof opened);
        ssize_t written = write(channel[1], message, sizeof message);
        _exit(written == static_cast<ssize_t>(sizeof message) ? 0 : 1);
    }
    close(channel[1]);
    char message[1 + sizeof result] = {};
    ssize_t got = child < 0 ? -1 : read(channel[0], message, sizeof message);
    close(channel[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    std::memcpy(&result, message + 1, sizeof result);
    return got == static_cast<ssize_t>(sizeof message) && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           message[0] == 1;
}
#endif

// A name that exists in the current folder but cannot be opened there is
// refused with the code of that failed open: the same-named file installed in
// the data folder is never taken instead, as it would be for a name that
// exists nowhere. Each case makes the name exist in its own way and returns
// the code the open must report, or 0 to skip where the system cannot make it.
struct UnopenableCase {
    const char *name;
    uint32_t (*make)(const std::string &path);
    void (*release)();  // what make holds, let go before the name is removed
};

void HoldNothing() {}

#if defined(_WIN32)
HANDLE sharedAwayHolder = INVALID_HANDLE_VALUE;
#endif

void PrintTo(const UnopenableCase &c, std::ostream *os) { *os << c.name; }

const UnopenableCase kUnopenable[] = {
    {"AFolder",
     [](const std::string &path) -> uint32_t {
         host::MakeFolder(path);
         return host::kErrorAccessDenied;
     },
     HoldNothing},
#if defined(_WIN32)
    // Shared away: held open without FILE_SHARE_READ until the case ends.
    {"SharedAway",
     [](const std::string &path) -> uint32_t {
         host::WriteFile(path, ValidFile(1));
         sharedAwayHolder =
             CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         return sharedAwayHolder == INVALID_HANDLE_VALUE ? 0 : ERROR_SHARING_VIOLATION;
     },
     [] {
         CloseHandle(sharedAwayHolder);
         sharedAwayHolder = INVALID_HANDLE_VALUE;
     }},
#else
    // Unreadable.
    {"Unreadable",
     [](const std::string &path) -> uint32_t {
         host::WriteFile(path, ValidFile(1));
         std::filesystem::permissions(path, std::filesystem::perms::none);
         return host::kErrorAccessDenied;
     },
     HoldNothing},
#endif
};

class UnopenableNameTest : public ::testing::TestWithParam<UnopenableCase> {};

TEST_P(UnopenableNameTest, TheFailedOpenStandsAndTheDataFolderIsNotTried)
{
    std::string name = UniqueName(std::string("unopenable-") + GetParam().name + ".zem");
    TestFile installed(InDataFolder(name), ValidFile(2));
    uint32_t expected = GetParam().make(InScratch(name));
    host::InScratchFolder inScratch;
    blackbox::OpenResult opened{};
#if defined(_WIN32)
    if (expected != 0) opened = OpenNarrow(name);
#else
    // Only an unprivileged process notices an unreadable file.
    if (expected != 0 && !OpenUnprivileged(name, opened)) expected = 0;
#endif
    if (expected != 0) {
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, expected);
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
    }
    GetParam().release();
    std::error_code ignored;
    std::filesystem::permissions(InScratch(name), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(InScratch(name), ignored);
    if (expected == 0) GTEST_SKIP() << "this system cannot make such a name";
}

INSTANTIATE_TEST_SUITE_P(Ways, UnopenableNameTest, ::testing::ValuesIn(kUnopenable),
                         [](const auto &info) { return std::string(info.param.name); });

#if !defined(_WIN32)
// A name inside a folder that may not be searched cannot be examined: it may
// well exist, so the open fails with access denied and never takes the
// same-named file of the driver folder, as it would for a name that exists
// nowhere.
TEST(OpenTest, NativeANameInAFolderThatCannotBeSearchedFailsAndTheDataFolderIsNotTried)
{
    std::string folder = UniqueName("unsearchable");
    std::string name = folder + "/inside.zem";
    host::MakeFolder(InScratch(folder));
    host::MakeFolder(InDataFolder(folder));
    TestFile hidden(InScratch(name), ValidFile(1));
    TestFile installed(InDataFolder(name), ValidFile(2));
    std::filesystem::permissions(InScratch(folder), std::filesystem::perms::none);
    blackbox::OpenResult opened{};
    bool ran;
    {
        host::InScratchFolder inScratch;
        ran = OpenUnprivileged(name, opened);
    }
    std::filesystem::permissions(InScratch(folder), std::filesystem::perms::owner_all);
    if (!ran) GTEST_SKIP() << "no unprivileged process could be made to run the open";
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.error, host::kErrorAccessDenied);
    EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
}
#endif

// Wildcard characters are only characters: natively they are part of a file
// name, which the data folder holds; Windows refuses them in a name, and never
// opens a file that they would match.
TEST(OpenTest, WildcardCharactersMatchNothing)
{
    for (std::string name : {std::string("w?ld.zem"), std::string("w*ld.zem")}) {
        SCOPED_TRACE(name);
        TestFile lookalike(InScratch("w1ld.zem"), ValidFile(3));
        host::InScratchFolder inScratch;
#if defined(_WIN32)
        blackbox::OpenResult opened = OpenNarrow(name);
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, 123u) << "ERROR_INVALID_NAME";
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
#else
        std::vector<uint8_t> installed = ValidFile(4);
        TestFile file(InDataFolder(name), installed);
        blackbox::OpenResult opened = OpenNarrow(name);
        ASSERT_TRUE(opened.ok) << "last error " << opened.error;
        ExpectImageIsFile(opened.handle, installed);
        host::NarrowTable().pfnClose(opened.handle);
#endif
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

// Gives ZEM_PRINTER_DRIVER_DIR another value for one scope.
class DriverDirectoryAs {
public:
    explicit DriverDirectoryAs(const std::string &directory) : saved_(std::getenv("ZEM_PRINTER_DRIVER_DIR"))
    {
        setenv("ZEM_PRINTER_DRIVER_DIR", directory.c_str(), 1);
    }
    ~DriverDirectoryAs() { setenv("ZEM_PRINTER_DRIVER_DIR", saved_.c_str(), 1); }
    DriverDirectoryAs(const DriverDirectoryAs &) = delete;
    DriverDirectoryAs &operator=(const DriverDirectoryAs &) = delete;

private:
    std::string saved_;
};

TEST(OpenTest, NativeDriverDirectoryTooLongForABareName)
{
    // 259 characters are a directory, with no room left for "/3/" and the
    // name; 260 do not fit the directory call, which fails as
    // GetPrinterDriverDirectoryA does with too small a buffer.
    for (std::size_t length : {259u, 260u}) {
        SCOPED_TRACE(testing::Message() << "directory of " << length);
        blackbox::OpenResult opened{};
        {
            DriverDirectoryAs directory("/" + std::string(length - 1, 'd'));
            opened = OpenNarrow("bare.zem");
        }
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
        if (length == 260) {
            EXPECT_EQ(opened.error, ZEM_ERROR_INSUFFICIENT_BUFFER);
        }
    }
}

TEST(OpenTest, NativeBareNameThatFillsThePathOpensAndOneCharacterMoreDoesNot)
{
    // directory + "/3/" + "exact.zem" is 259 characters; "exact.zemx" would
    // make 260, and cut to fit it would name "exact.zem".
    std::string directory = host::ScratchFolder() + "/drivers-";
    directory += std::string(259 - directory.size() - 3 - 9, 'd');
    host::MakeFolder(directory + "/3");
    std::vector<uint8_t> bytes = ValidFile(1);
    TestFile exact(directory + "/3/exact.zem", bytes);
    TestFile longer(directory + "/3/exact.zemx", ValidFile(2));
    ASSERT_EQ(exact.path().size(), 259u);
    DriverDirectoryAs driverDirectory(directory);

    blackbox::OpenResult fits = OpenNarrow("exact.zem");
    ASSERT_TRUE(fits.ok) << "last error " << fits.error;
    ExpectImageIsFile(fits.handle, bytes);
    host::NarrowTable().pfnClose(fits.handle);

    blackbox::OpenResult tooLong = OpenNarrow("exact.zemx");
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.handle, ZEM_INVALID_DATA_HANDLE);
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
