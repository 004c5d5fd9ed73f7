// standard_output.cpp -- the checked sink over standard output, and the one
// function that writes its bytes.
#include "standard_output.h"

#include "console_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include "windows_api.h"

#include <system_error>
#else
#include <unistd.h>
#endif

namespace zemtool {

bool WriteStandardOutput(const char *bytes, std::size_t count, std::string &why)
{
#if defined(_WIN32)
    // A console shows text in any code page only as UTF-16.
    if (IsConsole(StandardStream::Output)) {
        if (WriteStandardStream(StandardStream::Output, bytes, count)) {
            return true;
        }
        why = std::system_category().message(static_cast<int>(GetLastError()));
        return false;
    }
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    for (std::size_t done = 0; done < count;) {
        DWORD wrote = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 20));
        if (!WriteFile(handle, bytes + done, chunk, &wrote, nullptr)) {
            why = std::system_category().message(static_cast<int>(GetLastError()));
            return false;
        }
        if (wrote == 0) {
            why = "nothing was written";
            return false;
        }
        done += wrote;
    }
    return true;
#else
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
#endif
}

StandardOutputBuffer::StandardOutputBuffer() { setp(block_, block_ + kBlock); }

bool StandardOutputBuffer::Drain()
{
    if (!failure_.empty()) {
        return false;
    }
    std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    setp(block_, block_ + kBlock);
    if (pending == 0 || WriteStandardOutput(block_, pending, failure_)) {
        return true;
    }
    if (failure_.empty()) {
        failure_ = "write error";
    }
    // Nothing more is taken once a write has failed.
    setp(block_, block_);
    return false;
}

StandardOutputBuffer::int_type StandardOutputBuffer::overflow(int_type c)
{
    if (!Drain()) {
        return traits_type::eof();
    }
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize StandardOutputBuffer::xsputn(const char *bytes, std::streamsize count)
{
    std::streamsize done = 0;
    while (done < count) {
        if (pptr() == epptr() && !Drain()) {
            break;
        }
        std::streamsize room = std::min<std::streamsize>(epptr() - pptr(), count - done);
        std::memcpy(pptr(), bytes + done, static_cast<std::size_t>(room));
        pbump(static_cast<int>(room));
        done += room;
    }
    return done;
}

int StandardOutputBuffer::sync() { return Drain() ? 0 : -1; }

void Deliver(std::ostream &out, std::string_view piece)
{
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (!out) {
        throw OutputFailed{};
    }
}

std::string OutputFailure(const std::ostream &out)
{
    const auto *standard = dynamic_cast<const StandardOutputBuffer *>(out.rdbuf());
    if (standard != nullptr && !standard->failure().empty()) {
        return standard->failure();
    }
    return "write error";
}

}  // namespace zemtool
