// image_hardening.cpp -- what the Windows loader reads to harden a binary: the
// load configuration, and the stack cookie and Control Flow Guard pointers the
// compiler's checks use. Linked into zem.dll and zemtool.exe (and into every
// other program built from hardened objects): no mingw-w64 library defines any
// of these, and the C runtime's stack-protector library would be a DLL import.
//
// The layout is the PE format's IMAGE_LOAD_CONFIG_DIRECTORY32/64 in full, up to
// GuardMemcpyFunctionPointer. mingw-w64's <winnt.h> has only an older, shorter
// form, so the directory is spelled out here; <windows.h> is not included.
#include <cstddef>
#include <cstdint>

namespace {

// The fields of pointer width, 4 bytes on 32-bit Windows and 8 on 64-bit: sizes
// and counts, and the addresses of what the loader reads, which the linker fills
// in (as pointers, so that the directory is a constant the compiler writes out).
using Pointer = std::uintptr_t;
using Address = const void *;

// The value the loader replaces with a random cookie when it finds it at
// SecurityCookie. Any other value is kept as it stands, so this one must be here.
#if defined(_WIN64)
constexpr Pointer kDefaultSecurityCookie = 0x00002B992DDFA232u;
#else
constexpr Pointer kDefaultSecurityCookie = 0xBB40E64Eu;
#endif

// LOAD_LIBRARY_SEARCH_SYSTEM32: the loader resolves the binary's own imports
// from the system folder only, whatever search order its host asked for.
constexpr std::uint16_t kDependentLoadFromSystem32 = 0x0800;

// Every field not named where the directory is defined below is zero.
struct LoadConfigDirectory {
    std::uint32_t Size{};
    std::uint32_t TimeDateStamp{};
    std::uint16_t MajorVersion{};
    std::uint16_t MinorVersion{};
    std::uint32_t GlobalFlagsClear{};
    std::uint32_t GlobalFlagsSet{};
    std::uint32_t CriticalSectionDefaultTimeout{};
    Pointer DeCommitFreeBlockThreshold{};
    Pointer DeCommitTotalFreeThreshold{};
    Address LockPrefixTable{};
    Pointer MaximumAllocationSize{};
    Pointer VirtualMemoryThreshold{};
#if defined(_WIN64)
    Pointer ProcessAffinityMask{};
    std::uint32_t ProcessHeapFlags{};
#else
    std::uint32_t ProcessHeapFlags{};
    Pointer ProcessAffinityMask{};
#endif
    std::uint16_t CSDVersion{};
    std::uint16_t DependentLoadFlags{};
    Address EditList{};
    Address SecurityCookie{};
    Address SEHandlerTable{};
    Address SEHandlerCount{};
    Address GuardCFCheckFunctionPointer{};
    Address GuardCFDispatchFunctionPointer{};
    Address GuardCFFunctionTable{};
    Address GuardCFFunctionCount{};
#if defined(_WIN64)
    // GuardFlags (4 bytes) and the code-integrity flags and catalog (2 each,
    // zero), as one field: the flags come from a symbol's address, which a
    // constant can hold only at pointer width. Their value fits 32 bits.
    Address GuardFlagsAndCodeIntegrity{};
#else
    Address GuardFlags{};
    std::uint16_t CodeIntegrityFlags{};
    std::uint16_t CodeIntegrityCatalog{};
#endif
    std::uint32_t CodeIntegrityCatalogOffset{};
    std::uint32_t CodeIntegrityReserved{};
    Address GuardAddressTakenIatEntryTable{};
    Address GuardAddressTakenIatEntryCount{};
    Address GuardLongJumpTargetTable{};
    Address GuardLongJumpTargetCount{};
    Address DynamicValueRelocTable{};
    Address CHPEMetadataPointer{};
    Address GuardRFFailureRoutine{};
    Address GuardRFFailureRoutineFunctionPointer{};
    std::uint32_t DynamicValueRelocTableOffset{};
    std::uint16_t DynamicValueRelocTableSection{};
    std::uint16_t Reserved2{};
    Address GuardRFVerifyStackPointerFunctionPointer{};
    std::uint32_t HotPatchTableOffset{};
    std::uint32_t Reserved3{};
    Address EnclaveConfigurationPointer{};
    Address VolatileMetadataPointer{};
    Address GuardEHContinuationTable{};
    Address GuardEHContinuationCount{};
    Address GuardXFGCheckFunctionPointer{};
    Address GuardXFGDispatchFunctionPointer{};
    Address GuardXFGTableDispatchFunctionPointer{};
    Pointer CastGuardOsDeterminedFailureMode{};
    Address GuardMemcpyFunctionPointer{};
};

// The offsets the PE format gives the fields a loader reads.
#if defined(_WIN64)
static_assert(offsetof(LoadConfigDirectory, DependentLoadFlags) == 0x4E);
static_assert(offsetof(LoadConfigDirectory, SecurityCookie) == 0x58);
static_assert(offsetof(LoadConfigDirectory, GuardCFCheckFunctionPointer) == 0x70);
static_assert(offsetof(LoadConfigDirectory, GuardFlagsAndCodeIntegrity) == 0x90);
static_assert(offsetof(LoadConfigDirectory, GuardEHContinuationTable) == 0x108);
static_assert(sizeof(LoadConfigDirectory) == 0x140);
#else
static_assert(offsetof(LoadConfigDirectory, DependentLoadFlags) == 0x36);
static_assert(offsetof(LoadConfigDirectory, SecurityCookie) == 0x3C);
static_assert(offsetof(LoadConfigDirectory, GuardCFCheckFunctionPointer) == 0x48);
static_assert(offsetof(LoadConfigDirectory, GuardFlags) == 0x58);
static_assert(offsetof(LoadConfigDirectory, GuardEHContinuationTable) == 0xA4);
static_assert(sizeof(LoadConfigDirectory) == 0xC0);
#endif

}  // namespace

