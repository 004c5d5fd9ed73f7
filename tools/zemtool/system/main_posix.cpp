// main_posix.cpp -- zemtool's entry point on a POSIX system.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "process_run.h"
#include "system_services.h"

// Installs the fault handlers before anything else, then returns what RunProcess makes of the
// arguments after the program name; running out of memory while copying them gives 1.
int main(int argc, char **argv)
{
    zemtool::InstallFatalFaultHandlers();
    try {
        return zemtool::RunProcess(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc &) {
        std::cerr << "zemtool: there is not enough memory\n";
    }
    return 1;
}
