// fault_probe.cpp -- faults on purpose, as named by its argument, after
// installing the handlers zemtool's main installs, so that a test sees each
// fault end the process with a status other than 0:
//   zemtool_fault_probe none|stack-overflow|access-violation|abort|terminate|uncaught|after-threads
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "system_services.h"

namespace {

volatile bool gDeeper = true;

// Each call keeps a frame of its own until the stack runs out. The frame's
// address escapes: clang keeps only the elements of a local array a function
// touches, which left frames of 48 bytes.
[[gnu::noinline]] int Recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    asm volatile("" : : "r"(frame) : "memory");
    return gDeeper ? Recurse(depth + 1) + frame[0] : frame[0];
}

void WriteThroughNull()
{
    volatile int *volatile nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

int main(int argc, char **argv)
{
    zemtool::InstallFatalFaultHandlers();
    std::string fault = argc > 1 ? argv[1] : "";
    if (fault == "none") {
        return 0;
    }
    if (fault == "stack-overflow") {
        return Recurse(1);
    }
    if (fault == "access-violation") {
        WriteThroughNull();
    }
    if (fault == "abort") {
        std::abort();
    }
    if (fault == "terminate") {
        std::terminate();
    }
    if (fault == "uncaught") {
        throw std::runtime_error("caught by nothing");
    }
    if (fault == "after-threads") {
        // Under Wine a fault after other threads have run ended with 0.
        std::thread([] {}).join();
        WriteThroughNull();
    }
    return 2;
}
