// hostile_input_test.cpp -- files, names and caller memory made to break the
// library: FIFOs where a data file should be, wide names built of look-alike
// characters, files far larger than any data file, files that end before
// their size, copies of an image, and output words the caller cannot write.
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <thread>

#include "blackbox.h"
#include "file_writer.h"
#include "format_facts.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

using blackbox::InScratch;
using blackbox::OpenNarrow;
using blackbox::OpenWide;
using blackbox::TestFile;
using Bytes = std::vector<uint8_t>;

Bytes ValidFile(std::size_t entries = 1, uint32_t seed = 1)
{
    return zem::BuildDataFile(zem::MakeDataSet(6, 1, u"hostile", entries, seed));
}

// ---- FIFOs -------------------------------------------------------------------

// Where the FIFOs and other files only the host system makes live: natively
// the test makes them; under Wine, which cannot make them, a fixture of the
// test run has made the FIFOs fifo.zem and pipeed.zem and loop.zem, a symbolic
// link to itself, in the folder it names in ZEM_TEST_FIFO_FOLDER.
class FifoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(_WIN32)
        const char *folder = std::getenv("ZEM_TEST_FIFO_FOLDER");
        if (folder == nullptr) {
            GTEST_SKIP() << "no FIFO folder was prepared for this run";
        }
        folder_ = folder;
#else
        folder_ = InScratch("fifos");
        host::MakeFolder(folder_);
        for (const char *name : {"fifo.zem", "pipeed.zem"}) {
            std::string path = Path(name);
            ::unlink(path.c_str());
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        }
        std::string loop = Path("loop.zem");
        ::unlink(loop.c_str());
        ASSERT_EQ(::symlink("loop.zem", loop.c_str()), 0) << loop;
#endif
    }
    std::string Path(const std::string &name) const { return host::JoinPath(folder_, name); }

    std::string folder_;
};

// A FIFO with no writer would hold a read for ever: it is no disk file, and the
// open refuses it at once (natively, where it exists as a path, as no data
// file; under Wine it does not even exist as a path).
TEST_F(FifoTest, AFifoNamedByTheHostIsRefusedAtOnce)
{
    blackbox::OpenResult opened = OpenNarrow(Path("fifo.zem"));
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
#if !defined(_WIN32)
    EXPECT_EQ(opened.error, ZEM_ERROR_INVALID_HANDLE);
#endif
}

TEST_F(FifoTest, AFifoWhereTheCompanionWouldBeLeavesTheBaseAlone)
{
    Bytes base = ValidFile(2);
    TestFile baseFile(Path("pipead.zem"), base);
    blackbox::OpenResult opened = OpenNarrow(baseFile.path());
    ASSERT_TRUE(opened.ok) << "last error " << opened.error;
    EXPECT_EQ(blackbox::HandleBytes(opened.handle, base.size()), base);
    EXPECT_TRUE(host::NarrowTable().pfnClose(opened.handle));
}

// A symbolic link that leads back to itself names something that exists but
// cannot be examined: the open fails with the system's code for a name it
// cannot resolve (ERROR_CANT_RESOLVE_FILENAME on Windows, and natively the
// same), and never takes the same-named file of the driver folder instead.
TEST_F(FifoTest, ALoopOfSymbolicLinksFailsAndTheDataFolderIsNotTried)
{
    TestFile installed(blackbox::InDataFolder("loop.zem"), ValidFile(2));
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    blackbox::OpenResult opened = OpenNarrow("loop.zem");
    std::filesystem::current_path(previous);
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.error, 1921u) << "ERROR_CANT_RESOLVE_FILENAME";
    EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
    if (opened.ok) {
        host::NarrowTable().pfnClose(opened.handle);
    }
}

// ---- Devices ------------------------------------------------------------------

// A device is no disk file: its name opens nothing. A device name the system
// takes anywhere (NUL, COM1, CONIN$, also with an extension) opens as the
// device and is refused as no data file; one named through the \\.\ prefix
// fails where the existence test, which the open then asks, leaves its own
// code (ERROR_BAD_DEV_TYPE under Wine), as zem.h says. Neither is ever read.
struct DeviceCase {
    const char *name;
    bool existenceTestsCode;  // ERROR_INVALID_HANDLE, or else the existence test's code may stand
};

