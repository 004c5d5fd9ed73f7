// main_win32.cpp -- zemtool.exe's entry point.
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include "library_host.h"
#include "process_run.h"
#include "system_services.h"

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
        return zemtool::RunProcess(*arguments);
    } catch (const std::bad_alloc &) {
        std::cerr << "zemtool: there is not enough memory\n";
    }
    return 1;
}
