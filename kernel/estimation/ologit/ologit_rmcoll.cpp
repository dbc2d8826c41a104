// The ordered set-up of _rmcoll; see ologit_rmcoll.h.
#include "kernel/estimation/ologit/ologit_rmcoll.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Builds estimates for an ordered model from the outcome alone: one pass over the marked
// observations gathers the distinct values and their weights, the cumulated shares give the cut
// points and the log likelihood, and the results go to r(). The steps share one work struct and
// must run in that order, since the cuts are computed from the finished frequencies and posting
// takes its matrix sizes from the value table. A nonzero code from a step ends the run and is
// passed to the caller.
constexpr double MISS = 0x1p1023;
// The arrays grow by this many values whenever they are full.
constexpr size_t GROW = 50;

// values and frequencies are parallel: the same index in both belongs to one category, so an
// insert into one needs the same insert into the other. cuts is filled only after the counting is
// complete.
struct rmcoll_ologit_work {
    std::vector<double> values;       // distinct outcome values, ascending
    std::vector<double> frequencies;  // their weighted frequencies
    std::vector<double> cuts;         // the K - 1 cut points
    double ll_0 = 0;
};

// Room for one more value. 0 or 950.
int rmcoll_ologit_grow(rmcoll_ologit_work *w)
{
    if (w->values.size() < w->values.capacity()) return 0;
    try {
        const size_t cap = w->values.capacity() + GROW;
        // Reserving both vectors here, inside the try, means that the inserts that follow a
        // successful call do not reallocate.
        w->values.reserve(cap);
        w->frequencies.reserve(cap);
    } catch (const std::bad_alloc &) {
        return err_report(950);
    }
    return 0;
}

// The values and frequencies over the sample. 0, 148, 2001, 908 or 950.
int rmcoll_ologit_count(const syntax_ctx *sc, rmcoll_ologit_work *w)
{
    const int y_var = syn_column_var(sc, 0);
    const bool weighted = sc->has_weight && touse.touse_weight_var > 0;
    const int ms = setting_matsize();
    int64_t nobs = 0;
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (expr_cell_number(touse.touse_var, obs) == 0) continue;
        const double y = expr_cell_number(y_var, obs);
        const double wt = weighted ? expr_cell_number(touse.touse_weight_var, obs) : 1.0;
        // Finds the first stored value not below y. With values 1 and 3, y = 2 stops at index 1
        // and is inserted there, which keeps the table ascending; y = 3 also stops at 1 but
        // matches and only adds its weight.
        size_t at = 0;
        while (at < w->values.size() && w->values[at] < y) ++at;
        if (at == w->values.size() || w->values[at] != y) {
            if (int rc = rmcoll_ologit_grow(w)) return rc;
            w->values.insert(w->values.begin() + static_cast<std::ptrdiff_t>(at), y);
            w->frequencies.insert(w->frequencies.begin() + static_cast<std::ptrdiff_t>(at), 0.0);
            // The regressors and the categories together must fit in matsize; var_count includes
            // the outcome, hence the - 1. The test runs at each new value, so an outcome with very
            // many values stops early.
            if (sc->var_count - 1 + static_cast<int64_t>(w->values.size()) > ms) return err_report(908);
        }
        w->frequencies[at] += wt;
        // Counts observations, not weights, so the test for 2001 does not depend on how large the
        // weights are.
        ++nobs;
    }
    if (nobs < 2) return err_report(2001);
    if (w->values.size() < 2) {
        const char *name = dsa_sys.mirror.nam + static_cast<size_t>(y_var - 1) * DSA_NAME_SLOT;
        err_print_kmcl(std::string("too few categories in variable {bf}") + name + "{sf}\n");
        return 148;
    }
    return 0;
}

// ln(f / total) weighted by f; "." for a ratio that is not positive.
double ll_term(double f, double total)
{
    // With f = 0 the ratio is not positive and the product is 0 times MISS, which is 0, so an
    // empty category adds nothing to the sum.
    const double p = f / total;
    return f * (p > 0 ? std::log(p) : MISS);
}

