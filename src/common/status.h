// status.h -- the error codes the library and its stand-ins set, in one list,
// and the outcome every internal step returns.
//
// Internals never touch the last error themselves: they return a Status, and
// each operation turns its Status into the caller's convention once, on its
// way out (interface/report_status.h, where the platform is known). A platform
// call that fails has already left its own code in the thread's last error, as
// the Windows service it stands for would, and that code reaches the caller
// unchanged.
#ifndef ZEM_STATUS_H
#define ZEM_STATUS_H

#include <cstdint>

#include "zem.h"

namespace zem {

// Windows system error codes. The library's own contract uses those public in
// zem.h; the POSIX stand-ins report the rest for failed system calls, so a
// native host sees the numbers a Windows host would.
enum class ErrorCode : uint32_t {
    InvalidHandle = ZEM_ERROR_INVALID_HANDLE,
    InvalidParameter = ZEM_ERROR_INVALID_PARAMETER,
    InsufficientBuffer = ZEM_ERROR_INSUFFICIENT_BUFFER,
    InvalidLevel = ZEM_ERROR_INVALID_LEVEL,
    EnvironmentVariableNotFound = ZEM_ERROR_ENVVAR_NOT_FOUND,
    NoUnicodeTranslation = ZEM_ERROR_NO_UNICODE_TRANSLATION,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    NotEnoughMemory = 8,
    ReadFault = 30,
    FileNameTooLong = 206,
    CantResolveFilename = 1921,
};

// Whether a failed open's or existence test's code says that nothing of the
// name exists ("no such file", "no such folder"): only then may a name be
// looked for elsewhere.
constexpr bool NamesNothing(uint32_t code)
{
    return code == static_cast<uint32_t>(ErrorCode::FileNotFound) ||
           code == static_cast<uint32_t>(ErrorCode::PathNotFound);
}

class [[nodiscard]] Status {
public:
    static constexpr Status Ok() { return Status(kOk); }
    // The operation fails with a code of the library's own.
    static constexpr Status Fail(ErrorCode code) { return Status(static_cast<uint32_t>(code)); }
    // A platform call failed and left its code in the last error.
    static constexpr Status PlatformFailed() { return Status(kLeftAsIs); }
    // A failure the contract gives no code of its own (a path that does not
    // fit, an empty file, no memory): whatever the last error holds stays.
    static constexpr Status Uncoded() { return Status(kLeftAsIs); }

    constexpr bool ok() const { return value_ == kOk; }

    // Whether the failure carries a code of its own, which the operation sets
    // as the last error; any other failure leaves the last error as it stands.
    constexpr bool hasCode() const { return value_ != kOk && value_ != kLeftAsIs; }
    constexpr uint32_t code() const { return value_; }

private:
    // One word, so that a Status travels in a register: 0 for success, all
    // ones for a failure whose code stands in the last error already, and
    // otherwise the code itself. No error code is 0 or all ones.
    static constexpr uint32_t kOk = 0;
    static constexpr uint32_t kLeftAsIs = 0xFFFFFFFFu;
    explicit constexpr Status(uint32_t value) : value_(value) {}

    uint32_t value_;
};

}  // namespace zem

#endif