const DeviceCase kDevices[] = {
#if defined(_WIN32)
    {"NUL", false},    {"nul.zem", false},   {"COM1", false},
    {"CONIN$", false}, {"\\\\.\\NUL", true}, {"\\\\.\\PhysicalDrive0", true},
#else
    {"/dev/null", false},
    {"/dev/zero", false},
#endif
};

TEST(DeviceTest, ADeviceNameIsRefusedWithTheCodesTheHeaderNames)
{
    for (const DeviceCase &c : kDevices) {
        SCOPED_TRACE(c.name);
        for (const blackbox::OpenResult &opened : {OpenNarrow(c.name), OpenWide(blackbox::Widen(c.name))}) {
            EXPECT_FALSE(opened.ok);
            EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
            if (c.existenceTestsCode) {
                EXPECT_TRUE(opened.error == ZEM_ERROR_INVALID_HANDLE || opened.error == 66u) << opened.error;
            } else {
                EXPECT_EQ(opened.error, ZEM_ERROR_INVALID_HANDLE);
            }
            if (opened.ok) {
                host::NarrowTable().pfnClose(opened.handle);
            }
        }
    }
}

// ---- Look-alike characters in wide names ---------------------------------------

// Characters that a best-fit conversion to code page 1252 turns into path
// syntax or into other letters: the wide open must never open the file that
// the look-alike spelling names.
struct LookalikeCase {
    const char *name;
    std::u16string wideName;  // what the host passes, relative to the scratch folder
    std::string lookalikeOf;  // the file a best-fit conversion would name
};

void PrintTo(const LookalikeCase &c, std::ostream *os) { *os << c.name; }

const LookalikeCase kLookalikes[] = {
    {"FullwidthBackslash", u"sub\uFF3Cinner.zem", std::string("sub") + host::Separator() + "inner.zem"},
    {"FullwidthSolidus", u"sub\uFF0Finner.zem", std::string("sub") + host::Separator() + "inner.zem"},
    {"DivisionSlash", u"sub\u2215inner.zem", std::string("sub") + host::Separator() + "inner.zem"},
    {"FullwidthLetters", u"set\uFF41\uFF44.zem", "setad.zem"},
};

class LookalikeNameTest : public ::testing::TestWithParam<LookalikeCase> {};

TEST_P(LookalikeNameTest, NeverOpensTheFileALookalikeSpells)
{
    const LookalikeCase &c = GetParam();
    host::MakeFolder(InScratch("sub"));
    TestFile other(InScratch(c.lookalikeOf), ValidFile(1, 7));
    blackbox::OpenResult opened = OpenWide(blackbox::Widen(host::ScratchFolder() + host::Separator()) + c.wideName);
    EXPECT_FALSE(opened.ok) << "opened " << c.lookalikeOf;
#if defined(_WIN32)
    // Code page 1252 has no exact equivalent: refused before any path is made.
    EXPECT_EQ(opened.error, ZEM_ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(opened.handle, HZEMDATA(nullptr)) << "the handle is never written";
#else
    // Natively the name is UTF-8 and names a file of its own, which is missing.
    EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
#endif
    if (opened.ok) {
        host::WideTable().pfnClose(opened.handle);
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, LookalikeNameTest, ::testing::ValuesIn(kLookalikes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WideNameConversionTest, AnUnpairedSurrogateIsRefusedUnconverted)
{
    for (const std::u16string &name : {std::u16string(u"bad\xD800.zem"), std::u16string(u"bad\xDC00.zem")}) {
        blackbox::OpenResult opened = OpenWide(name);
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, ZEM_ERROR_NO_UNICODE_TRANSLATION);
        EXPECT_EQ(opened.handle, HZEMDATA(nullptr)) << "the handle is never written";
    }
}

#if defined(_WIN32)
// ---- A UTF-8 system code page (Windows) ------------------------------------

// Windows may be set to take UTF-8 as its ANSI code page; Wine keeps its own
// whatever the registry says. While alive, this points zem.dll's import of
// GetACP at a stand-in that answers CP_UTF8, so the DLL's own conversion runs
// the way it runs on such a system; everything else in the process (the file
// functions, which read the converted name) keeps the real code page.
UINT WINAPI Utf8CodePage() { return CP_UTF8; }

class DllCodePageIsUtf8 {
public:
    DllCodePageIsUtf8() : slot_(ImportSlot("kernel32.dll", "GetACP"))
    {
        if (slot_ == nullptr) {
            throw std::runtime_error("zem.dll imports no GetACP from kernel32.dll");
        }
        Store(reinterpret_cast<void *>(&Utf8CodePage), saved_);
    }
    ~DllCodePageIsUtf8()
    {
        void *ignored = nullptr;
        Store(saved_, ignored);
    }
    DllCodePageIsUtf8(const DllCodePageIsUtf8 &) = delete;
    DllCodePageIsUtf8 &operator=(const DllCodePageIsUtf8 &) = delete;

private:
    // The slot of zem.dll's import address table that the loader filled with
    // `function` of `library`, found through the import names beside it.
    static void **ImportSlot(const char *library, const char *function)
    {
        auto *base = reinterpret_cast<uint8_t *>(GetModuleHandleA("zem.dll"));
        if (base == nullptr) {
            return nullptr;
        }
        auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
        auto *headers = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY &imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto *d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress); d->Name != 0; d++) {
            if (_stricmp(reinterpret_cast<const char *>(base + d->Name), library) != 0) {
                continue;
            }
            auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(
                base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
            auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->FirstThunk);
            for (; names->u1.AddressOfData != 0; names++, slots++) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                    continue;
                }
                auto *byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) == 0) {
                    return reinterpret_cast<void **>(&slots->u1.Function);
                }
            }
        }
        return nullptr;
    }

    void Store(void *value, void *&previous)
    {
        DWORD protection = 0;
        if (!VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection)) {
            throw std::runtime_error("the import slot cannot be made writable");
        }
        previous = *slot_;
        *slot_ = value;
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }

    void **slot_;
    void *saved_ = nullptr;
};

