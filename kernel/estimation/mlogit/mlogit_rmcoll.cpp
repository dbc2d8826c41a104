// _rmcoll's mlogit option: the outcome (the first variable of the varlist)
// tabulated over _rmcoll's sample, the base outcome chosen as _mlogit
// chooses it, and the model with constants only in closed form: with
// weighted counts n_i summing to N, the constants ln(n_i / n_base) and
// ll_0 = sum n_i ln(n_i / N).
//
// The tabulation takes any number of distinct values up to the bound the
// start step puts on the parameters: once k_out - 1 reaches matsize the
// constant-only model cannot be laid out, and the count stops there with
// 908 instead of going on over a continuous outcome.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "kernel/estimation/mlogit/mlogit.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr double MISSING = 0x1p1023;
constexpr size_t GROW = 50;

struct rmcoll_mlogit_work {
    std::vector<double> value;   // distinct, ascending
    std::vector<double> count;   // weighted counts
    std::vector<double> cons;    // k_out - 1 constants
    double base = MISSING;
    double ll_0 = 0;
    int32_t k_out = 0;
    int32_t base_index = 0;
};

// Room for 50 more values; 950 when it cannot be had.
int grow(rmcoll_mlogit_work *w)
{
    try {
        w->value.reserve(w->value.size() + GROW);
        w->count.reserve(w->count.size() + GROW);
    } catch (const std::bad_alloc &) {
        return err_report(950);
    }
    return 0;
}

int count_outcomes(rmcoll_mlogit_work *w, double base)
{
    const syntax_ctx *sc = &syntax_global;
    const int depvar = sc->varlist[0];
    const bool weighted = sc->has_weight && touse.touse_weight_var > 0;
    const int64_t limit = setting_matsize();  // k_out - 1 may not reach it
    int64_t nobs = 0;
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (int rc = interp_poll_break()) return rc;
        if (expr_cell_number(touse.touse_outcome_var, obs) == 0) continue;
        const double wt = weighted ? expr_cell_number(touse.touse_weight_var, obs) : 1.0;
        const double y = expr_cell_number(depvar, obs);
        auto it = std::lower_bound(w->value.begin(), w->value.end(), y);
        const size_t at = static_cast<size_t>(it - w->value.begin());
        if (it == w->value.end() || *it != y) {
            if (w->k_out >= limit) return err_report(908);
            if (w->value.size() == w->value.capacity())
                if (int rc = grow(w)) return rc;
            w->value.insert(w->value.begin() + static_cast<std::ptrdiff_t>(at), y);
            w->count.insert(w->count.begin() + static_cast<std::ptrdiff_t>(at), 0.0);
            ++w->k_out;
        }
        w->count[at] += wt;
        ++nobs;
    }
    if (nobs < 2) return err_report(2001);
    if (w->k_out < 2) return err_report(148);
    if (base >= MISSING) {
        int best = 0;
        for (int i = 1; i < w->k_out; ++i)
            if (w->count[static_cast<size_t>(i)] > w->count[static_cast<size_t>(best)]) best = i;
        w->base_index = best;
    } else {
        int found = -1;
        for (int i = 0; i < w->k_out && found < 0; ++i)
            if (w->value[static_cast<size_t>(i)] == base) found = i;
        if (found < 0) return err_not_found("basecategory");
        w->base_index = found;
    }
    w->base = w->value[static_cast<size_t>(w->base_index)];
    return 0;
}

int start_values(rmcoll_mlogit_work *w, int regressors, int constant)
{
    const int64_t K = static_cast<int64_t>(w->k_out - 1) * (regressors + (constant ? 1 : 0));
    if (K >= setting_matsize()) return err_report(908);
    try {
        w->cons.assign(static_cast<size_t>(w->k_out - 1), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(950);
    }
    w->ll_0 = 0;
    if (!constant) return 0;
    double N = 0;
    for (int i = 0; i < w->k_out; ++i) N += w->count[static_cast<size_t>(i)];
    const double nb = w->count[static_cast<size_t>(w->base_index)];
    for (int i = 0; i < w->k_out; ++i) {
        const double c = w->count[static_cast<size_t>(i)];
        const double r = c / N;
        w->ll_0 += r > 0 ? c * std::log(r) : MISSING;
    }
    int e = 0;
    for (int i = 0; i < w->k_out; ++i) {
        if (i == w->base_index) continue;
        const double r = w->count[static_cast<size_t>(i)] / nb;
        w->cons[static_cast<size_t>(e++)] = r > 0 && std::isfinite(r) ? std::log(r) : MISSING;
    }
    if (!(w->ll_0 < MISSING)) w->ll_0 = MISSING;
    return 0;
}

// A 1 x n r() matrix with default stripes, filled from v.
int store_row(const char *qualified, const std::vector<double> &v, int n)
{
    matrix_handle h;
    if (int rc = mat_store_by_class(&h, qualified, 1, n)) return rc;
    for (int j = 0; j < n; ++j) mat_put_el(&h, 0, j, v[static_cast<size_t>(j)]);
    return 0;
}

}  // namespace

int rmcoll_mlogit_base(double base, int constant)
{
    rmcoll_mlogit_work w;
    if (int rc = grow(&w)) return rc;
    if (int rc = count_outcomes(&w, base)) return rc;
    const syntax_ctx *sc = &syntax_global;
    if (int rc = start_values(&w, xpx_column_count(sc) - 1, constant)) return rc;
    ret_set_scalar("k_out", w.k_out, RESULT_VISIBLE);
    ret_set_scalar("baseout", w.base, RESULT_VISIBLE);
    ret_set_scalar("ibaseout", w.base_index + 1, RESULT_VISIBLE);
    ret_set_scalar("ll_0", w.ll_0, RESULT_VISIBLE);
    const int saved = matst.matrix_class;
    int rc = store_row("rout", w.value, w.k_out);
    if (!rc) rc = store_row("rb0", w.cons, w.k_out - 1);
    if (!rc) {
        ms_stripe *cs = ms_create_for_matrix("b0", matst.matrix_class, 1, w.k_out - 1);
        if (!cs) rc = 950;
        for (int e = 0; !rc && e < w.k_out - 1; ++e) {
            const std::string eq = "eq" + std::to_string(e + 1);
            if (ms_append(cs, eq.c_str(), 0, "", "_cons")) rc = 950;
        }
    }
    matst.matrix_class = saved;
    return rc;
}
