// fault_injection.cpp -- the stand-in services' failure switches, for tests.
#include "platform/posix/fault_injection.h"

#include <algorithm>
#include <cerrno>

namespace zem::fault_injection {
namespace {

// Lets a test decide how allocations and read system calls turn out: the setters arm the thread's
// switches, and HeapFailureDue and Read consult them. BeginRead has to come before the Read calls
// of one request, because the byte marks are measured against deliveredThisRead, which adds up
// over those calls. -1 switches off the first three, 0 the interruptions and the piece size.
thread_local int allocationsLeft = -1;
thread_local int32_t readLimit = -1;
thread_local int32_t readFailsAfter = -1;
thread_local int interruptionsLeft = 0;
thread_local int32_t readPiece = 0;
thread_local uint32_t deliveredThisRead = 0;
thread_local std::size_t largestAllocation = 0;

}  // namespace

void HeapFailAfter(int successes) { allocationsLeft = successes < 0 ? -1 : successes; }

void ResetLargestAllocation() { largestAllocation = 0; }

std::size_t LargestAllocation() { return largestAllocation; }

bool HeapFailureDue(std::size_t byteCount)
{
    // Noted before the budget is checked, so a request that is made to fail counts too.
    if (byteCount > largestAllocation) {
        largestAllocation = byteCount;
    }
    if (allocationsLeft < 0) {
        return false;
    }
    if (allocationsLeft == 0) {
        return true;
    }
    allocationsLeft--;
    return false;
}

void LimitReadsTo(int32_t bytes) { readLimit = bytes < 0 ? -1 : bytes; }

void FailReads(bool fail) { readFailsAfter = fail ? 0 : -1; }

void FailReadsAfter(int32_t bytes) { readFailsAfter = bytes < 0 ? -1 : bytes; }

void InterruptReads(int count) { interruptionsLeft = count < 0 ? 0 : count; }

void DeliverReadsInPiecesOf(int32_t bytes) { readPiece = bytes < 0 ? 0 : bytes; }

void BeginRead() { deliveredThisRead = 0; }

ssize_t Read(int descriptor, void *buffer, std::size_t byteCount)
{
    // An interruption leaves deliveredThisRead alone, so a caller that retries on EINTR resumes at
    // the same byte.
    if (interruptionsLeft > 0) {
        interruptionsLeft--;
        errno = EINTR;
        return -1;
    }
    if (readFailsAfter >= 0 && deliveredThisRead >= static_cast<uint32_t>(readFailsAfter)) {
        errno = EIO;
        return -1;
    }
    // Whichever switch comes first: the end the shrunk file has, the point
    // where the device fails, the piece one call delivers.
    uint64_t most = byteCount;
    // Marks are totals for the request: a limit of 100 with 60 delivered leaves 40. The piece size
    // passes 0 as delivered because it bounds each call afresh.
    auto before = [&most](int32_t mark, uint32_t delivered) {
        uint32_t left = static_cast<uint32_t>(mark) > delivered ? static_cast<uint32_t>(mark) - delivered : 0;
        most = std::min<uint64_t>(most, left);
    };
    if (readLimit >= 0) {
        before(readLimit, deliveredThisRead);
    }
    if (readFailsAfter >= 0) {
        before(readFailsAfter, deliveredThisRead);
    }
    if (readPiece > 0) {
        before(readPiece, 0);
    }
    // The failure mark cannot be what brought this to 0: once reached, it has already answered EIO
    // above.
    if (most == 0) {
        return 0;  // the end of the shrunk file
    }
    ssize_t got = ::read(descriptor, buffer, static_cast<std::size_t>(most));
    if (got > 0) {
        deliveredThisRead += static_cast<uint32_t>(got);
    }
    return got;
}

}  // namespace zem::fault_injection