// The wide name becomes UTF-8: a character beyond ASCII is its UTF-8 bytes,
// which the file functions then read in the real code page (1252 here: the
// bytes C3 A9 of U+00E9 spell U+00C3 U+00A9).
TEST(Utf8CodePageTest, TheWideNameBecomesUtf8)
{
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the test reads UTF-8 bytes in code page 1252, not " << GetACP();
    }
    Bytes bytes = ValidFile(1, 9);
    std::filesystem::path path =
        std::filesystem::path(host::ScratchFolder()) / std::filesystem::path(u"\u00C3\u00A9.zem");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    TestFile ascii(InScratch("utf8.zem"), ValidFile(2, 10));
    const std::u16string folder = blackbox::Widen(host::ScratchFolder() + host::Separator());
    blackbox::OpenResult asciiName{}, latin1{};
    {
        DllCodePageIsUtf8 utf8;
        asciiName = OpenWide(folder + u"utf8.zem");
        latin1 = OpenWide(folder + u"\u00E9.zem");
    }
    std::filesystem::remove(path);
    ASSERT_TRUE(asciiName.ok) << "last error " << asciiName.error;
    EXPECT_EQ(blackbox::HandleBytes(asciiName.handle, facts::FileSize(2)), ValidFile(2, 10));
    host::WideTable().pfnClose(asciiName.handle);
    ASSERT_TRUE(latin1.ok) << "last error " << latin1.error;
    EXPECT_EQ(blackbox::HandleBytes(latin1.handle, bytes.size()), bytes);
    host::WideTable().pfnClose(latin1.handle);
}

// Invalid UTF-16 and a name whose UTF-8 form does not fit the 260-byte
// buffer with its terminator are refused unconverted: *phData never written.
TEST(Utf8CodePageTest, InvalidUtf16AndANameTooLongAreRefusedUnconverted)
{
    struct Case {
        const char *name;
        std::u16string wide;
        uint32_t error;
    };
    const Case kCases[] = {
        {"UnpairedHighSurrogate", u"bad\xD800.zem", ZEM_ERROR_NO_UNICODE_TRANSLATION},
        {"UnpairedLowSurrogate", u"bad\xDC00.zem", ZEM_ERROR_NO_UNICODE_TRANSLATION},
        {"Ascii260", std::u16string(260, u'w'), ZEM_ERROR_INSUFFICIENT_BUFFER},
        // 130 two-byte characters: 260 bytes and the terminator.
        {"TwoByte130", std::u16string(130, u'\u00E9'), ZEM_ERROR_INSUFFICIENT_BUFFER},
    };
    DllCodePageIsUtf8 utf8;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        blackbox::OpenResult opened = OpenWide(c.wide);
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, c.error);
        EXPECT_EQ(opened.handle, HZEMDATA(nullptr)) << "the handle is never written";
        if (opened.ok) {
            host::WideTable().pfnClose(opened.handle);
        }
    }
}
#endif

