// fatal_faults.h -- a fault zemtool cannot recover from ends it with a status
// that is never 0, and says so.
#ifndef ZEMTOOL_FATAL_FAULTS_H
#define ZEMTOOL_FATAL_FAULTS_H

namespace zemtool {

// On Windows, an exception no handler takes (an access violation, a stack
// overflow, on any thread) ends the process with the exception's code, and
// abort() or std::terminate with 0xC0000409, the code of the system's own fast
// fail; each first writes one line to standard error. Wine passes on only the
// low byte of a code, which is never zero here, and left to itself lets a
// 64-bit program's stack overflow end with 0. Natively a fault already ends
// the process by its signal, and nothing is changed.
void InstallFatalFaultHandlers();

}  // namespace zemtool

#endif
