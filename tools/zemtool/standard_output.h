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

namespace zemtool {

// The one function that puts bytes on standard output: every byte, or false
// with `why` set to the reason (a full disk, a pipe whose reader has gone).
bool WriteStandardOutput(const char *bytes, std::size_t count, std::string &why);

// A stream buffer that hands its bytes to WriteStandardOutput whenever its
// block fills and at every flush. After a failed write it takes no more bytes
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

// Why writing to `out` failed, in words: the reason standard output gave, or a
// general one for any other stream.
std::string OutputFailure(const std::ostream &out);

}  // namespace zemtool

#endif
