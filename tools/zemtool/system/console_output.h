// console_output.h -- zemtool's text as it reaches a Windows console. A console
// shows UTF-16 in any code page, while bytes written to it are read in the
// console's code page (437, 850, 1252...), which garbles UTF-8; so text for a
// console goes as UTF-16, and everything else (a file, a pipe, NUL) gets the
// bytes, UTF-8 and data files alike. Natively every stream gets the bytes.
#ifndef ZEMTOOL_CONSOLE_OUTPUT_H
#define ZEMTOOL_CONSOLE_OUTPUT_H

#include <cstddef>

namespace zemtool {

enum class StandardStream { Output, Error };

// Writes a block of UTF-8 to standard output or error: on a Windows console
// as UTF-16 (WriteConsoleW), a character split between two blocks held until
// the next; elsewhere the bytes themselves. False when the write fails
// (errno then says why where the C runtime wrote).
bool WriteStandardStream(StandardStream stream, const char *bytes, std::size_t count);

// Whether the stream leads to a Windows console (never, natively).
bool IsConsole(StandardStream stream);

// Sends std::cerr through WriteStandardStream where it leads to a Windows
// console; elsewhere it stays as it is. (Standard output goes through main's
// StandardOutputBuffer, which writes to a console the same way.)
void RouteErrorStreamToConsole();

}  // namespace zemtool

#endif
