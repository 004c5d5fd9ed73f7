// crash_report.cpp -- the unhandled-exception filter of the Windows test programs.
#include "crash_report.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#endif

namespace support {

#if defined(_WIN32)
namespace {

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS *exception)
{
    const EXCEPTION_RECORD *record = exception->ExceptionRecord;
    // The filter may run on a thread whose stack is all but used up: no
    // stream, only a small buffer and one write to the handle.
    char message[128];
    int length =
        std::snprintf(message, sizeof message, "crash: unhandled exception 0x%08lX at address %p; the process ends\n",
                      static_cast<unsigned long>(record->ExceptionCode), record->ExceptionAddress);
    DWORD written = 0;
    if (length > 0) {
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(length), &written, nullptr);
    }
    TerminateProcess(GetCurrentProcess(), kCrashStatus);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void ReportCrashes()
{
    // No error dialog or debugger either: the filter decides.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(EndOnCrash);
    // A stack overflow is handled on what is left of the stack. Wine gives one
    // page, too little for its dispatch and this filter, and then ends the
    // thread silently (with status 0 once more); it also commits a thread's
    // whole stack with its one guard page at the bottom. So the thread that
    // runs the tests keeps 64 KiB in reserve, and a guard page above that
    // reserve makes the overflow raise while the reserve is still there. (On
    // Windows the guarantee alone does it; the protection then fails, as the
    // page is not committed yet, which is harmless.)
    const ULONG kReserve = 64 * 1024;
    ULONG reserve = kReserve;
    SetThreadStackGuarantee(&reserve);
    MEMORY_BASIC_INFORMATION stack;
    if (VirtualQuery(&stack, &stack, sizeof stack) == sizeof stack) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        auto *guard = static_cast<char *>(stack.AllocationBase) + system.dwPageSize + kReserve;
        DWORD previous = 0;
        if (guard + system.dwPageSize < reinterpret_cast<char *>(&stack)) {
            VirtualProtect(guard, system.dwPageSize, PAGE_READWRITE | PAGE_GUARD, &previous);
        }
    }
}
#else
void ReportCrashes() {}
#endif

}  // namespace support