#if !defined(_WIN32)
// Natively a fullwidth "ａｄ" is its own UTF-8 name: the file opens, and it is
// no base file, so the ASCII companion beside it is not laid over it.
TEST(WideNameConversionTest, FullwidthLettersStartNoMergeNatively)
{
    Bytes file = ValidFile(2, 3);
    std::filesystem::path path =
        std::filesystem::path(host::ScratchFolder()) / std::filesystem::path(u"set\uFF41\uFF44.zem");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    }
    TestFile companion(InScratch("seted.zem"), ValidFile(1, 4));
    blackbox::OpenResult opened =
        OpenWide(blackbox::Widen(host::ScratchFolder() + host::Separator()) + u"set\uFF41\uFF44.zem");
    ASSERT_TRUE(opened.ok) << "last error " << opened.error;
    EXPECT_EQ(blackbox::HandleBytes(opened.handle, file.size()), file);
    host::WideTable().pfnClose(opened.handle);
    std::filesystem::remove(path);
}
#endif

// ---- Files larger than any data file -------------------------------------------

// Sparse files of 4 GiB and more cost no disk. Only the first 92,566 bytes of
// any file are read: a valid data file at the start of a huge file opens with
// exactly its own bytes, whatever the high part of the size says, and garbage
// there is refused without the rest ever being read.
struct LargeFileCase {
    const char *name;
    uint64_t size;
    bool validStart;
};

void PrintTo(const LargeFileCase &c, std::ostream *os) { *os << c.name; }

constexpr uint64_t kFourGiB = uint64_t(1) << 32;

const LargeFileCase kLargeFiles[] = {
    {"JustAboveTheLargestDataFile", 92567, true},     {"ExactlyFourGiB", kFourGiB, true},
    {"FourGiBAndTenBytes", kFourGiB + 10, true},      {"FourGiBAndAWholeFileOfGarbage", kFourGiB + 511, false},
    {"ThreeGiBOfGarbage", 3 * (kFourGiB / 4), false},
};

class LargeFileTest : public ::testing::TestWithParam<LargeFileCase> {};

