// standard_output.h -- zemtool's results on their way to standard output: one
// checked sink that every command writes through, in blocks as they are made,
// so that memory stays flat however much is written and a write that fails is
// seen at once.
#ifndef ZEMTOOL_STANDARD_OUTPUT_H
#define ZEMTOOL_STANDARD_OUTPUT_H

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace zemtool {

// A stream buffer that hands its bytes to the system's one writer of standard
// output (WriteStandardOutput, system_services.h) whenever its block fills
// and at every flush. After a failed write it takes no more bytes
// (the stream reports the failure) and failure() says why.
class StandardOutputBuffer : public std::streambuf {
public:
    StandardOutputBuffer();
    StandardOutputBuffer(const StandardOutputBuffer &) = delete;
    StandardOutputBuffer &operator=(const StandardOutputBuffer &) = delete;

    const std::string &failure() const { return failure_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char *bytes, std::streamsize count) override;
    int sync() override;

private:
    bool Drain();

    static constexpr std::size_t kBlock = 64 * 1024;
    char block_[kBlock];
    std::string failure_;
};

// Thrown by Deliver when the output can take no more; RunZemtool reports it.
struct OutputFailed {};

// Every command writes each finished piece of its output (a file's, a line's)
// through here: the piece goes to `out`, and a stream that has failed, now or
// before, stops the command at once, so that nothing goes on, or ends with 0,
// after output was lost. (Our own exception, thrown and caught in our own
// code: the C++ runtime's stream exceptions are left off, since on Windows
// they cannot always pass through frames built by another compiler.)
void Deliver(std::ostream &out, std::string_view piece);

// Why writing to `out` failed, in words: the reason standard output gave, or a
// general one for any other stream.
std::string OutputFailure(const std::ostream &out);

}  // namespace zemtool

#endif
