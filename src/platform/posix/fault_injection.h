/* fault_injection.h -- switches that make the stand-in services fail the way
 * the real ones can, so tests can drive every failure path of the open and the
 * merge: a heap that runs out, a file that delivers less than its size, a read
 * that fails. Each
 * switch is per thread, so tests running in parallel do not disturb each other. */
#ifndef ZEM_FAULT_INJECTION_H
#define ZEM_FAULT_INJECTION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The calling thread's next `successes` allocations succeed and every later
 * one fails; a negative count lets every allocation succeed again. */
void HeapFailAfter(int successes);

/* Consumes one allocation of the calling thread's budget; nonzero when this
 * allocation is to fail. */
int HeapFailureDue(void);

/* The calling thread's reads deliver at most `bytes` bytes each, as a file
 * that shrank after its size was taken would; a negative count lifts the limit. */
void LimitReadsTo(int32_t bytes);

/* The request size after the limit. */
uint32_t LimitedReadSize(uint32_t requested);

/* While set, the calling thread's reads fail as a device error would. */
void FailReads(int fail);
int ReadFailureDue(void);

#ifdef __cplusplus
}
#endif

#endif
