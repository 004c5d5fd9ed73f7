// fatal_faults.cpp -- Windows' last handlers of zemtool's process. They run
// after a stack overflow or on a damaged heap, so they use a few hundred bytes
// of stack, no heap and no C runtime, and end the process at once.
#include "fatal_faults.h"

#if defined(_WIN32)
#include <windows.h>

#include <csignal>
#include <exception>
#include <initializer_list>

namespace zemtool {
namespace {

// STATUS_STACK_BUFFER_OVERRUN, what the system's fast fail (and the newer C
// runtimes' abort) ends a process with.
constexpr UINT kFastFail = 0xC0000409u;

// Stack the system keeps for the handler after an overflow.
constexpr ULONG kStackForTheHandler = 32 * 1024;

[[noreturn]] void EndWith(const char *what, UINT code)
{
    // "zemtool: ended by WHAT (code 0xXXXXXXXX)\n", built on the stack.
    char line[128];
    int length = 0;
    for (const char *part : {"zemtool: ended by ", what, " (code 0x"}) {
        while (*part != '\0' && length < 100) {
            line[length++] = *part++;
        }
    }
    for (int shift = 28; shift >= 0; shift -= 4) {
        line[length++] = "0123456789ABCDEF"[(code >> shift) & 0xF];
    }
    line[length++] = ')';
    line[length++] = '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
    // A POSIX shell under Wine sees only the low byte, which must not read 0.
    TerminateProcess(GetCurrentProcess(), (code & 0xFF) != 0 ? code : code | 1);
    for (;;) {
        ExitProcess(code | 1);
    }
}

LONG WINAPI Unhandled(EXCEPTION_POINTERS *info)
{
    EndWith(info->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW ? "a stack overflow" : "a fatal fault",
            info->ExceptionRecord->ExceptionCode);
}

void Aborted(int) { EndWith("abort", kFastFail); }

void Terminated() { EndWith("std::terminate (an exception no handler caught)", kFastFail); }

}  // namespace

void InstallFatalFaultHandlers()
{
    ULONG stack = kStackForTheHandler;
    SetThreadStackGuarantee(&stack);
    SetUnhandledExceptionFilter(Unhandled);
    std::signal(SIGABRT, Aborted);
    std::set_terminate(Terminated);
}

}  // namespace zemtool
#else
namespace zemtool {

void InstallFatalFaultHandlers() {}

}  // namespace zemtool
#endif
