// protected_stack_test.cpp -- pointers into stack pages the library cannot
// write: a page of the caller's own frame made read-only, inaccessible or a
// guard page (the pointer in it, or starting just below it and running into
// it), the stack's own guard page, and the unused bottom of the stack, on the
// thread's stack and on a fiber's. Each is refused as not writable,
// without a fault inside the library, and no page's protection or the stack's
// extent changes. Windows only: natively there is no probe.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "blackbox.h"

namespace {

constexpr std::size_t kPageSize = 4096;
// Where in a page the pointer handed in points: far enough in that a handle's
// prefix, which lies before it, is in the same page.
constexpr std::size_t kOffset = 64;
constexpr uint8_t kPattern = 0x5C;

// What the calls need besides the pointer into the page: the tables and an
// open handle of a file with one entry, and that file's name.
struct Context {
    ZEM_FUNCTION_TABLE narrow;
    ZEM_FUNCTION_TABLE wide;
    HZEMDATA handle;
    std::string name;
    std::u16string wideName;
};

// One parameter of one operation given a pointer into the page, every other
// argument valid, and the code its refusal sets. `straddle`: how many bytes
// of what the parameter points at may lie below the page, writable, with the
// rest in the page, so that the operation's first probe of it passes (a
// table's size) or at least starts inside a region the operation has already
// found writable (an output word beside the other on the caller's stack).
struct Use {
    const char *name;
    uint32_t error;
    ZEM_BOOL (*call)(const Context &, uint8_t *at);
    std::size_t straddle = 4;
};

ZEM_DWORD *Word(uint8_t *at) { return reinterpret_cast<ZEM_DWORD *>(at); }

const Use kUses[] = {
    {"pTable of ZEM_InitializeA", ZEM_ERROR_INVALID_PARAMETER,
     [](const Context &, uint8_t *at) { return host::Zem().initializeA(reinterpret_cast<ZEM_FUNCTION_TABLE *>(at)); }},
    {"pTable of ZEM_InitializeW", ZEM_ERROR_INVALID_PARAMETER,
     [](const Context &, uint8_t *at) { return host::Zem().initializeW(reinterpret_cast<ZEM_FUNCTION_TABLE *>(at)); }},
    {"phData of the narrow open", ZEM_ERROR_INVALID_PARAMETER,
     [](const Context &c, uint8_t *at) { return c.narrow.pfnOpen(reinterpret_cast<HZEMDATA *>(at), c.name.c_str()); },
     2},
    {"phData of the wide open", ZEM_ERROR_INVALID_PARAMETER,
     [](const Context &c, uint8_t *at) { return c.wide.pfnOpen(reinterpret_cast<HZEMDATA *>(at), c.wideName.c_str()); },
     2},
    {"pInfo", ZEM_ERROR_INVALID_PARAMETER,
     [](const Context &c, uint8_t *at) {
         ZEM_DWORD needed;
         return c.narrow.pfnGetInfo(c.handle, 1, at, sizeof(ZEM_SET_INFO_1), &needed);
     }},
    {"pcbNeeded of the information query", ZEM_ERROR_INVALID_PARAMETER,
     [](const Context &c, uint8_t *at) {
         uint8_t info[sizeof(ZEM_SET_INFO_1)];
         return c.narrow.pfnGetInfo(c.handle, 1, info, sizeof info, Word(at));
     },
     2},
    {"pEntries", ZEM_ERROR_INVALID_PARAMETER,
     [](const Context &c, uint8_t *at) {
         ZEM_DWORD needed, returned;
         return c.narrow.pfnEnumEntries(c.handle, 1, at, sizeof(ZEM_ENTRY_1), &needed, &returned);
     }},
    {"pcbNeeded of the enumeration", ZEM_ERROR_INVALID_PARAMETER,
     [](const Context &c, uint8_t *at) {
         uint8_t entries[sizeof(ZEM_ENTRY_1)];
         ZEM_DWORD returned;
         return c.narrow.pfnEnumEntries(c.handle, 1, entries, sizeof entries, Word(at), &returned);
     },
     2},
    {"pcReturned", ZEM_ERROR_INVALID_PARAMETER,
     [](const Context &c, uint8_t *at) {
         uint8_t entries[sizeof(ZEM_ENTRY_1)];
         ZEM_DWORD needed;
         return c.narrow.pfnEnumEntries(c.handle, 1, entries, sizeof entries, &needed, Word(at));
     },
     2},
    {"hData of the information query", ZEM_ERROR_INVALID_HANDLE,
     [](const Context &c, uint8_t *at) {
         uint8_t info[sizeof(ZEM_SET_INFO_1)];
         ZEM_DWORD needed;
         return c.narrow.pfnGetInfo(reinterpret_cast<HZEMDATA>(at), 1, info, sizeof info, &needed);
     }},
    {"hData of the enumeration", ZEM_ERROR_INVALID_HANDLE,
     [](const Context &c, uint8_t *at) {
         uint8_t entries[sizeof(ZEM_ENTRY_1)];
         ZEM_DWORD needed, returned;
         return c.narrow.pfnEnumEntries(reinterpret_cast<HZEMDATA>(at), 1, entries, sizeof entries, &needed, &returned);
     }},
    {"hData of the close", ZEM_ERROR_INVALID_HANDLE,
     [](const Context &c, uint8_t *at) { return c.narrow.pfnClose(reinterpret_cast<HZEMDATA>(at)); }},
};

// Protections a host may give a page of its own stack.
struct Protection {
    const char *name;
    DWORD value;
};
const Protection kProtections[] = {
    {"read-only", PAGE_READONLY},
    {"inaccessible", PAGE_NOACCESS},
    {"a guard page", PAGE_READWRITE | PAGE_GUARD},
};

// The calling thread's information block, which names the stack it runs on
// (the fiber's while a fiber runs). Read as NtCurrentTeb does, without the
// intrinsic GCC's bounds check takes for an access through a null pointer.
const NT_TIB *Tib()
{
    const NT_TIB *tib;
#if defined(_WIN64)
    __asm__("movq %%gs:0x30, %0" : "=r"(tib));
#else
    __asm__("movl %%fs:0x18, %0" : "=r"(tib));
#endif
    return tib;
}

MEMORY_BASIC_INFORMATION Query(const void *address)
{
    MEMORY_BASIC_INFORMATION region{};
    EXPECT_NE(VirtualQuery(address, &region, sizeof region), 0u);
    return region;
}

void ExpectRefused(const Use &use, const Context &c, uint8_t *at)
{
    host::SetLastError(host::kPoisonError);
    EXPECT_FALSE(use.call(c, at));
    EXPECT_EQ(host::LastError(), use.error);
}

// The pattern a stretch of memory holds while the page is protected, with a
// table size at the pointer, so that a readable page passes every test but
// the probe.
void Fill(uint8_t *bytes, std::size_t count, std::size_t tableAt)
{
    std::memset(bytes, kPattern, count);
    ZEM_DWORD tableSize = sizeof(ZEM_FUNCTION_TABLE);
    std::memcpy(bytes + tableAt, &tableSize, sizeof tableSize);
}

// A page inside a local array of four pages of the caller's frame, with a
// whole page of the array below it, so nothing else of the frame shares
// either and the calls' frames lie below both.
uint8_t *PageOfTheFrame(uint8_t (&frame)[4 * kPageSize])
{
    uintptr_t inside = reinterpret_cast<uintptr_t>(frame) + 2 * kPageSize;
    return reinterpret_cast<uint8_t *>(inside - inside % kPageSize);
}

// Every use on a page of this function's own frame, under each protection:
// refused, nothing written, the protection (a guard page still armed) as the
// host set it.
void OnAPageOfTheOwnFrame(const Context &c)
{
    uint8_t frame[4 * kPageSize];
    uint8_t *page = PageOfTheFrame(frame);
    ASSERT_GE(reinterpret_cast<uintptr_t>(page), reinterpret_cast<uintptr_t>(Tib()->StackLimit));
    ASSERT_LT(reinterpret_cast<uintptr_t>(page), reinterpret_cast<uintptr_t>(Tib()->StackBase));
    uint8_t expected[kPageSize];
    Fill(expected, kPageSize, kOffset);
    for (const Protection &protection : kProtections) {
        for (const Use &use : kUses) {
            SCOPED_TRACE(testing::Message()
                         << use.name << ", on a page of the caller's frame made " << protection.name);
            Fill(page, kPageSize, kOffset);
            DWORD previous;
            ASSERT_TRUE(VirtualProtect(page, kPageSize, protection.value, &previous));
            ExpectRefused(use, c, page + kOffset);
            ASSERT_TRUE(VirtualProtect(page, kPageSize, PAGE_READWRITE, &previous));
            EXPECT_EQ(previous, protection.value) << "the page's protection changed";
            EXPECT_EQ(std::memcmp(page, expected, kPageSize), 0) << "the page was written";
        }
    }
}

// Every use with a pointer that starts in the writable page just below such a
// protected page and runs into it: its first bytes lie in the region the
// operation's earlier probes found writable (the stack below the page, where
// the other output words are), its last ones do not. Refused, and nothing
// written on either side of the page's lower edge.
void AcrossTheLowerEdgeOfAPageOfTheOwnFrame(const Context &c)
{
    constexpr std::size_t kBelow = 64;
    uint8_t frame[4 * kPageSize];
    uint8_t *page = PageOfTheFrame(frame);
    uint8_t *edge = page - kBelow;
    for (const Protection &protection : kProtections) {
        for (const Use &use : kUses) {
            SCOPED_TRACE(testing::Message() << use.name << ", " << use.straddle
                                            << " bytes below a page of the caller's frame made " << protection.name);
            uint8_t expected[kBelow + kPageSize];
            Fill(expected, sizeof expected, kBelow - use.straddle);
            Fill(edge, sizeof expected, kBelow - use.straddle);
            DWORD previous;
            ASSERT_TRUE(VirtualProtect(page, kPageSize, protection.value, &previous));
            ExpectRefused(use, c, page - use.straddle);
            ASSERT_TRUE(VirtualProtect(page, kPageSize, PAGE_READWRITE, &previous));
            EXPECT_EQ(previous, protection.value) << "the page's protection changed";
            EXPECT_EQ(std::memcmp(edge, expected, sizeof expected), 0) << "memory at the page's edge was written";
        }
    }
}

// Every use on the stack's own guard page, just below the committed part, and
// on the lowest page of the stack's allocation (reserved, or inaccessible
// under Wine): refused, and the guard page and the stack's limit as they were,
// so the stack still grows as before.
void OnTheStacksGuardPageAndBottom(const Context &c)
{
    const void *limit = Tib()->StackLimit;
    uint8_t *guard = static_cast<uint8_t *>(const_cast<void *>(limit)) - kPageSize;
    ASSERT_NE(Query(guard).Protect & PAGE_GUARD, 0u) << "no guard page below the stack's limit";
    uint8_t *bottom = static_cast<uint8_t *>(Query(limit).AllocationBase);
    ASSERT_LT(bottom, guard);
    MEMORY_BASIC_INFORMATION lowest = Query(bottom);
    ASSERT_FALSE(lowest.State == MEM_COMMIT && lowest.Protect == PAGE_READWRITE) << "the stack's lowest page is in use";
    for (const Use &use : kUses) {
        for (uint8_t *page : {guard, bottom}) {
            SCOPED_TRACE(testing::Message()
                         << use.name << ", on the stack's " << (page == guard ? "guard page" : "lowest page"));
            ExpectRefused(use, c, page + kOffset);
            EXPECT_EQ(Tib()->StackLimit, limit) << "the stack's limit moved";
            EXPECT_NE(Query(guard).Protect & PAGE_GUARD, 0u) << "the stack's guard page was disarmed";
        }
    }
}

void EveryUseOnEveryProtectedStackPage(const Context &c)
{
    OnAPageOfTheOwnFrame(c);
    AcrossTheLowerEdgeOfAPageOfTheOwnFrame(c);
    OnTheStacksGuardPageAndBottom(c);
}

class ProtectedStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = std::make_unique<blackbox::TestFile>(blackbox::InScratch("protected-stack.zem"),
                                                     zem::BuildDataFile(zem::MakeDataSet(1, 2, u"stack", 1)));
        blackbox::OpenResult opened = blackbox::OpenNarrow(file_->path());
        ASSERT_TRUE(opened.ok) << "last error " << opened.error;
        context_ = {host::NarrowTable(), host::WideTable(), opened.handle, file_->path(),
                    blackbox::Widen(file_->path())};
    }
    void TearDown() override
    {
        if (context_.handle != nullptr) {
            context_.narrow.pfnClose(context_.handle);
        }
    }

    std::unique_ptr<blackbox::TestFile> file_;
    Context context_{};
};

