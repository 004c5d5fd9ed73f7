// process_run.h -- zemtool run as a process, the part both entry points share
// (main_win32.cpp and main_posix.cpp, of which the build compiles one).
#ifndef ZEMTOOL_PROCESS_RUN_H
#define ZEMTOOL_PROCESS_RUN_H

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "standard_output.h"
#include "system_services.h"
#include "zemtool.h"

namespace zemtool {

// Runs the command line on the process's standard streams, catching whatever
// it throws.
inline int RunProcess(const std::vector<std::string> &arguments)
{
    try {
        // Every result goes through one checked sink, in blocks as it is made.
        StandardOutputBuffer standardOutput;
        std::ostream out(&standardOutput);
        return RunZemtool(arguments, std::cin, out, std::cerr, StandardOutputIsTerminal());
    } catch (const std::bad_alloc &) {
        std::cerr << "zemtool: there is not enough memory\n";
    } catch (const std::exception &error) {
        std::cerr << "zemtool: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "zemtool: an unexpected failure\n";
    }
    return 1;
}

}  // namespace zemtool

#endif
