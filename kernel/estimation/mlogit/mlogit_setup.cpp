// The set-up of _mlogit: the outcome table over the sample, the base
// outcome, the size checks, the start values and the objects that name the
// equations ("_bv", "_bn"), and the full parameter stripe at the posting.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/estimation/mlogit/mlogit.h"
#include "kernel/estimation/wald/cns_cmds.h"
#include "kernel/estimation/results/eq_lookup.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

// Turns the sample into a sorted table of distinct outcome values with weighted counts, and
// derives from that table everything that depends on the number of equations. The table in
// mlogit_outcomes is the shared state: mlogit_setup fills it, and the stripe and column name steps
// read k_out, base_index and K from it, so they have to run after it. Equations follow ascending
// outcome value with the base left out. Results go out through the matrix store under the
// estimation class, which is selected through the global matst.matrix_class.
constexpr int STRIPE_KIND = 49;
constexpr double MISSING = 0x1p1023;
// The longest label text an equation name takes: 32 bytes before version
// 11, else 1,337 bytes; the cut falls on a character boundary.
constexpr int LABEL_BYTES_OLD = 32;
constexpr int LABEL_BYTES = 1337;

// The position of y among value[0 .. n-1] (ascending), or where it would
// go with *found false.
int find_value(const mlogit_outcomes *out, double y, bool *found)
{
    // Half-open binary search for the first value not below y. With values 1, 2, 4 and y = 3, lo
    // moves to 2, then hi drops to 2, giving position 2 and not found.
    int lo = 0, hi = out->k_out;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (out->value[mid] < y) lo = mid + 1;
        else hi = mid;
    }
    *found = lo < out->k_out && out->value[lo] == y;
    return lo;
}

}  // namespace

int mlogit_outcome_index(const mlogit_outcomes *out, double y)
{
    bool found = false;
    const int i = find_value(out, y, &found);
    return found ? i : -1;
}

// On entry ctx->k is the number of parameters per equation; on success it has become the total
// over all equations. A second call on the same ctx would therefore multiply it again.
int mlogit_setup(mlk_context *ctx, mlogit_outcomes *out, double *start)
{
    const syntax_ctx *sc = &syntax_global;
    out->k_out = 0;
    out->base_index = 0;
    const int depvar = sc->varlist[0];
    const bool weighted = sc->has_weight && touse.touse_weight_var > 0;
    int64_t nobs = 0;
    // Tabulation.
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (int rc = interp_poll_break()) return rc;
        if (expr_cell_number(touse.touse_outcome_var, obs) == 0) continue;
        const double w = weighted ? expr_cell_number(touse.touse_weight_var, obs) : 1.0;
        const double y = expr_cell_number(depvar, obs);
        bool found = false;
        const int at = find_value(out, y, &found);
        if (!found) {
            // The table is tested for room before anything shifts, so a full table is left intact.
            if (out->k_out == MLOGIT_MAX_OUTCOMES) return err_report(149);
            // Shifting runs from the top down so no entry is overwritten before it is copied.
            // Values and counts move together to keep their indexes paired.
            for (int i = out->k_out; i > at; --i) {
                out->value[i] = out->value[i - 1];
                out->count[i] = out->count[i - 1];
            }
            out->value[at] = y;
            out->count[at] = 0;
            ++out->k_out;
        }
        out->count[at] += w;
        // Counts observations, not weights, so the minimum of two below does not depend on
        // weighting.
        ++nobs;
    }
    // The base outcome.
    const bool given = out->base_value < MISSING;
    if (!given) {
        int best = 0;
        // The strict comparison keeps the smallest value on a tie: counts 5, 8, 8 select index 1.
        for (int i = 1; i < out->k_out; ++i)
            if (out->count[i] > out->count[best]) best = i;
        out->base_index = best;
        // The chosen value is written back, so from here base_value and base_index agree whichever
        // way the base was picked.
        if (out->k_out > 0) out->base_value = out->value[best];
    } else {
        const int i = mlogit_outcome_index(out, out->base_value);
        if (i < 0) return err_not_found("basecategory");
        out->base_index = i;
    }
    // Sizes.
    if (nobs < 2) {
        err_report(2001);
        return -1;
    }
    if (out->k_out <= 1) return err_report(148);
    const int k_eq = ctx->k;
    // Widened before multiplying so the product cannot overflow 32 bits. Four outcomes with 3
    // parameters each give K = 9, which must stay below matsize.
    const int64_t K = static_cast<int64_t>(out->k_out - 1) * k_eq;
    if (K >= setting_matsize()) return err_report(908);
    out->k_eq = k_eq;
    out->K = static_cast<int32_t>(K);
    ctx->k = out->K;
    // Here k_eq is the number of equations, while out->k_eq is the number of parameters in one
    // equation.
    ctx->k_eq = out->k_out - 1;
    std::snprintf(ctx->depvar, sizeof ctx->depvar, "%s", est_var_name(depvar));
    // Start values: the constant-only fit.
    for (int64_t j = 0; j < K; ++j) start[j] = 0;
    if (ctx->has_cons) {
        const double nb = out->count[out->base_index];
        int e = 0;
        for (int i = 0; i < out->k_out; ++i) {
            if (i == out->base_index) continue;
            const double r = out->count[i] / nb;
            // The constant is the last entry of each equation's block. With counts 20, 50, 30,
            // base index 1 and k_eq = 3, start[2] = ln(0.4) and start[5] = ln(0.6); the slopes
            // stay 0.
            start[e * k_eq + k_eq - 1] = r > 0 && std::isfinite(r) ? std::log(r) : MISSING;
            ++e;
        }
    }
    mlogit_outcome_stripes(out);
    matst.matrix_class = MAT_CLASS_EST;
    if (!mat_store("_b", MAT_FULL, start, k_eq, 0, out->k_out - 2, 0, k_eq - 1)) {
        eret_clear(0);
        return interp.break_flag ? 1 : 950;
    }
    if (out->has_cns) return cns_makecns(MLOGIT_KIND, out->cns_text);
    return interp.break_flag;
}

