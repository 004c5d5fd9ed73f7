// status.h -- the error codes the library and its stand-ins set, in one list,
// and the outcome every internal step returns.
//
// Internals never touch the last error themselves: they return a Status, and
// each operation turns its Status into the caller's convention once, on its
// way out. A platform call that fails has already left its own code in the
// thread's last error, as the Windows service it stands for would, and that
// code reaches the caller unchanged.
#ifndef ZEM_STATUS_H
#define ZEM_STATUS_H

#include <cstdint>

#include "platform.h"
#include "zem.h"

namespace zem {

// Windows system error codes. The library's own contract uses the first five
// (public in zem.h); the POSIX stand-ins report the rest for failed system
// calls, so a native host sees the numbers a Windows host would.
enum class ErrorCode : uint32_t {
    InvalidHandle = ZEM_ERROR_INVALID_HANDLE,
    InvalidParameter = ZEM_ERROR_INVALID_PARAMETER,
    InsufficientBuffer = ZEM_ERROR_INSUFFICIENT_BUFFER,
    InvalidLevel = ZEM_ERROR_INVALID_LEVEL,
    EnvironmentVariableNotFound = ZEM_ERROR_ENVVAR_NOT_FOUND,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    NotEnoughMemory = 8,
    ReadFault = 30,
    FileNameTooLong = 206,
};

class [[nodiscard]] Status {
public:
    static constexpr Status Ok() { return Status(Outcome::Ok, 0); }
    // The operation fails with a code of the library's own.
    static constexpr Status Fail(ErrorCode code) { return Status(Outcome::Code, static_cast<uint32_t>(code)); }
    // A platform call failed and left its code in the last error.
    static constexpr Status PlatformFailed() { return Status(Outcome::LeftAsIs, 0); }
    // A failure the contract gives no code of its own (a path that does not
    // fit, an empty file, no memory): whatever the last error holds stays.
    static constexpr Status Uncoded() { return Status(Outcome::LeftAsIs, 0); }

    constexpr bool ok() const { return outcome_ == Outcome::Ok; }

    // The operation's result: TRUE, or FALSE with the last error set when the
    // failure carries a code.
    ZEM_BOOL Report() const
    {
        if (outcome_ == Outcome::Code) {
            platform::SetLastError(code_);
        }
        return outcome_ == Outcome::Ok ? 1 : 0;
    }

private:
    enum class Outcome : uint8_t { Ok, Code, LeftAsIs };
    constexpr Status(Outcome outcome, uint32_t code) : outcome_(outcome), code_(code) {}

    Outcome outcome_;
    uint32_t code_;
};

}  // namespace zem

#endif
