// forked_child.h -- the end of a test's forked child.
#ifndef ZEM_SUPPORT_FORKED_CHILD_H
#define ZEM_SUPPORT_FORKED_CHILD_H

#include <cstdlib>
#include <unistd.h>

namespace support {

// Ends a child of fork() that runs no program of its own: at once (_exit), so
// that the parent's exit handlers and buffers stay the parent's. A coverage
// build's counters are written by each instrumented module's exit handler, so
// there the child ends through exit, to be counted (the parent flushes its
// output before the fork, and its folders are removed by their owner only).
[[noreturn]] inline void EndForkedChild(int status)
{
#if defined(ZEM_COVERAGE_BUILD)
    std::exit(status);
#else
    _exit(status);
#endif
}

}  // namespace support

#endif
