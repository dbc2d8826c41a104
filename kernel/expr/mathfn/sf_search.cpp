// The Break poll of the distribution searches.
#include "kernel/expr/mathfn/sf_search.h"

#ifdef _OPENMP
#include <omp.h>
#endif

#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/break_poll.h"

bool sf_break_poll()
{
#ifdef _OPENMP
    // Outside a parallel region every caller polls; inside one, workers leave before reaching
    // interp_poll_break. Builds without OpenMP have no such test.
    if (omp_in_parallel() && omp_get_thread_num() != 0) return false;
#endif
    return interp_poll_break() != 0;
}

void sf_idle_poll()
{
#ifdef _OPENMP
    if (omp_in_parallel() && omp_get_thread_num() != 0) return;
#endif
    win_poll(1000);
}
