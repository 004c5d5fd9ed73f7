// open_close_test.cpp -- finding, reading and releasing data files through the table.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "blackbox.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "forked_child.h"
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

    // A handle pointer whose bytes would run past the end of the address space.
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table.pfnOpen(reinterpret_cast<HZEMDATA *>(~static_cast<uintptr_t>(1)), "anything.zem"));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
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

    for (const blackbox::OpenResult &opened : {OpenNarrow(name), OpenWide(blackbox::Widen(name))}) {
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

// A name that names nothing fails with the code of the last open tried, the
// one in the driver folder: the file missing (2), or a folder on the way to it
// missing (3, ERROR_PATH_NOT_FOUND), which POSIX does not tell apart.
struct MissingNameCase {
    const char *name;
    std::string (*path)();
    uint32_t error;
};

void PrintTo(const MissingNameCase &c, std::ostream *os) { *os << c.name; }

const MissingNameCase kMissingNames[] = {
    {"TheFile", [] { return UniqueName("nowhere.zem"); }, host::kErrorFileNotFound},
    {"AFolderOnTheWay", [] { return UniqueName("no-folder") + host::Separator() + "nowhere.zem"; },
     host::kErrorPathNotFound},
    {"AFolderOnTheWayOfAFullPath",
     [] { return InScratch(UniqueName("no-folder") + host::Separator() + "nowhere.zem"); }, host::kErrorPathNotFound},
};

class MissingNameTest : public ::testing::TestWithParam<MissingNameCase> {};

TEST_P(MissingNameTest, FailsWithTheCodeOfWhatIsMissing)
{
    blackbox::OpenResult opened = OpenNarrow(GetParam().path());
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.error, GetParam().error);
    EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(Missing, MissingNameTest, ::testing::ValuesIn(kMissingNames),
                         [](const auto &info) { return std::string(info.param.name); });

// A bare name with a folder in it that the current folder lacks ("no such
// folder", not "no such file") names nothing here, so it is looked up in the
// data folder, where the folder and the file are.
TEST(OpenTest, ANameWhoseFolderIsMissingHereOpensFromTheDataFolder)
{
    std::string folder = UniqueName("sub");
    std::string name = folder + host::Separator() + "x.zem";
    host::MakeFolder(InDataFolder(folder));
    std::vector<uint8_t> bytes = ValidFile(5);
    {
        TestFile installed(InDataFolder(name), bytes);
        host::InScratchFolder inScratch;
        for (const blackbox::OpenResult &opened : {OpenNarrow(name), OpenWide(blackbox::Widen(name))}) {
            ASSERT_TRUE(opened.ok) << "last error " << opened.error;
            ExpectImageIsFile(opened.handle, bytes);
            host::NarrowTable().pfnClose(opened.handle);
        }
    }
    std::error_code ignored;
    std::filesystem::remove(InDataFolder(folder), ignored);
}

// "No defined code" in zem.h: the library sets none. A system call that
// failed on the way may have left its own code (the open of a bare name in
// the current folder, or on Windows the file functions), but never one of the
// library's; natively, where none failed, the value the host set stays.
void ExpectNoCodeOfTheLibrary(const blackbox::OpenResult &opened)
{
    for (uint32_t own : {ZEM_ERROR_INVALID_HANDLE, ZEM_ERROR_INVALID_PARAMETER, ZEM_ERROR_INSUFFICIENT_BUFFER,
                         ZEM_ERROR_INVALID_LEVEL}) {
        EXPECT_NE(opened.error, own);
    }
}

void ExpectLeftAsSet(const blackbox::OpenResult &opened)
{
#if defined(_WIN32)
    ExpectNoCodeOfTheLibrary(opened);
#else
    EXPECT_EQ(opened.error, host::kPoisonError);
#endif
}

// "./" repeated (".\" on Windows): a relative name of the folder it is used
// in, `length` characters long.
std::string CurrentFolderPrefix(std::size_t length)
{
    std::string prefix;
    while (prefix.size() < length) {
        prefix += std::string(".") + host::Separator();
    }
    return prefix;
}

// The path limit: a full path of 259 characters and its terminator. A path
// that does not fit is refused, never cut: each longer name below begins with
// the 259 characters that name the first file, which the open must not take.
// "Left as set": no defined code (ExpectLeftAsSet).
enum class PathOutcome {
    OpensTheFirstFile,
    RefusedLeftAsSet,
    RefusedWithNoCode,        // after a system call on the way failed
    RefusedUnconverted,       // the wide name needs 261 bytes: 122, handle never written
    RefusedNoDriverDirectory  // the directory itself does not fit: 122
};

// How the case's path is made.
enum class PathKind {
    CurrentFolder,    // the name itself, relative to the current folder: `length` characters
    DriverFolder,     // a bare name, with a driver directory such that it, "/3/" and the name are `length`
    DriverDirectory,  // a driver directory of `length` characters, and the bare name "bare.zem"
    LongBareName,     // a bare name of `length` characters that names nothing, in the usual driver folder
};

struct PathLimitCase {
    const char *name;
    PathKind kind;
    bool wide;
    std::size_t length;
    PathOutcome expected;
};

void PrintTo(const PathLimitCase &c, std::ostream *os) { *os << c.name; }

const PathLimitCase kPathLimits[] = {
    {"Relative259Opens", PathKind::CurrentFolder, false, 259, PathOutcome::OpensTheFirstFile},
    {"Relative260", PathKind::CurrentFolder, false, 260, PathOutcome::RefusedLeftAsSet},
    // (Under Wine the ANSI file functions refuse names past 260 characters
    // themselves, so there only the 260-character name meets the library's
    // own limit.)
    {"Relative266", PathKind::CurrentFolder, false, 266, PathOutcome::RefusedLeftAsSet},
    {"Relative300", PathKind::CurrentFolder, false, 300, PathOutcome::RefusedLeftAsSet},
    {"Wide259Opens", PathKind::CurrentFolder, true, 259, PathOutcome::OpensTheFirstFile},
    {"Wide260", PathKind::CurrentFolder, true, 260, PathOutcome::RefusedUnconverted},
    // (A component of 300 characters is too long for the system's own look at
    // the name too, which leaves its code: 206 natively.)
    {"BareNameOf300", PathKind::LongBareName, false, 300, PathOutcome::RefusedWithNoCode},
#if !defined(_WIN32)
    {"DriverFolderPath259Opens", PathKind::DriverFolder, false, 259, PathOutcome::OpensTheFirstFile},
    {"DriverFolderPath260", PathKind::DriverFolder, false, 260, PathOutcome::RefusedWithNoCode},
    {"DriverDirectoryOf259", PathKind::DriverDirectory, false, 259, PathOutcome::RefusedWithNoCode},
    {"DriverDirectoryOf260", PathKind::DriverDirectory, false, 260, PathOutcome::RefusedNoDriverDirectory},
#endif
};

class PathLimitTest : public ::testing::TestWithParam<PathLimitCase> {};

TEST_P(PathLimitTest, APathThatDoesNotFitIsRefusedNeverCut)
{
    const PathLimitCase &c = GetParam();
    const std::string kFirst = "cut.zem";
    std::vector<uint8_t> first = ValidFile(1);
    std::vector<std::unique_ptr<TestFile>> files;
    host::InScratchFolder inScratch;
    std::string name;
    std::string driverDirectory;  // natively, the one the case sets, if any
    switch (c.kind) {
    case PathKind::LongBareName: name = std::string(c.length, 'n'); break;
    case PathKind::CurrentFolder:
    case PathKind::DriverFolder: {
        // The folder of the first file, and the part of the path before it.
        std::string folder = host::ScratchFolder();
        std::string head = CurrentFolderPrefix(259 - kFirst.size());
        if (c.kind == PathKind::DriverFolder) {
            driverDirectory = host::ScratchFolder() + "/drivers-";
            driverDirectory += std::string(259 - 3 - kFirst.size() - driverDirectory.size(), 'd');
            folder = driverDirectory + "/3";
            host::MakeFolder(folder);
            head = driverDirectory + "/3/";
        }
        ASSERT_EQ(head.size() + kFirst.size(), 259u);
        files.push_back(std::make_unique<TestFile>(folder + host::Separator() + kFirst, first));
        std::string tail = c.length > 259 ? "-" + std::string(c.length - 260, 'x') : "";
        if (!tail.empty()) {
            files.push_back(std::make_unique<TestFile>(folder + host::Separator() + kFirst + tail, ValidFile(2)));
        }
        name = (c.kind == PathKind::CurrentFolder ? head : std::string()) + kFirst + tail;
        ASSERT_EQ(head.size() + kFirst.size() + tail.size(), c.length);
        break;
    }
    case PathKind::DriverDirectory:
        driverDirectory = "/" + std::string(c.length - 1, 'd');
        name = "bare.zem";
        break;
    }
#if !defined(_WIN32)
    std::unique_ptr<blackbox::DriverDirectoryAs> settingDriverDirectory;
    if (!driverDirectory.empty()) {
        settingDriverDirectory = std::make_unique<blackbox::DriverDirectoryAs>(driverDirectory);
    }
#endif

    blackbox::OpenResult opened = c.wide ? OpenWide(blackbox::Widen(name)) : OpenNarrow(name);
    switch (c.expected) {
    case PathOutcome::OpensTheFirstFile:
        ASSERT_TRUE(opened.ok) << "last error " << opened.error;
        ExpectImageIsFile(opened.handle, first);
        host::NarrowTable().pfnClose(opened.handle);
        return;
    case PathOutcome::RefusedLeftAsSet:
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
        ExpectLeftAsSet(opened);
        return;
    case PathOutcome::RefusedWithNoCode:
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
        ExpectNoCodeOfTheLibrary(opened);
        return;
    case PathOutcome::RefusedUnconverted:
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, ZEM_ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(opened.handle, HZEMDATA(nullptr)) << "the handle is never written";
        return;
    case PathOutcome::RefusedNoDriverDirectory:
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, ZEM_ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
        return;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathLimitTest, ::testing::ValuesIn(kPathLimits),
                         [](const auto &info) { return std::string(info.param.name); });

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
    if (pipe(channel) != 0) {
        return false;
    }
    std::fflush(nullptr);  // the child's exit must not write the parent's output again
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        blackbox::OpenResult opened{};
        bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 && geteuid() != 0;
        if (dropped) {
            opened = OpenNarrow(name);
        }
        char message[1 + sizeof opened];
        message[0] = dropped ? 1 : 0;
        std::memcpy(message + 1, &opened, sizeof opened);
        ssize_t written = write(channel[1], message, sizeof message);
        support::EndForkedChild(written == static_cast<ssize_t>(sizeof message) ? 0 : 1);
    }
    close(channel[1]);
    char message[1 + sizeof result] = {};
    ssize_t got = child < 0 ? -1 : read(channel[0], message, sizeof message);
    close(channel[0]);
    int status = 0;
    if (child > 0) {
        waitpid(child, &status, 0);
    }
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
    if (expected != 0) {
        opened = OpenNarrow(name);
    }
#else
    // Only an unprivileged process notices an unreadable file.
    if (expected != 0 && !OpenUnprivileged(name, opened)) {
        expected = 0;
    }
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
    if (expected == 0) {
        GTEST_SKIP() << "this system cannot make such a name";
    }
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
    if (!ran) {
        GTEST_SKIP() << "no unprivileged process could be made to run the open";
    }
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
    ExpectLeftAsSet(opened);
}

