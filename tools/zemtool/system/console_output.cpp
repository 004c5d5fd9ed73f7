// console_output.cpp -- UTF-8 to a Windows console as UTF-16; bytes elsewhere.
#include "console_output.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>

#if defined(_WIN32)
#include "windows_api.h"
#endif

namespace zemtool {
namespace {

std::FILE *CStream(StandardStream stream) { return stream == StandardStream::Output ? stdout : stderr; }

bool WriteBytes(StandardStream stream, const char *bytes, std::size_t count)
{
    std::FILE *file = CStream(stream);
    return std::fwrite(bytes, 1, count, file) == count && std::fflush(file) == 0;
}

#if defined(_WIN32)
// A console's handle for the stream, or null where it leads elsewhere.
HANDLE ConsoleOf(StandardStream stream)
{
    HANDLE handle = GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// How many of the bytes end on a whole UTF-8 sequence: a lead byte near the end
// whose sequence runs past it waits for the next block.
std::size_t WholeSequences(const std::string &bytes)
{
    std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; back++) {
        unsigned char c = static_cast<unsigned char>(bytes[size - back]);
        if ((c & 0xC0) == 0x80) {
            continue;  // a continuation byte: look further back
        }
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

bool WriteConsoleText(HANDLE console, const std::string &utf8)
{
    if (utf8.empty()) {
        return true;
    }
    // Bytes that are no UTF-8 become U+FFFD; zemtool escapes any it prints.
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
    // In pieces: older consoles refuse a single write of more than about 64 KiB.
    constexpr std::size_t kPiece = 8192;
    for (std::size_t done = 0; done < wide.size();) {
        std::size_t piece = std::min(kPiece, wide.size() - done);
        // Never between the two halves of a surrogate pair.
        if (done + piece < wide.size() && wide[done + piece - 1] >= 0xD800 && wide[done + piece - 1] <= 0xDBFF) {
            piece--;
        }
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(piece), &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// The start of a character that the block before ended in, per stream.
std::string heldBack[2];
#endif

// A stream buffer that hands every write on to WriteStandardStream at once;
// std::cerr flushes after each insertion anyway, and zemtool writes its
// results in whole blocks.
class StandardStreamBuffer : public std::streambuf {
public:
    explicit StandardStreamBuffer(StandardStream stream) : stream_(stream) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        char one = traits_type::to_char_type(c);
        return WriteStandardStream(stream_, &one, 1) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char *bytes, std::streamsize count) override
    {
        return WriteStandardStream(stream_, bytes, static_cast<std::size_t>(count)) ? count : 0;
    }

private:
    StandardStream stream_;
};

}  // namespace

bool WriteStandardStream(StandardStream stream, const char *bytes, std::size_t count)
{
#if defined(_WIN32)
    if (HANDLE console = ConsoleOf(stream)) {
        std::string &held = heldBack[stream == StandardStream::Output ? 0 : 1];
        held.append(bytes, count);
        std::size_t whole = WholeSequences(held);
        bool written = WriteConsoleText(console, held.substr(0, whole));
        held.erase(0, whole);
        return written;
    }
#endif
    return WriteBytes(stream, bytes, count);
}

bool IsConsole(StandardStream stream)
{
#if defined(_WIN32)
    return ConsoleOf(stream) != nullptr;
#else
    (void)stream;
    return false;
#endif
}

void RouteErrorStreamToConsole()
{
#if defined(_WIN32)
    static StandardStreamBuffer error(StandardStream::Error);
    if (ConsoleOf(StandardStream::Error) != nullptr) {
        std::cerr.rdbuf(&error);
    }
#endif
}

}  // namespace zemtool
