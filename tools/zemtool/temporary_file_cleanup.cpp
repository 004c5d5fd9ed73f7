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

// What the handler reads: a fixed buffer, since it may run at any moment.
constexpr std::size_t kPathRoom = 4096;
#if defined(_WIN32)
wchar_t gPath[kPathRoom];  // removed with the wide API, whatever the code page
#else
char gPath[kPathRoom];
#endif
std::atomic<bool> gArmed{false};

#if defined(_WIN32)
// Held by the main thread while the file is open, made or renamed, since
// Windows removes no open file; the handler waits for it.
CRITICAL_SECTION gLock;
std::atomic<bool> gInterrupted{false};

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    gInterrupted = true;
    EnterCriticalSection(&gLock);
    if (gArmed.exchange(false)) {
        DeleteFileW(gPath);
    }
    LeaveCriticalSection(&gLock);
    return FALSE;  // and the program ends as it would have
}
#else
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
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
    // The name is UTF-8; a name that does not fit is never removed by name cut short.
    int units = path.size() < kPathRoom ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                                              static_cast<int>(path.size()), gPath, kPathRoom - 1)
                                        : 0;
    gPath[units > 0 ? units : 0] = L'\0';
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
    gArmed = gPath[0] != '\0';
#if !defined(_WIN32)
    // On Windows the lock stays held while the file is open.
    Block(SIG_UNBLOCK);
    held_ = false;
#endif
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
    gArmed = false;
#if defined(_WIN32)
    if (held_) {
        LeaveCriticalSection(&gLock);
    }
#else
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
