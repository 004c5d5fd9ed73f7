// temporary_file_cleanup.cpp -- removing build's temporary file when the
// program is interrupted: a signal handler natively, a console control handler
// on Windows.
#include "temporary_file_cleanup.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(_WIN32)
#include "windows_api.h"
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace zemtool {
namespace {

#if defined(_WIN32)
// Held by the main thread from the start until the file is gone, since
// Windows removes no open file: the handler, which runs on a thread of its
// own, says that an interruption came and waits, and the main thread, seeing
// it at Hold(), removes the file instead of renaming it.
CRITICAL_SECTION gLock;
std::atomic<bool> gInterrupted{false};

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    gInterrupted = true;
    EnterCriticalSection(&gLock);
    LeaveCriticalSection(&gLock);
    return FALSE;  // and the program ends as it would have
}
#else
// What the handler reads: a fixed buffer, since it may run at any moment.
constexpr std::size_t kPathRoom = 4096;
char gPath[kPathRoom];
std::atomic<bool> gArmed{false};

// Every signal whose default action ends the process, but the faults (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS), whose handlers report the
// fault and which leave no state to trust.
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,   SIGALRM,
                            SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};
struct sigaction gBefore[sizeof kSignals / sizeof kSignals[0]];

void OnSignal(int signal)
{
    if (gArmed.exchange(false)) {
        unlink(gPath);
    }
    ::signal(signal, SIG_DFL);
    raise(signal);  // delivered, by default, once the handler returns
}

void Block(int how)
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) {
        sigaddset(&set, signal);
    }
    sigprocmask(how, &set, nullptr);
}
#endif

}  // namespace

TemporaryFileCleanup::TemporaryFileCleanup(const std::string &path)
{
#if defined(_WIN32)
    (void)path;  // removed by the main thread, which has it
    static bool lockMade = false;
    if (!lockMade) {
        InitializeCriticalSection(&gLock);
        lockMade = true;
    }
    EnterCriticalSection(&gLock);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    std::size_t length = std::min(path.size(), kPathRoom - 1);
    std::memcpy(gPath, path.data(), length);
    gPath[length] = '\0';
    // A path too long for the buffer is never removed by name cut short.
    if (path.size() >= kPathRoom) {
        gPath[0] = '\0';
    }
    Block(SIG_BLOCK);
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; i++) {
        sigaction(kSignals[i], nullptr, &gBefore[i]);
        // A signal the program was started to ignore stays ignored.
        if (gBefore[i].sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, nullptr);
    }
#endif
}

void TemporaryFileCleanup::Created()
{
#if !defined(_WIN32)
    gArmed = gPath[0] != '\0';
    Block(SIG_UNBLOCK);
    held_ = false;
#endif
    // On Windows the lock stays held while the file is open.
}

bool TemporaryFileCleanup::Hold()
{
#if defined(_WIN32)
    return gInterrupted;
#else
    Block(SIG_BLOCK);
    held_ = true;
    return false;
#endif
}

void TemporaryFileCleanup::Disarm()
{
#if defined(_WIN32)
    if (held_) {
        LeaveCriticalSection(&gLock);
    }
#else
    gArmed = false;
    if (held_) {
        Block(SIG_UNBLOCK);
    }
#endif
    held_ = false;
}

TemporaryFileCleanup::~TemporaryFileCleanup()
{
    Disarm();
#if defined(_WIN32)
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
#else
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; i++) {
        sigaction(kSignals[i], &gBefore[i], nullptr);
    }
#endif
}

}  // namespace zemtool
