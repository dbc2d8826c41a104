// What the cluster routines share: cells of the dataset read and written
// in place by storage type, the system missing value, and the parallel
// region that runs one body per thread.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/parallel.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

// The system missing value "."; every value at or above it is missing.
constexpr double CL_MISSING = 0x1p1023;

// x to the power 2 as the expression language's power operator gives it:
// the product, "." when that reaches "." or overflows.
inline double cl_square(double x)
{
    const double r = x * x;
    return r < CL_MISSING ? r : CL_MISSING;
}

// The numeric value of variable v (1-based) in the record at rec.
inline double cl_read(const dsa_store *s, const char *rec, int v)
{
    const storage_type t = s->typ[v - 1];
    const char *p = rec + s->off[v - 1];
    if (t == ST_DOUBLE) {
        double d;
        std::memcpy(&d, p, sizeof d);
        return d;
    }
    return dsa_cell_number(t, p);
}

// The numeric value of variable v at observation obs.
inline double cl_value(int v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return cl_read(s, dsa_record(s, static_cast<uint64_t>(obs)), v);
}

// Stores x at (v, obs) by the variable's storage type. An infinity or NaN
// (a sum of missing values that overflowed) is stored as ".", so that no
// cell of the dataset ever holds a value outside the missing-value codes.
inline void cl_store(int v, int64_t obs, double x)
{
    dsa_store *s = dsa_sys.cur;
    if (!std::isfinite(x)) x = CL_MISSING;
    dsa_put_number_at(dsa_record(s, static_cast<uint64_t>(obs)) + s->off[v - 1], s->typ[v - 1], x);
}

// An observation number kept in a double work variable.
inline int64_t cl_row(int v, int64_t row)
{
    return dsa_get_double_as_int(dsa_sys.cur, v, static_cast<uint64_t>(row));
}
inline void cl_set_row(int v, int64_t row, double x)
{
    dsa_put_double(dsa_sys.cur, v, static_cast<uint64_t>(row), x);
}

// The number of items of the given size that a per-thread block of count
// items takes when blocks start on their own 64-byte cache lines (so that
// threads writing their own blocks never share a line).
inline size_t cl_padded(size_t count, size_t size)
{
    const size_t bytes = (count * size + 63) / 64 * 64 + 64;
    return (bytes + size - 1) / size;
}

// Runs body(t) for t = 0 .. T-1 on T OpenMP threads (the runtime's thread
// count put back to the processors setting afterwards); without parallel
// loops the bodies run one after another on this thread. Each body works
// on its own block and records, so the result does not depend on the
// scheduling.
template <typename F>
void cl_run_threads(int32_t T, F &&body)
{
#if KORVA_PARALLEL
    omp_set_dynamic(0);
#pragma omp parallel num_threads(T)
    {
        const int nt = omp_get_num_threads();
        for (int t = omp_get_thread_num(); t < T; t += nt) body(t);
    }
    if (T < par_processors()) omp_set_num_threads(par_processors());
#else
    for (int32_t t = 0; t < T; ++t) body(t);
#endif
    par.threads = par_processors();
}
