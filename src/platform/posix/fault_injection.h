// fault_injection.h -- switches that make the stand-in services fail the way
// the real ones can, so tests can drive every failure path of the open and the
// merge: a heap that runs out, a file that delivers less than its size, a read
// that fails, is interrupted or delivers a few bytes at a time. The read
// switches act on each read() system call, so the read loop's own handling of
// each answer runs under them. Each switch is per thread, so tests running in
// parallel do not disturb each other.
//
// They exist only in the core built for the unit tests (ZEM_FAULT_INJECTION);
// in the shipped library the checks below are constants or the system call
// itself, and compile away.
#ifndef ZEM_FAULT_INJECTION_H
#define ZEM_FAULT_INJECTION_H

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <unistd.h>

namespace zem::fault_injection {

#if defined(ZEM_FAULT_INJECTION)

// The calling thread's next `successes` allocations succeed and every later
// one fails; a negative count lets every allocation succeed again.
void HeapFailAfter(int successes);

// The calling thread's reads deliver at most `bytes` bytes each, as a file
// that shrank after its size was taken would: the system call then finds the
// end of the file. A negative count lifts the limit.
void LimitReadsTo(int32_t bytes);

// While set, the calling thread's read system calls fail as a device error
// would (EIO).
void FailReads(bool fail);

// The calling thread's read system calls fail with EIO once a read has
// delivered `bytes` bytes; a negative count lifts the switch.
void FailReadsAfter(int32_t bytes);

// The calling thread's next `count` read system calls are interrupted by a
// signal before delivering anything (EINTR).
void InterruptReads(int count);

// Each read system call of the calling thread delivers at most `bytes` bytes,
// as reads of a pipe or a network file system may; a count of 0 or less lifts
// the limit.
void DeliverReadsInPiecesOf(int32_t bytes);

// The largest allocation the calling thread asked for since the last reset.
void ResetLargestAllocation();
std::size_t LargestAllocation();

// Consumes one allocation of the calling thread's budget, noting its size;
// whether this allocation is to fail.
bool HeapFailureDue(std::size_t byteCount);

// Starts one read request (one ReadFile) of the calling thread.
void BeginRead();

// The read system call, as the switches let it answer.
ssize_t Read(int descriptor, void *buffer, std::size_t byteCount);

#else

constexpr bool HeapFailureDue(std::size_t) { return false; }
constexpr void BeginRead() {}
inline ssize_t Read(int descriptor, void *buffer, std::size_t byteCount)
{
    return ::read(descriptor, buffer, byteCount);
}

#endif

}  // namespace zem::fault_injection

#endif
