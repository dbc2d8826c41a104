// What the two survey-style variance drivers share: shaping an output
// argument to zeros, running a pass over pieces of the sample (on several
// threads when the plan says so), and adding upper triangles.
#pragma once
#include <algorithm>
#include <cstdint>

#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"

// Makes v a real r x c array of zeros (negative sizes count as 0); true
// (error word 3900) when it cannot.
inline bool svy_shape(KavuValue *v, int64_t r, int64_t c)
{
    if (r < 0) r = 0;
    if (c < 0) c = 0;
    if (kv_value_reshape(v, KV_REAL, 0, static_cast<uint64_t>(r), static_cast<uint64_t>(c))) return true;
    if (r > 0 && c > 0) std::fill(kv_real(v), kv_real(v) + r * c, 0.0);
    return false;
}

// Calls body(lo, hi, piece) for the pieces [piece * chunk, ...) of n
// positions, on `threads` threads when there are more than one.
template <typename F>
void svy_run(int64_t n, int64_t chunk, int32_t threads, F &&body)
{
    struct holder {
        F *f;
    } h{&body};
    par_for_chunks(
        n, chunk, threads,
        [](int64_t lo, int64_t hi, int32_t piece, void *d) { (*static_cast<holder *>(d)->f)(lo, hi, piece); }, &h);
}

// to[e][g] += from[e][g] for e <= g of k x k blocks.
inline void svy_add_upper(int64_t k, const double *from, double *to)
{
    for (int64_t e = 0; e < k; ++e)
        for (int64_t g = e; g < k; ++g) to[e * k + g] += from[e * k + g];
}

// The stage marks of a nested multi-stage design, whose every stage has
// units (the strata of stage s are runs of one unit of stage s - 1 and one
// stratum identifier): us[p] and ss[p] get the shallowest stage whose unit,
// and whose stratum, begins at position p (m for none), for p in [a, b).
// S (scol columns, possibly none) and U (m columns) are plain arrays read
// at the observations obs(p).
template <typename Obs>
void svy_stage_marks(int64_t a, int64_t b, int64_t m, const double *S, int64_t scol, const double *U, Obs obs,
                     uint8_t *us, uint8_t *ss)
{
    for (int64_t p = a; p < b; ++p) {
        if (p == 0) {
            us[p] = ss[p] = 0;
            continue;
        }
        const int64_t i = obs(p), j = obs(p - 1);
        uint8_t u = static_cast<uint8_t>(m), t = static_cast<uint8_t>(m);
        for (int64_t s = 0; s < m; ++s) {
            // Equal unit ids of the stage above were tested at s - 1.
            const bool stratum = s < scol && S[i * scol + s] != S[j * scol + s];
            if (stratum || U[i * m + s] != U[j * m + s]) {
                u = static_cast<uint8_t>(s);
                t = static_cast<uint8_t>(stratum ? s : s + 1);
                break;
            }
        }
        us[p] = u;
        ss[p] = t;
    }
}