#if !defined(_WIN32)
TEST(OpenTest, NativeBareNameWithoutADriverDirectoryFails)
{
    auto openWithDriverDirectory = [](const std::optional<std::string> &directory) {
        blackbox::DriverDirectoryAs driverDirectory(directory);
        return OpenNarrow("bare.zem");
    };
    blackbox::OpenResult unset = openWithDriverDirectory(std::nullopt);
    blackbox::OpenResult empty = openWithDriverDirectory("");

    for (const blackbox::OpenResult &opened : {unset, empty}) {
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, ZEM_ERROR_ENVVAR_NOT_FOUND);
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
    }
}
#endif

#if !defined(_WIN32)
// A name of 260 characters or more that exists nowhere is still a name for
// the data folder: without a driver directory the open fails with the
// directory's code (the path would not have fitted either), never with what
// the caller left in the last error.
TEST(OpenTest, NativeALongNameThatExistsNowhereIsLookedUpInTheDataFolder)
{
    std::string name = UniqueName("no-folder");
    while (name.size() < 270) {
        name += "/long";
    }
    name += ".zem";
    blackbox::DriverDirectoryAs none("");
    blackbox::OpenResult opened = OpenNarrow(name);
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.error, ZEM_ERROR_ENVVAR_NOT_FOUND);
    EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
}
#endif

TEST(CloseTest, RefusesValuesThatAreNotOpenImages)
{
    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    std::vector<uint8_t> bytes = ValidFile();
    // A copy of a valid file in memory the library never issued.
    blackbox::Lookalike lookalike(bytes);

    for (HZEMDATA handle : {HZEMDATA(nullptr), ZEM_INVALID_DATA_HANDLE, lookalike.handle()}) {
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
