// probe_questions_test.cpp -- how often a query asks the system about memory
// (VirtualQuery) for each placement of its outputs: once for the handle's
// image and once for each region its output ranges lie in, whatever order
// the ranges lie in, and each output still refused where it cannot be
// written. The questions are counted through zem.dll's own import of
// VirtualQuery, pointed at a counter while a test runs: the DLL under test is
// the one that ships, with no hook of its own. Windows only: natively the
// library asks nothing.
#include <windows.h>

#include <cstring>
#include <memory>
#include <set>

#include "blackbox.h"

namespace {

constexpr std::size_t kPageSize = 4096;

// ---- The count of questions ------------------------------------------------------

using VirtualQueryFunction = SIZE_T(WINAPI *)(LPCVOID, PMEMORY_BASIC_INFORMATION, SIZE_T);

// The test's own state: the system's function and the questions zem.dll asked
// since the count was last cleared.
VirtualQueryFunction gSystemsVirtualQuery = nullptr;
unsigned gQuestions = 0;

SIZE_T WINAPI CountedVirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION region, SIZE_T size)
{
    gQuestions++;
    return gSystemsVirtualQuery(address, region, size);
}

// The slot of zem.dll's import address table through which it calls
// KERNEL32's VirtualQuery, found by the name in its import lookup table; null
// when the DLL imports no such function.
VirtualQueryFunction *ImportSlot(HMODULE module)
{
    auto *base = reinterpret_cast<uint8_t *>(module);
    auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
    auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return nullptr;
    }
    for (auto *library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress); library->Name != 0;
         library++) {
        if (lstrcmpiA(reinterpret_cast<const char *>(base + library->Name), "KERNEL32.dll") != 0 ||
            library->OriginalFirstThunk == 0) {
            continue;
        }
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + library->OriginalFirstThunk);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; names++, slots++) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            auto *byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), "VirtualQuery") == 0) {
                return reinterpret_cast<VirtualQueryFunction *>(&slots->u1.Function);
            }
        }
    }
    return nullptr;
}

// Points the slot at `function`, through a write the loader's protection of
// the table may not allow as it stands; the previous value is returned.
VirtualQueryFunction Redirect(VirtualQueryFunction *slot, VirtualQueryFunction function)
{
    DWORD protection;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) {
        return nullptr;
    }
    VirtualQueryFunction previous = *slot;
    *slot = function;
    DWORD ignored;
    VirtualProtect(slot, sizeof *slot, protection, &ignored);
    return previous;
}

// ---- Where the outputs lie -------------------------------------------------------

// The arena's regions, lowest address first: a guard page, then three
// writable regions of four pages, an inaccessible page after each of the
// four so that no two of them are one region. The stack is a four-page array
// of the frame that runs the query.
enum class Where { None, Guard, First, Second, Third, Stack };
constexpr std::size_t kRegionPages = 4;
constexpr std::size_t kArenaPages = 2 + 3 * (kRegionPages + 1);

// The guard page is the arena's first, the writable regions follow in the
// order they are named in, each after an inaccessible page.
std::size_t FirstPageOf(Where where)
{
    return where == Where::Guard ? 0 : 2 + (static_cast<std::size_t>(where) - 2) * (kRegionPages + 1);
}

struct Place {
    Where where;
    std::size_t offset;
};
constexpr Place kNowhere{Where::None, 0};

