// fault_injection.h -- switches that make the stand-in services fail the way
// the real ones can, so tests can drive every failure path of the open and the
// merge: a heap that runs out, a file that delivers less than its size, a read
// that fails. Each switch is per thread, so tests running in parallel do not
// disturb each other.
//
// They exist only in the core built for the unit tests (ZEM_FAULT_INJECTION);
// in the shipped library the checks below are constants and compile away.
#ifndef ZEM_FAULT_INJECTION_H
#define ZEM_FAULT_INJECTION_H

#include <cstddef>
#include <cstdint>

namespace zem::fault_injection {

#if defined(ZEM_FAULT_INJECTION)

// The calling thread's next `successes` allocations succeed and every later
// one fails; a negative count lets every allocation succeed again.
void HeapFailAfter(int successes);

// The calling thread's reads deliver at most `bytes` bytes each, as a file
// that shrank after its size was taken would; a negative count lifts the limit.
void LimitReadsTo(int32_t bytes);

// While set, the calling thread's reads fail as a device error would.
void FailReads(bool fail);

// The largest allocation the calling thread asked for since the last reset.
void ResetLargestAllocation();
std::size_t LargestAllocation();

// Consumes one allocation of the calling thread's budget, noting its size;
// whether this allocation is to fail.
bool HeapFailureDue(std::size_t byteCount);

// The request size after the limit.
uint32_t LimitedReadSize(uint32_t requested);

bool ReadFailureDue();

#else

constexpr bool HeapFailureDue(std::size_t) { return false; }
constexpr uint32_t LimitedReadSize(uint32_t requested) { return requested; }
constexpr bool ReadFailureDue() { return false; }

#endif

}  // namespace zem::fault_injection

#endif
