// The processor time of the calling thread, for the tests that hold an
// algorithm to linear work: on a loaded machine the time a thread spends
// waiting for a processor (or for the disk) is not the algorithm's work,
// and a wall clock counts it.
#pragma once

#include <ctime>

inline double test_thread_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}