class Arena {
public:
    Arena()
    {
        pages_ = static_cast<uint8_t *>(
            VirtualAlloc(nullptr, kArenaPages * kPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (pages_ == nullptr) {
            return;
        }
        DWORD previous;
        ok_ = VirtualProtect(pages_, kPageSize, PAGE_READWRITE | PAGE_GUARD, &previous) != 0;
        for (Where where : {Where::Guard, Where::First, Where::Second, Where::Third}) {
            std::size_t after = FirstPageOf(where) + (where == Where::Guard ? 1 : kRegionPages);
            ok_ = ok_ && VirtualProtect(pages_ + after * kPageSize, kPageSize, PAGE_NOACCESS, &previous) != 0;
        }
    }
    ~Arena() { VirtualFree(pages_, 0, MEM_RELEASE); }
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;

    bool ok() const { return ok_; }
    uint8_t *At(Where where, std::size_t offset) const { return pages_ + FirstPageOf(where) * kPageSize + offset; }

private:
    uint8_t *pages_ = nullptr;
    bool ok_ = false;
};

MEMORY_BASIC_INFORMATION Describe(const void *address)
{
    MEMORY_BASIC_INFORMATION region{};
    EXPECT_NE(VirtualQuery(address, &region, sizeof region), 0u);
    return region;
}

// Whether the system describes the byteCount bytes at address as one region,
// from the page that holds the first of them upward.
bool InOneRegion(const void *address, std::size_t byteCount)
{
    MEMORY_BASIC_INFORMATION region = Describe(address);
    auto end = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    return reinterpret_cast<uintptr_t>(address) + byteCount <= end;
}

bool IsArmedGuardPage(const void *address) { return (Describe(address).Protect & PAGE_GUARD) != 0; }

// ---- The cases -------------------------------------------------------------------

enum class Query { Information, Enumeration };

struct Case {
    const char *name;
    Query query;
    Place buffer;
    Place needed;
    Place returned;             // kNowhere for the information query
    bool sizeTooSmall = false;  // cbBuf one byte below the record's size
};

constexpr std::size_t k8KiB = 2 * kPageSize;

const Case kCases[] = {
    {"information, each output in a region of its own, the buffer below",
     Query::Information,
     {Where::First, 0},
     {Where::Second, 0},
     kNowhere},
    {"information, each output in a region of its own, the buffer above",
     Query::Information,
     {Where::Second, 0},
     {Where::First, 0},
     kNowhere},
    {"information, the buffer below pcbNeeded in one region",
     Query::Information,
     {Where::First, 0},
     {Where::First, k8KiB},
     kNowhere},
    {"information, the buffer above pcbNeeded in one region",
     Query::Information,
     {Where::First, k8KiB},
     {Where::First, 0},
     kNowhere},
    {"information, the buffer below pcbNeeded on the stack",
     Query::Information,
     {Where::Stack, 0},
     {Where::Stack, k8KiB},
     kNowhere},
    {"information, pcbNeeded on the stack, the buffer in a region of its own",
     Query::Information,
     {Where::First, 0},
     {Where::Stack, 0},
     kNowhere},
    {"information, a buffer too small below pcbNeeded",
     Query::Information,
     {Where::First, 0},
     {Where::Second, 0},
     kNowhere,
     true},
    {"information, the buffer in a guard page below pcbNeeded",
     Query::Information,
     {Where::Guard, 0},
     {Where::First, 0},
     kNowhere},

    {"enumeration, each output in a region of its own, the buffer lowest",
     Query::Enumeration,
     {Where::First, 0},
     {Where::Second, 0},
     {Where::Third, 0}},
    {"enumeration, each output in a region of its own, the buffer highest",
     Query::Enumeration,
     {Where::Third, 0},
     {Where::Second, 0},
     {Where::First, 0}},
    {"enumeration, the buffer below both words in one region",
     Query::Enumeration,
     {Where::First, 0},
     {Where::First, k8KiB},
     {Where::First, k8KiB + 4}},
    {"enumeration, the buffer above both words in one region",
     Query::Enumeration,
     {Where::First, k8KiB},
     {Where::First, 4},
     {Where::First, 0}},
    {"enumeration, the words 8 KiB apart, pcReturned above",
     Query::Enumeration,
     {Where::Second, 0},
     {Where::First, 0},
     {Where::First, k8KiB}},
    {"enumeration, the words 8 KiB apart, pcReturned below",
     Query::Enumeration,
     {Where::Second, 0},
     {Where::First, k8KiB},
     {Where::First, 0}},
    {"enumeration, the buffer below both words on the stack",
     Query::Enumeration,
     {Where::Stack, 0},
     {Where::Stack, k8KiB},
     {Where::Stack, k8KiB + 4}},
    {"enumeration, the words on the stack 8 KiB apart, pcReturned above",
     Query::Enumeration,
     {Where::First, 0},
     {Where::Stack, 0},
     {Where::Stack, k8KiB}},
    {"enumeration, the words side by side on the stack, the buffer in a region of its own",
     Query::Enumeration,
     {Where::First, 0},
     {Where::Stack, 4},
     {Where::Stack, 0}},
    {"enumeration, a buffer too small below the words",
     Query::Enumeration,
     {Where::First, 0},
     {Where::Second, 0},
     {Where::Second, 4},
     true},
    {"enumeration, the buffer in a guard page below the words",
     Query::Enumeration,
     {Where::Guard, 0},
     {Where::First, 0},
     {Where::First, 4}},
};

// The size of the one record the query writes for the test's file of one entry.
uint32_t RecordSize(Query query) { return query == Query::Information ? sizeof(ZEM_SET_INFO_1) : sizeof(ZEM_ENTRY_1); }

// What the system is asked about at least: the image, which lies in one
// region, and every distinct region an output range the query checks lies in.
// The buffer is checked only when cbBuf passes the size test.
unsigned RegionsInvolved(const Case &c)
{
    std::set<Where> regions;
    for (Place place : {c.needed, c.returned}) {
        if (place.where != Where::None) {
            regions.insert(place.where);
        }
    }
    if (!c.sizeTooSmall) {
        regions.insert(c.buffer.where);
    }
    return 1 + static_cast<unsigned>(regions.size());
}

struct Outcome {
    ZEM_BOOL ok;
    uint32_t error;
    unsigned questions;
    ZEM_DWORD needed;
    ZEM_DWORD returned;
};

class ProbeQuestionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<uint8_t> bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"regions", 1));
        fileSize_ = bytes.size();
        file_ = std::make_unique<blackbox::TestFile>(blackbox::InScratch("probe-questions.zem"), bytes);
        blackbox::OpenResult opened = blackbox::OpenNarrow(file_->path());
        ASSERT_TRUE(opened.ok) << "last error " << opened.error;
        handle_ = opened.handle;
        table_ = host::NarrowTable();
        HMODULE module = nullptr;
        ASSERT_TRUE(
            GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<const char *>(table_.pfnGetInfo), &module));
        slot_ = ImportSlot(module);
        ASSERT_NE(slot_, nullptr) << "zem.dll imports no VirtualQuery from KERNEL32";
        gSystemsVirtualQuery = Redirect(slot_, CountedVirtualQuery);
        ASSERT_NE(gSystemsVirtualQuery, nullptr) << "the import slot cannot be written";
    }
    void TearDown() override
    {
        if (gSystemsVirtualQuery != nullptr) {
            Redirect(slot_, gSystemsVirtualQuery);
            gSystemsVirtualQuery = nullptr;
        }
        if (handle_ != nullptr) {
            table_.pfnClose(handle_);
        }
    }

    // Runs the case's query with its outputs placed, the stack ones in this
    // frame's array.
    Outcome Run(const Case &c, const Arena &arena)
    {
        alignas(16) uint8_t stack[kRegionPages * kPageSize];
        std::memset(stack, 0, sizeof stack);
        EXPECT_TRUE(InOneRegion(stack, sizeof stack)) << "the frame's array is not one region";
        auto at = [&](Place place) -> uint8_t * {
            switch (place.where) {
            case Where::None: return nullptr;
            case Where::Stack: return stack + place.offset;
            default: return arena.At(place.where, place.offset);
            }
        };
        uint8_t *buffer = at(c.buffer);
        auto *needed = reinterpret_cast<ZEM_DWORD *>(at(c.needed));
        auto *returned = reinterpret_cast<ZEM_DWORD *>(at(c.returned));
        *needed = 0xBADu;
        if (returned != nullptr) {
            *returned = 0xBADu;
        }
        ZEM_DWORD cbBuf = RecordSize(c.query) - (c.sizeTooSmall ? 1 : 0);
        host::SetLastError(host::kPoisonError);
        gQuestions = 0;
        ZEM_BOOL ok = c.query == Query::Information
                          ? table_.pfnGetInfo(handle_, 1, buffer, cbBuf, needed)
                          : table_.pfnEnumEntries(handle_, 1, buffer, cbBuf, needed, returned);
        unsigned questions = gQuestions;
        return {ok, ok ? 0u : host::LastError(), questions, *needed, returned != nullptr ? *returned : 0u};
    }

    std::unique_ptr<blackbox::TestFile> file_;
    std::size_t fileSize_ = 0;
    HZEMDATA handle_ = nullptr;
    ZEM_FUNCTION_TABLE table_{};
    VirtualQueryFunction *slot_ = nullptr;
};