// The C names the compiler and the linker use; on 32-bit Windows each carries
// one more leading underscore in the object file. They are reserved names
// because the toolchain owns them: defining them is the contract.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

// The stack protector's guard, which every protected function compares on its
// way out. The loader writes a random value over the default before any code
// of the image runs.
Pointer __stack_chk_guard = kDefaultSecurityCookie;

// A protected function found its frame overwritten: end the process at once,
// as the system's own cookie check does (a fast fail, which no exception
// handler of the process can catch), without running anything of the process.
[[noreturn]] __attribute__((no_stack_protector)) void __stack_chk_fail(void)
{
    constexpr unsigned kFastFailStackCookieCheckFailure = 2;
    __asm__ volatile("int $0x29" : : "c"(kFastFailStackCookieCheckFailure));
    __builtin_trap();
}

// What an indirect call goes through under Control Flow Guard. The loader of
// a system that enforces the guard replaces these pointers with its own
// check; elsewhere they lead to functions that let every call through (the
// check returns; the dispatch, which 64-bit code calls in place of its target,
// jumps to the target the caller put in RAX).
// Read-only: a loader that writes its check there unprotects the page itself.
void zem_GuardCheckNothing(void);
extern void (*const __guard_check_icall_fptr)(void);
void (*const __guard_check_icall_fptr)(void) = zem_GuardCheckNothing;
#if defined(_WIN64)
void zem_GuardDispatchDirectly(void);
extern void (*const __guard_dispatch_icall_fptr)(void);
void (*const __guard_dispatch_icall_fptr)(void) = zem_GuardDispatchDirectly;
#endif

#if defined(ZEM_CONTROL_FLOW_GUARD)
// The tables lld writes for -guard:cf, with their counts and the flags that
// describe them (absolute symbols: their addresses are the values).
extern char __guard_fids_table[], __guard_fids_count[], __guard_flags[];
extern char __guard_iat_table[], __guard_iat_count[];
extern char __guard_longjmp_table[], __guard_longjmp_count[];
extern char __guard_eh_cont_table[], __guard_eh_cont_count[];
#endif

// The directory itself, found by the linker under this name.
extern const LoadConfigDirectory _load_config_used;
constinit const LoadConfigDirectory _load_config_used = {
    .Size = sizeof(LoadConfigDirectory),
    .DependentLoadFlags = kDependentLoadFromSystem32,
    .SecurityCookie = &__stack_chk_guard,
    .GuardCFCheckFunctionPointer = &__guard_check_icall_fptr,
#if defined(_WIN64)
    .GuardCFDispatchFunctionPointer = &__guard_dispatch_icall_fptr,
#endif
#if defined(ZEM_CONTROL_FLOW_GUARD)
    .GuardCFFunctionTable = __guard_fids_table,
    .GuardCFFunctionCount = __guard_fids_count,
#if defined(_WIN64)
    .GuardFlagsAndCodeIntegrity = __guard_flags,
#else
    .GuardFlags = __guard_flags,
#endif
    .GuardAddressTakenIatEntryTable = __guard_iat_table,
    .GuardAddressTakenIatEntryCount = __guard_iat_count,
    .GuardLongJumpTargetTable = __guard_longjmp_table,
    .GuardLongJumpTargetCount = __guard_longjmp_count,
    .GuardEHContinuationTable = __guard_eh_cont_table,
    .GuardEHContinuationCount = __guard_eh_cont_count,
#endif
};

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

// The functions behind the pointers above, which must touch no register
// but the instruction pointer: written in assembly, not left to the compiler.
#if defined(_WIN64)
__asm__(".text\n"
        "zem_GuardCheckNothing:\n"
        "    ret\n"
        "zem_GuardDispatchDirectly:\n"
        "    jmp *%rax\n");
#else
__asm__(".text\n"
        "_zem_GuardCheckNothing:\n"
        "    ret\n");
#endif
