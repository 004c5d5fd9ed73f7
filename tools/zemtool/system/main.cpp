// main.cpp -- zemtool's entry point.
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include "windows_api.h"
#else
#include <unistd.h>
#endif

#include "console_output.h"
#include "fatal_faults.h"
#include "library_host.h"
#include "standard_output.h"
#include "system_names.h"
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

// Runs the command line, catching whatever it throws.
int Run(const std::vector<std::string> &arguments)
{
    try {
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

}  // namespace

#if defined(_WIN32)
// The wide command line: the narrow argv is the code page's best-fit copy of
// it, which turns a name the user typed into another file's ("Ā.zem" into
// "A.zem", U+FF3C into '\\').
int wmain(int argc, wchar_t **argv)
{
    // Before anything is loaded by name.
    library_host::RestrictLibrarySearch();
    zemtool::InstallFatalFaultHandlers();
    // Data files pass through standard input and output byte for byte; text
    // for a console goes to it as UTF-16.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    zemtool::RouteErrorStreamToConsole();
    try {
        std::string why;
        std::optional<std::vector<std::string>> arguments = zemtool::ArgumentsAsUtf8(argc, argv, why);
        if (!arguments) {
            std::cerr << "zemtool: " << why << "\n";
            return 2;
        }
        return Run(*arguments);
    } catch (const std::bad_alloc &) {
        std::cerr << "zemtool: there is not enough memory\n";
    }
    return 1;
}
#else
int main(int argc, char **argv)
{
    zemtool::InstallFatalFaultHandlers();
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc &) {
        std::cerr << "zemtool: there is not enough memory\n";
    }
    return 1;
}
#endif