TEST_P(LargeFileTest, OnlyTheLargestDataFileIsEverRead)
{
    const LargeFileCase &c = GetParam();
    Bytes start = ValidFile(1);
    if (!c.validStart) {
        start[0] = 'X';
    }
    TestFile file(InScratch(std::string("large-") + c.name + ".zem"), start);
    if (std::string why = support::ExtendSparse(file.path(), c.size); !why.empty()) {
        GTEST_SKIP() << "the file system takes no sparse file of " << c.size << " bytes: " << why;
    }

    blackbox::OpenResult opened = OpenNarrow(file.path());
    if (c.validStart) {
        ASSERT_TRUE(opened.ok) << "last error " << opened.error;
        EXPECT_EQ(blackbox::HandleBytes(opened.handle, start.size()), start);
        EXPECT_TRUE(host::NarrowTable().pfnClose(opened.handle));
    } else {
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, ZEM_ERROR_INVALID_HANDLE);
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeFileTest, ::testing::ValuesIn(kLargeFiles),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Files that end before their size ------------------------------------------

// A file of /sys says it holds 4096 bytes and delivers a few: the read stops at
// the end of the file, and the open refuses what arrived (no data file), at
// once, instead of waiting for the rest for ever. (Under Wine the same file
// through the Z: drive.)
TEST(ShortFileTest, AFileThatEndsBeforeItsSizeIsRefusedWithoutWaiting)
{
#if defined(_WIN32)
    const char *const kCandidates[] = {"Z:\\sys\\devices\\system\\cpu\\online", "Z:\\sys\\kernel\\uevent_seqnum"};
#else
    const char *const kCandidates[] = {"/sys/devices/system/cpu/online", "/sys/kernel/uevent_seqnum"};
#endif
    std::string path;
    for (const char *candidate : kCandidates) {
        std::error_code error;
        std::ifstream in(candidate, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uintmax_t size = std::filesystem::file_size(candidate, error);
        if (!error && !content.empty() && size > content.size()) {
            path = candidate;
            break;
        }
    }
    if (path.empty()) {
        GTEST_SKIP() << "no file here delivers less than its size";
    }

    // The open runs on a thread of its own, so that one that never returns
    // fails the test instead of holding the run.
    struct Outcome {
        std::atomic<bool> done{false};
        blackbox::OpenResult result{};
    };
    auto outcome = std::make_shared<Outcome>();
    std::thread([path, outcome] {
        outcome->result = OpenNarrow(path);
        outcome->done = true;
    }).detach();
    for (int waited = 0; waited < 3000 && !outcome->done; waited++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(outcome->done) << "the open of " << path << " has not returned after 30 s";
    blackbox::OpenResult refused = outcome->result;
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, ZEM_ERROR_INVALID_HANDLE);
    EXPECT_EQ(refused.handle, ZEM_INVALID_DATA_HANDLE);
}

// ---- Copies of an image ------------------------------------------------------

// An image's live tag is bound to its own address: a byte-for-byte copy of an
// open image with its prefix, anywhere else, is refused by every operation and
// never reaches the heap.
TEST(ImageCopyTest, ACopyOfAnOpenImageWithItsPrefixIsNoHandle)
{
    Bytes bytes = ValidFile(2);
    TestFile file(InScratch("copied.zem"), bytes);
    blackbox::OpenResult opened = OpenNarrow(file.path());
    ASSERT_TRUE(opened.ok);
    const uint8_t *image = reinterpret_cast<const uint8_t *>(opened.handle);
    Bytes copy(image - 8, image + bytes.size());
    HZEMDATA lookalike = reinterpret_cast<HZEMDATA>(copy.data() + 8);

    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    ZEM_DWORD needed = 0, count = 0;
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table.pfnGetInfo(lookalike, 1, nullptr, 0, &needed));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_HANDLE);
    EXPECT_FALSE(table.pfnEnumEntries(lookalike, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_HANDLE);
    EXPECT_FALSE(table.pfnClose(lookalike));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_HANDLE);

    EXPECT_FALSE(table.pfnGetInfo(opened.handle, 1, nullptr, 0, &needed));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INSUFFICIENT_BUFFER) << "the original is still open";
    EXPECT_TRUE(table.pfnClose(opened.handle));
}

// ---- Output words the caller cannot write --------------------------------------

#if defined(_WIN32)
// pcbNeeded, pcReturned and phData in read-only memory: each call fails with
// ERROR_INVALID_PARAMETER and writes nothing, neither through the bad word nor
// through the others.
TEST(OutputWordTest, ReadOnlyOutputWordsAreRefusedAndNothingIsWritten)
{
    TestFile file(InScratch("words.zem"), ValidFile(3));
    blackbox::OpenFile opened(file.path());
    ASSERT_TRUE(opened.ok());
    ZEM_FUNCTION_TABLE table = host::NarrowTable();
    blackbox::GuardedPage page;
    page.MakeReadOnly();
    auto *readOnly = reinterpret_cast<ZEM_DWORD *>(page.Before(sizeof(ZEM_DWORD)));
    const ZEM_DWORD before = *readOnly;
    Bytes buffer(3 * sizeof(ZEM_ENTRY_3), 0x5C);
    const Bytes untouched = buffer;

    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(table.pfnGetInfo(opened.handle(), 1, buffer.data(), ZEM_DWORD(buffer.size()), readOnly));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);

    ZEM_DWORD needed = 0xDEAD, count = 0xBEEF;
    EXPECT_FALSE(table.pfnEnumEntries(opened.handle(), 3, buffer.data(), ZEM_DWORD(buffer.size()), readOnly, &count));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(count, 0xBEEFu);
    EXPECT_FALSE(table.pfnEnumEntries(opened.handle(), 3, buffer.data(), ZEM_DWORD(buffer.size()), &needed, readOnly));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(needed, 0xDEADu);
    EXPECT_EQ(buffer, untouched);

    auto *readOnlyHandle = reinterpret_cast<HZEMDATA *>(page.Before(sizeof(HZEMDATA)));
    EXPECT_FALSE(table.pfnOpen(readOnlyHandle, file.path().c_str()));
    EXPECT_EQ(host::LastError(), ZEM_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(*readOnly, before);
}
#endif

}  // namespace
