// The parallel region of the evaluator sums: body(t) for t = 0..T-1 on T
// OpenMP threads (fewer threads than the processors setting being put in
// force for the region only), then the runtime's thread count is put back
// to the processors setting. Without parallel loops the bodies run one
// after another on this thread.
#pragma once

#include "kernel/interp/core/parallel.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

template <typename F>
void ml_run_threads(int T, F &&body)
{
#if KORVA_PARALLEL
    omp_set_dynamic(0);
#pragma omp parallel num_threads(T)
    {
        const int nt = omp_get_num_threads();
        for (int t = omp_get_thread_num(); t < T; t += nt) body(t);
    }
    omp_set_num_threads(par_processors());
#else
    for (int t = 0; t < T; ++t) body(t);
#endif
    par.threads = par_processors();
}