// A query whose outputs are all writable asks once for each region involved:
// the lowest range first, so that its region answers for the ranges above it
// in the same region. A buffer in a guard page is refused, with *pcbNeeded
// reported and the page still a guard page.
TEST_F(ProbeQuestionsTest, AQueryAsksOnceForEachRegionItsOutputsLieIn)
{
    Arena arena;
    ASSERT_TRUE(arena.ok());
    // The image's prefix and bytes: one region, so one question.
    ASSERT_TRUE(InOneRegion(reinterpret_cast<const uint8_t *>(handle_) - 8, 8 + fileSize_));
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = Run(c, arena);
        uint32_t recordSize = RecordSize(c.query);
        EXPECT_EQ(outcome.needed, recordSize);
        if (c.query == Query::Enumeration) {
            EXPECT_EQ(outcome.returned, 1u);
        }
        if (c.sizeTooSmall) {
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.error, ZEM_ERROR_INSUFFICIENT_BUFFER);
        } else if (c.buffer.where == Where::Guard) {
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.error, ZEM_ERROR_INVALID_PARAMETER);
            EXPECT_TRUE(IsArmedGuardPage(arena.At(Where::Guard, 0))) << "the guard page was disarmed";
            continue;
        } else {
            EXPECT_TRUE(outcome.ok) << "last error " << outcome.error;
        }
        EXPECT_EQ(outcome.questions, RegionsInvolved(c));
    }
}

}  // namespace
