// fault_injection.cpp -- the stand-in services' failure switches, for tests.
#include "platform/posix/fault_injection.h"

namespace zem::fault_injection {
namespace {

thread_local int allocationsLeft = -1;
thread_local int32_t readLimit = -1;
thread_local bool readsFail = false;
thread_local std::size_t largestAllocation = 0;

}  // namespace

void HeapFailAfter(int successes) { allocationsLeft = successes < 0 ? -1 : successes; }

void ResetLargestAllocation() { largestAllocation = 0; }

std::size_t LargestAllocation() { return largestAllocation; }

bool HeapFailureDue(std::size_t byteCount)
{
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

uint32_t LimitedReadSize(uint32_t requested)
{
    if (readLimit < 0 || static_cast<uint32_t>(readLimit) >= requested) {
        return requested;
    }
    return static_cast<uint32_t>(readLimit);
}

void FailReads(bool fail) { readsFail = fail; }

bool ReadFailureDue() { return readsFail; }

}  // namespace zem::fault_injection
