// system_posix.cpp -- zemtool's system services on a POSIX system: names are
// bytes, the shell has expanded the wildcards, files are replaced all or
// nothing through descriptors, every stream gets the bytes, and a signal
// removes build's temporary file.
#include "system_services.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemtool {

namespace fs = std::filesystem;

// ---- Names

std::filesystem::path PathOfName(const std::string &name) { return std::filesystem::path(name); }

std::string NameOfPath(const std::filesystem::path &path) { return path.string(); }

std::FILE *OpenFileByName(const std::string &name, const char *mode) { return std::fopen(name.c_str(), mode); }

const char *SystemNotes() { return ""; }

// ---- Wildcards: the shell has put the names in their place.

std::optional<std::vector<std::string>> ExpandFilePatterns(const std::vector<std::string> &operands, std::string &)
{
    return operands;
}

// ---- Files

std::FILE *OpenRegularFile(const std::string &path, std::string &why)
{
    int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    struct stat facts;
    if (fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        why = S_ISDIR(facts.st_mode) ? "is a directory" : kNotRegularFile;
        close(descriptor);
        return nullptr;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::FILE *file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        why = std::strerror(errno);
        close(descriptor);
    }
    return file;
}

namespace {

// Every byte to the descriptor; the error of the write that failed, or 0.
int WriteAll(int descriptor, const std::vector<uint8_t> &bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno != EINTR) {
            return errno;
        }
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
        }
    }
    return 0;
}

}  // namespace

// A device or a FIFO is written through, as a shell's redirection writes it (a
// FIFO waits for its reader); nullopt for a regular file or a name that names
// nothing, which are replaced.
std::optional<bool> WriteThroughNonFile(const fs::path &target, const std::vector<uint8_t> &bytes, std::string &why)
{
    struct stat facts;
    if (stat(target.c_str(), &facts) != 0 || S_ISREG(facts.st_mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(facts.st_mode) || S_ISSOCK(facts.st_mode)) {
        why = S_ISDIR(facts.st_mode) ? "is a directory" : "is a socket; build writes files, devices and pipes";
        return false;
    }
    int descriptor = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        why = std::strerror(errno);
        return false;
    }
    // A file put there since the look is replaced as files are.
    if (fstat(descriptor, &facts) != 0 || S_ISREG(facts.st_mode)) {
        close(descriptor);
        return std::nullopt;
    }
    int failure = WriteAll(descriptor, bytes);
    if (close(descriptor) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        why = std::strerror(failure);
    }
    return failure == 0;
}

bool WriteTemporaryFile(const std::string &temporary, const std::vector<uint8_t> &bytes,
                        const std::optional<fs::perms> &keep, TemporaryFileCleanup &cleanup, std::string &why)
{
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        why = std::strerror(errno);
        return false;
    }
    cleanup.Created();
    int failure = 0;
    // The replaced file's bits, so that a private file stays private.
    if (keep && fchmod(descriptor, static_cast<mode_t>(*keep & fs::perms::mask)) != 0) {
        failure = errno;
    }
    if (failure == 0) {
        failure = WriteAll(descriptor, bytes);
    }
    // On the disk before the rename, so that a crash leaves the old file or the
    // whole new one.
    if (failure == 0 && fsync(descriptor) != 0) {
        failure = errno;
    }
    if (close(descriptor) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        why = std::strerror(failure);
    }
    return failure == 0;
}

bool ReplaceByTemporaryFile(const std::string &temporary, const fs::path &target, std::string &why)
{
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        why = std::strerror(errno);
        return false;
    }
    // The rename is on the disk once the folder is.
    fs::path folder = target.parent_path();
    int directory = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

// ---- Standard streams

bool WriteStandardOutput(const char *bytes, std::size_t count, std::string &why)
{
    for (std::size_t done = 0; done < count;) {
        ssize_t wrote = write(STDOUT_FILENO, bytes + done, count - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            why = wrote < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

// ---- Faults: a fault ends the process by its signal already.

void InstallFatalFaultHandlers() {}

// ---- Interruptions

namespace {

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

}  // namespace

TemporaryFileCleanup::TemporaryFileCleanup(const std::string &path)
{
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
}

void TemporaryFileCleanup::Created()
{
    gArmed = gPath[0] != '\0';
    Block(SIG_UNBLOCK);
    held_ = false;
}

bool TemporaryFileCleanup::Hold()
{
    Block(SIG_BLOCK);
    held_ = true;
    return false;
}

void TemporaryFileCleanup::Disarm()
{
    gArmed = false;
    if (held_) {
        Block(SIG_UNBLOCK);
    }
    held_ = false;
}

TemporaryFileCleanup::~TemporaryFileCleanup()
{
    Disarm();
    for (std::size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; i++) {
        sigaction(kSignals[i], &gBefore[i], nullptr);
    }
}

}  // namespace zemtool
