// standard_output.cpp -- the checked sink over standard output, which hands its
// bytes to the system (WriteStandardOutput).
#include "standard_output.h"

#include <algorithm>
#include <cstring>

#include "system_services.h"

namespace zemtool {

// Gathers output in one 64 KiB block and passes it to the system when the block is full or the
// stream is flushed. The first failed write leaves its reason in failure_, which makes each later
// Drain fail too. Deliver turns the failed stream into an exception, and OutputFailure finds the
// reason again through the stream's buffer. Bytes still in the block at the end need a flush to go
// out.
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
    // A non-empty failure_ is what marks the sink as failed, so it must never stay empty here.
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
    // With eof there is no byte to store, and returning eof itself would mean failure.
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
        // 100000 bytes into an empty block: 65536 are copied, drained, then 34464 stay pending.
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
