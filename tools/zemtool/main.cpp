// main.cpp -- zemtool's entry point.
#include <exception>
#include <iostream>
#include <new>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#define NOMINMAX
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "fatal_faults.h"
#include "standard_output.h"
#include "zemtool.h"

namespace {

// Whether standard output is a terminal. On Windows only a console counts:
// _isatty holds for every character device, NUL among them.
bool OutputIsTerminal()
{
#if defined(_WIN32)
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

}  // namespace

int main(int argc, char **argv)
{
    zemtool::InstallFatalFaultHandlers();
#if defined(_WIN32)
    // Data files pass through standard input and output byte for byte.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    try {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        // Every result goes through one checked sink, in blocks as it is made.
        zemtool::StandardOutputBuffer standardOutput;
        std::ostream out(&standardOutput);
        return zemtool::RunZemtool(arguments, std::cin, out, std::cerr, OutputIsTerminal());
    } catch (const std::bad_alloc &) {
        std::cerr << "zemtool: there is not enough memory\n";
    } catch (const std::exception &error) {
        std::cerr << "zemtool: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "zemtool: an unexpected failure\n";
    }
    return 1;
}