TEST_F(ProtectedStackTest, PointersIntoTheThreadsStackPagesAreRefused) { EveryUseOnEveryProtectedStackPage(context_); }

// A fiber runs on a stack of its own, which the thread's information block
// names while the fiber runs.
struct FiberRun {
    const Context *context;
    void *threadFiber;
    const void *stackBase;
};

void WINAPI RunOnFiber(void *parameter)
{
    FiberRun *run = static_cast<FiberRun *>(parameter);
    run->stackBase = Tib()->StackBase;
    EveryUseOnEveryProtectedStackPage(*run->context);
    SwitchToFiber(run->threadFiber);
}

TEST_F(ProtectedStackTest, PointersIntoAFibersStackPagesAreRefused)
{
    void *threadFiber = ConvertThreadToFiber(nullptr);
    ASSERT_NE(threadFiber, nullptr);
    FiberRun run{&context_, threadFiber, nullptr};
    void *fiber = CreateFiber(0, RunOnFiber, &run);
    ASSERT_NE(fiber, nullptr);
    SwitchToFiber(fiber);
    DeleteFiber(fiber);
    EXPECT_TRUE(ConvertFiberToThread());
    EXPECT_NE(run.stackBase, Tib()->StackBase) << "the fiber ran on the thread's stack";
}

}  // namespace