// The cut points and log likelihood of the model without regressors. 0 or
// 950.
int rmcoll_ologit_start(rmcoll_ologit_work *w, int probit)
{
    const size_t K = w->values.size();
    double total = 0;
    for (double f : w->frequencies) total += f;
    try {
        w->cuts.assign(K - 1, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(950);
    }
    w->ll_0 = 0;
    // c is the cumulative share up to category j. Frequencies 2, 3 and 5 give c = 0.2 and 0.5, so
    // the logit cuts are ln(0.25) = -1.386 and ln(1) = 0, and ll_0 is 2 ln 0.2 + 3 ln 0.3 + 5 ln
    // 0.5 = -10.297.
    double c = 0;
    for (size_t j = 0; j + 1 < K; ++j) {
        w->ll_0 += ll_term(w->frequencies[j], total);
        c += w->frequencies[j] / total;
        // Probit inverts the normal distribution at c. The logit needs c strictly between 0 and 1:
        // a share that reaches 1 before the last category gets 99 in place of a division by zero,
        // and a share of 0 gets MISS in place of the log of 0.
        if (probit) w->cuts[j] = bif_invnormal(c);
        else if (c >= 1) w->cuts[j] = 99;
        else if (!(c / (1 - c) > 0)) w->cuts[j] = MISS;
        else w->cuts[j] = std::log(c / (1 - c));
    }
    // The last category has a likelihood term but no cut point above it, so it is added outside
    // the loop.
    w->ll_0 += ll_term(w->frequencies[K - 1], total);
    return 0;
}

// The column names of r(b0): cut1:_cons ... under version 14 and before,
// else the terms cut1 ... of the free-parameter equation "/".
int label_b0(int m)
{
    ms_stripe *cs = ms_create_for_matrix("b0", MAT_CLASS_R, 1, m);
    if (!cs) return 950;
    char name[32];
    if (interp.user_version < 1500) {
        for (int j = 1; j <= m; ++j) {
            char eq[32];
            std::snprintf(eq, sizeof eq, "cut%d", j);
            if (int rc = ms_append(cs, eq, 0, "", "_cons")) return rc;
        }
        return 0;
    }
    // The elements are built with user_version set to the interpreter's own version. The loop
    // stops on an error instead of returning, so the saved value is put back on that path too.
    const int16_t saved = interp.user_version;
    interp.user_version = interp.version;
    int rc = 0;
    for (int j = 1; j <= m && !rc; ++j) {
        std::snprintf(name, sizeof name, "cut%d", j);
        // nel is read before the element is added, so it is the zero-based position of the new
        // one.
        const int index = cs->nel;
        rc = ms_new_element(cs);
        if (!rc) rc = ms_set_equation(cs, index, "/", nullptr, MS_NO_EQVALUE);
        if (!rc) {
            ms_part part{};
            part.versus = -1;
            std::snprintf(part.name, sizeof part.name, "%s", name);
            rc = ms_set_term(cs, index, &part);
        }
    }
    interp.user_version = saved;
    return rc;
}

// r(k_cat), r(ll_0), r(cat) and r(b0). 0 or a code.
int rmcoll_ologit_post(const rmcoll_ologit_work *w)
{
    const int K = static_cast<int>(w->values.size());
    ret_set_scalar("k_cat", K, RESULT_VISIBLE);
    ret_set_scalar("ll_0", w->ll_0, RESULT_VISIBLE);
    // The matrices are stored under the current matrix class, so it is switched to the r() class
    // and restored on success and failure alike.
    const int saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_R;
    int rc = mat_store("cat", MAT_FULL, w->values.data(), K, 0, 0, 0, K - 1) ? 0 : 950;
    if (!rc) rc = ms_set_default_both("cat", MAT_CLASS_R);
    if (!rc) rc = mat_store("b0", MAT_FULL, w->cuts.data(), K - 1, 0, 0, 0, K - 2) ? 0 : 950;
    if (!rc) rc = ms_set_default("b0", MAT_CLASS_R, 0, "r");
    if (!rc) rc = label_b0(K - 1);
    matst.matrix_class = saved;
    return rc;
}

}  // namespace

int rmcoll_ologit_cuts(int probit)
{
    const syntax_ctx *sc = &syntax_global;
    rmcoll_ologit_work w;
    // Both vectors start with the same room, since the growth step tests the capacity of values
    // alone and relies on frequencies keeping pace.
    try {
        w.values.reserve(GROW);
        w.frequencies.reserve(GROW);
    } catch (const std::bad_alloc &) {
        return err_report(950);
    }
    if (int rc = rmcoll_ologit_count(sc, &w)) return rc;
    if (int rc = rmcoll_ologit_start(&w, probit)) return rc;
    return rmcoll_ologit_post(&w);
}