void mlogit_outcome_stripes(const mlogit_outcomes *out)
{
    const int n = out->k_out;
    double bv[MLOGIT_MAX_OUTCOMES];
    int j = 0;
    // The base goes last, so entry e of the vector belongs to equation e: values 1, 2, 3 with base
    // index 1 are stored as 1, 3, 2.
    for (int i = 0; i < n; ++i)
        if (i != out->base_index) bv[j++] = out->value[i];
    bv[j] = out->value[out->base_index];
    matst.matrix_class = MAT_CLASS_EST;
    if (!mat_store("_bv", MAT_FULL, bv, n, 0, 0, 0, n - 1)) return;
    // Dropped before the label lookup, so an outcome without a value label set does not keep names
    // from an earlier fit.
    ms_drop("_bn", STRIPE_KIND, 0);
    const int depvar = syntax_global.varlist[0];
    const char *set_name = dsa_sys.mirror.lbl + static_cast<size_t>(depvar - 1) * DSA_LBL_SLOT;
    const vlab_set *set = set_name[0] ? vlab_find(set_name) : nullptr;
    if (!set) return;
    ms_stripe *bn = ms_create("_bn", STRIPE_KIND, n);
    if (!bn) return;
    const int max_bytes = interp.version < 1100 ? LABEL_BYTES_OLD : LABEL_BYTES;
    for (int i = 0; i < n; ++i) {
        char text[LABEL_BYTES + 8] = "";
        if (vlab_check_value(bv[i], false) == 0) {
            if (vlab_text(set, bv[i], text, max_bytes, static_cast<int>(sizeof text)) < 0) text[0] = '\0';
        }
        // An outcome without a label still gets an entry, with empty text, so positions in "_bn"
        // match those in "_bv".
        if (ms_append(bn, text, 0, "", "_cons")) return;
    }
}

void mlogit_eq_name(int e, char *out) { bn_eqname(e, out); }

// The existing "colnames" stripe is renamed to "mlogit", then a new "colnames" is built with the
// varlist repeated once per equation. Returns 322 when there is no stripe to rename; every return
// restores the caller's matrix class.
int mlogit_colnames(const mlogit_outcomes *out, bool has_cons)
{
    syntax_ctx *sc = &syntax_global;
    const int saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    ms_stripe *one = ms_find_stripe("colnames", STRIPE_KIND);
    if (!one) {
        matst.matrix_class = saved;
        return 322;
    }
    ms_drop("mlogit", STRIPE_KIND, 0);
    if (int rc = ms_rename(one, "mlogit")) {
        matst.matrix_class = saved;
        return rc;
    }
    ms_stripe *cn = ms_create("colnames", STRIPE_KIND, out->K > 0 ? out->K : 1);
    int rc = cn ? 0 : 950;
    for (int e = 0; !rc && e < out->k_out - 1; ++e) {
        char name[EQ_NAME_SIZE];
        mlogit_eq_name(e, name);
        rc = ms_append_varlist(sc, cn, name, 1, sc->var_count, has_cons ? 1 : 0);
    }
    matst.matrix_class = saved;
    return rc;
}
