/* fault_injection.c -- the stand-in services' failure switches. */
#include "fault_injection.h"

/* The setters arm these switches and the allocation and read calls ask them; -1 turns the first
   two off, while 0 is a live setting. */
static _Thread_local int allocationsLeft = -1;
static _Thread_local int32_t readLimit = -1;
static _Thread_local int readsFail = 0;

void HeapFailAfter(int successes)
{
    allocationsLeft = successes < 0 ? -1 : successes;
}

int HeapFailureDue(void)
{
    if (allocationsLeft < 0) {
        return 0;
    }
    if (allocationsLeft == 0) {
        return 1;
    }
    /* Only a success spends the budget, so at 0 it stays and keeps failing. */
    allocationsLeft--;
    return 0;
}

void LimitReadsTo(int32_t bytes)
{
    readLimit = bytes < 0 ? -1 : bytes;
}

uint32_t LimitedReadSize(uint32_t requested)
{
    if (readLimit < 0 || (uint32_t)readLimit >= requested) {
        return requested;
    }
    return (uint32_t)readLimit;
}

void FailReads(int fail)
{
    readsFail = fail != 0;
}

int ReadFailureDue(void)
{
    return readsFail;
}
