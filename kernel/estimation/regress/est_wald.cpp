// The model Wald test and the legacy copy of regression results; see
// est_wald.h.
#include "kernel/estimation/regress/est_wald.h"

#include <cmath>

#include "kernel/expr/vm/legacy_results.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/interp/core/break_poll.h"

namespace {
constexpr double MISSING_VALUE = 0x1p1023;

// Row and column j of the symmetric V set to 0 (the sweep reads the upper
// triangle, the quadratic form the lower one).
void zero_row(double *V, int64_t ms, int k, int j)
{
    for (int c = 0; c < k; ++c) {
        V[j * ms + c] = 0;
        V[c * ms + j] = 0;
    }
}

}  // namespace

void est_wald_chi2(int *rank, double *chi2, int required_rank, int k, const int32_t *exclude, double *b,
                   double *V)
{
    const int64_t ms = ksettings.matsize;
    *chi2 = MISSING_VALUE;
    *rank = 0;
    if (k <= 0) {
        *chi2 = 0;
        return;
    }
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < i; ++j) V[j * ms + i] = V[i * ms + j];
    // The first sweep only tells which tested parameters must be dropped.
    // The excluded ones (constants, cut points) take no part in it: their
    // variances grow with the square of the covariates' means, and a
    // tested slope conditioned on them would keep too few digits and be
    // taken for collinear (a covariate near 1e7 lost the test). One whose
    // variance is zero is left as it is and counts as dropped.
    for (const int32_t *p = exclude; p && *p >= 0; ++p) {
        const int n = *p;
        if (n >= k || V[n * ms + n] == 0.0) continue;
        zero_row(V, ms, k, n);
        V[n * ms + n] = 1.0;
    }
    if (mat_invsym_sweep(V, 0, k - 1, nullptr, -1)) return;
    bool dropped = false;
    for (int i = 0; i < k; ++i)
        if (V[i * ms + i] == 0.0) {
            b[i] = MISSING_VALUE;
            dropped = true;
        }
    mat_copy_out("VCE", V, ms);
    if (dropped)
        for (int j = 0; j < k; ++j) {
            win_poll(winpoll.pollrate[1]);
            if (b[j] != MISSING_VALUE) continue;
            b[j] = 0;
            zero_row(V, ms, k, j);
        }
    for (const int32_t *p = exclude; p && *p >= 0; ++p) {
        win_poll(winpoll.pollrate[1]);
        const int n = *p;
        if (n >= k) continue;
        b[n] = 0;
        zero_row(V, ms, k, n);
    }
    if (mat_invsym_sweep(V, 0, k - 1, nullptr, -1)) return;
    int r = 0;
    for (int i = 0; i < k; ++i)
        if (V[i * ms + i] != 0.0) ++r;
    *rank = r;
    if ((required_rank >= 0 && r < required_rank) || (required_rank < 0 && dropped)) return;
    double q = 0;
    for (int i = 0; i < k; ++i) {
        q += b[i] * b[i] * V[i * ms + i];
        for (int m = 0; m < i; ++m) q += 2 * b[i] * b[m] * V[i * ms + m];
        win_poll(winpoll.pollrate[1]);
    }
    *chi2 = q;
}

void est_wald_chi2_nocons(int *rank, double *chi2, int required_rank, int k, int exclude_last, double *b,
                          double *V)
{
    const int32_t list[2] = {exclude_last ? k - 1 : -1, -1};
    est_wald_chi2(rank, chi2, required_rank, k, list, b, V);
}

void reg_results_to_legacy(const reg_results *r)
{
    legacy_result_set(1, std::trunc(r->N));
    legacy_result_set(2, r->mss);
    legacy_result_set(3, r->df_m);
    legacy_result_set(4, r->rss);
    legacy_result_set(5, static_cast<double>(r->df_r));
    legacy_result_set(6, r->F);
    legacy_result_set(7, r->r2);
    legacy_result_set(8, r->r2_a);
    legacy_result_set(9, r->mse < 0 ? MISSING_VALUE : std::sqrt(r->mse));
}
