// crash_report.h -- a crash in a Windows test program ends it with a failing status.
#ifndef ZEM_SUPPORT_CRASH_REPORT_H
#define ZEM_SUPPORT_CRASH_REPORT_H

namespace support {

// On Windows, makes any exception no handler takes (an access violation, a
// stack overflow, ...) print its code and address on standard error and end the
// process with status kCrashStatus at once. Without it, Wine 8 starts its
// debugger, and a process that crashes after other threads ran can then end
// with status 0: every test after the crash skipped, and the run green.
// Natively a crash is a death by signal, which every caller sees; this does nothing.
void ReportCrashes();

// The status of a process ReportCrashes ended; the low byte (all that a
// Unix parent sees of a Windows status under Wine) is not 0.
constexpr unsigned kCrashStatus = 0xC0DE00FFu;

}  // namespace support

#endif
