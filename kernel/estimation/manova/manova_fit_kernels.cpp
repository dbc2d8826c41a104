// The dense products of a manova fit.
#include "kernel/estimation/manova/manova_fit_kernels.h"

#include "kernel/estimation/manova/manova_par.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

// Row i of out depends only on row i of G and on R, so the split into threads does not change the
// sums. out must not overlap G or R, as its rows are cleared before the inputs are read.
int manova_coef_product(const double *G, int64_t ldg, int32_t k, const double *R, int64_t ldr, int32_t p, double *out,
                        int64_t ldo)
{
    // Each thread owns whole rows; the interpreter's thread polls for Break
    // and every thread stops at a row once it is set.
    manova_par_rows(k, par_thresholds.MIN_MANOVA, false, [&](int32_t lo, int32_t hi, int32_t slot) {
        for (int32_t i = lo; i < hi; ++i) {
            if (slot == 0) win_poll(100);
            if (interp.break_flag) return;
            double *o = out + (int64_t)i * ldo;
            for (int32_t c = 0; c < p; ++c) o[c] = 0.0;
            const double *g = G + (int64_t)i * ldg;
            for (int32_t j = 0; j < k; ++j) {
                // A zero row of G therefore gives a zero row of coefficients.
                if (g[j] == 0.0) continue;
                const double *r = R + (int64_t)j * ldr;
                for (int32_t c = 0; c < p; ++c) o[c] += g[j] * r[c];
            }
        }
    });
    // A thread that stops early can return no code, so the Break is reported here; out may then
    // have unfilled rows.
    return interp_poll_break(100);
}

// Both triangles of E are computed, neither is mirrored. With k = 0, E is a copy of Sigma; with p
// = k = 1, Sigma 10, xTy 4 and B 2 give 10 - 4 * 2 = 2.
int manova_resid_sscp(const double *Sigma, int64_t lds, const double *xTy, int64_t ldx, const double *B, int64_t ldb,
                      int32_t k, int32_t p, double *E, int64_t lde)
{
    for (int32_t i = 0; i < p; ++i) {
        double *e = E + (int64_t)i * lde;
        for (int32_t c = 0; c < p; ++c) e[c] = Sigma[(int64_t)i * lds + c];
        for (int32_t l = 0; l < k; ++l) {
            // Column i of xTy supplies the factors for row i of E, which is the transpose in xTy'
            // B.
            const double f = xTy[(int64_t)l * ldx + i];
            if (f == 0.0) continue;
            const double *b = B + (int64_t)l * ldb;
            for (int32_t c = 0; c < p; ++c) e[c] -= f * b[c];
        }
        if (interp_poll_break(100)) return interp.break_flag;
    }
    return 0;
}
