// Shared posting and likelihood helpers of the kernel estimators; see
// est_post_helpers.h.
#include "kernel/estimation/results/est_post_helpers.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/matrix/eresults/est_record_types.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr double MISSING_VALUE = 0x1p1023;

// The comparison is negated so that NaN counts as missing too; x >= MISSING_VALUE would let it
// through as a number.
bool missing(double x) { return !(x < MISSING_VALUE); }

// Both arguments count from 1: the type array is indexed with var - 1, while the cell lookup takes
// var as it stands. Nothing checks the range, so callers must pass positions that exist.
double cell(int var, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
}

// The numeric e() scalar of that name, or missing.
double e_number(const char *name)
{
    // The lookup leaves its find for result_found_value(), so no other lookup may come between the
    // two calls. A macro under that name yields missing, as an absent name does.
    return eret_lookup(name) == RESULT_NUMERIC ? result_found_value() : MISSING_VALUE;
}

}  // namespace

// Names lie in fixed-width slots, so variable 3 starts 2 * DSA_NAME_SLOT bytes in. The pointer
// leads into the mirror itself; copy the text before the dataset's variables change.
const char *est_var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

void est_post_ml_scalars(int wald, int64_t N, double ll_0, double ll, int df_m, int64_t df_r, double stat,
                         int offset_var, uint8_t status)
{
    est_post_weight_info(&syntax_global);
    // The likelihood-ratio results need both log likelihoods. With ll_0 = -100 and ll = -80 the
    // statistic is 2 * 20 = 40 and r2_p is 1 - 80/100 = 0.2.
    const bool lr = !missing(ll_0) && !missing(ll);
    eret_set_scalar("N", static_cast<double>(N), RESULT_VISIBLE);
    if (!missing(ll_0)) eret_set_scalar("ll_0", ll_0, RESULT_VISIBLE);
    eret_set_scalar("ll", ll, RESULT_VISIBLE);
    eret_set_scalar("df_m", df_m, RESULT_VISIBLE);
    // Here -1 means no residual degrees of freedom. When there are some, stat is posted as F
    // whatever the wald flag says, and the likelihood-ratio value stands in if stat is missing.
    if (df_r != -1) {
        eret_set_scalar("df_r", static_cast<double>(df_r), RESULT_VISIBLE);
        if (!missing(stat)) eret_set_scalar("F", stat, RESULT_VISIBLE);
        else if (lr) eret_set_scalar("F", 2 * (ll - ll_0), RESULT_VISIBLE);
    } else if (wald) {
        eret_set_scalar("chi2", stat, RESULT_VISIBLE);
    } else if (lr) {
        eret_set_scalar("chi2", 2 * (ll - ll_0), RESULT_VISIBLE);
    }
    eret_set_macro("chi2type", wald ? "Wald" : "LR", RESULT_VISIBLE);
    // A null log likelihood of exactly 0 would divide by zero, so e(r2_p) is then left unset.
    if (lr && ll_0 != 0) eret_set_scalar("r2_p", 1 - ll / ll_0, RESULT_VISIBLE);
    if (offset_var > 0) eret_set_macro("offset", est_var_name(offset_var), RESULT_VISIBLE);
    // Status codes 0 and 3 count as not converged; any other code posts 1.
    if (interp.version >= 1200) eret_set_scalar("converged", status != 0 && status != 3 ? 1 : 0, RESULT_VISIBLE);
}

int est_post_wald(int df_m, double chi2)
{
    // Each old result is dropped before the new one is set. A name given to the estimates is
    // dropped along with them, so it does not stay on results that have changed.
    eret_drop("df_m");
    eret_drop("_estimates_name");
    eret_set_scalar("df_m", df_m, RESULT_VISIBLE);
    eret_drop("chi2");
    eret_drop("_estimates_name");
    eret_set_scalar("chi2", chi2, RESULT_VISIBLE);
    eret_drop("chi2type");
    eret_drop("_estimates_name");
    return eret_set_macro("chi2type", "Wald", RESULT_VISIBLE);
}

void est_results_to_legacy()
{
    // An absent e() result is written as missing, so its slot does not keep the value of an
    // earlier fit. Slot 4 is left as it was.
    legacy_result_set(1, e_number("N"));
    legacy_result_set(2, e_number("ll"));
    legacy_result_set(3, e_number("df_m"));
    legacy_result_set(5, e_number("df_r"));
    double chi2 = e_number("chi2");
    // A fit posts either chi2 or F, and both share slot 6; F is read when chi2 is missing.
    if (missing(chi2)) chi2 = e_number("F");
    legacy_result_set(6, chi2);
    legacy_result_set(7, e_number("r2_p"));
}

int est_parse_fit_line(bool *fit)
{
    syntax_ctx *sc = &syntax_global;
    // These settings must be in place before syntax_parse() reads the line. The varlist and weight
    // settings are the caller's and are left alone here.
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(&interp.parse, sc)) return rc;
    *fit = sc->has_varlist && sc->var_count > 0;
    if (*fit) return esample_ensure();
    // Without a varlist the command replays earlier results, which cannot be done group by group.
    if (interp.by_phase != 0) return err_report(190);
    return 0;
}

int est_work_arrays(std::vector<double> *b, std::vector<double> *g, std::vector<double> *H, size_t extra)
{
    const size_t ms = static_cast<size_t>(setting_matsize());
    try {
        // assign() also clears cells left from an earlier fit. The row stride of H is matsize, not
        // the number of coefficients: with matsize 400 and extra 1, b and g get 401 cells and H
        // gets 160001.
        b->assign(ms + extra, 0.0);
        g->assign(ms + extra, 0.0);
        H->assign(ms * ms + extra, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    return 0;
}

void est_post_scorevars(int first, int count)
{
    // A first position outside the dataset leaves e(scorevars) untouched. A run that goes past the
    // last variable is cut short: first 5, count 4 and K 6 list variables 5 and 6.
    if (count <= 0 || first <= 0 || first > static_cast<int>(dsa_sys.mirror.K)) return;
    std::string text;
    for (int v = first; v < first + count && v <= static_cast<int>(dsa_sys.mirror.K); ++v) {
        if (!text.empty()) text += ' ';
        text += est_var_name(v);
    }
    eret_set_macro("scorevars", text.c_str(), RESULT_VISIBLE);
}

int est_rules_to_matrix(int e_flag)
{
    // mat_store() files a matrix under the global matrix_class, so the class is switched for the
    // store and the caller's value is put back at the end.
    const int32_t saved = matst.matrix_class;
    const int cls = e_flag ? MAT_CLASS_E : MAT_CLASS_R;
    int32_t n = 0;
    const void *p = nobj_find("rules", MAT_CLASS_EST, &n);
    matst.matrix_class = cls;
    if (p && n > 0) {
        // The row names live in a stripe of their own. Records without it cannot be labelled, so
        // that case is an error and not an empty result.
        const ms_stripe *names = ms_find_stripe("rules_stripe", MAT_EST_STRIPE_KIND);
        if (!names) {
            matst.matrix_class = saved;
            return err_report(909);
        }
        // Each record becomes a row of four cells: kind, value, outcome and count. Record 1
        // therefore starts at cell 4.
        std::vector<double> M(static_cast<size_t>(n) * 4);
        const auto *rows = static_cast<const rule_record *>(p);
        for (int i = 0; i < n; ++i) {
            M[static_cast<size_t>(i) * 4 + 0] = rows[i].kind;
            M[static_cast<size_t>(i) * 4 + 1] = rows[i].value;
            // An outcome above 1 is neither of the two binary outcomes and is written as -1.
            M[static_cast<size_t>(i) * 4 + 2] = rows[i].outcome > 1 ? -1.0 : rows[i].outcome;
            M[static_cast<size_t>(i) * 4 + 3] = static_cast<double>(rows[i].count);
        }
        if (!mat_store("rules", MAT_FULL, M.data(), 4, 0, n - 1, 0, 3)) return 950;
        ms_stripe *rs = ms_create_for_matrix("rules", cls, 0, n);
        if (!rs) return 950;
        if (int rc = ms_copy_range(rs, names, 0, n, 0)) return rc;
        // The columns get the default names c1 .. c4 (as without rules), so
        // that the matrix can be copied like any other.
        if (int rc = ms_set_default("rules", cls, 1, "c")) return rc;
    } else {
        // Without rules a single row of zeros is stored, so the matrix exists after every
        // successful call.
        const double zero[4] = {0, 0, 0, 0};
        if (!mat_store("rules", MAT_FULL, zero, 4, 0, 0, 0, 3)) return 950;
        if (int rc = ms_set_default_both("rules", cls)) return rc;
    }
    matst.matrix_class = saved;
    return 0;
}

int est_means_to_matrix(int e_flag)
{
    const ms_stripe *cs = ms_find_stripe("colnames", MAT_EST_STRIPE_KIND);
    // A fit that recorded no means or no column names is not an error: nothing is posted and 0 is
    // returned.
    if (!cs || cs->nel <= 0) return 0;
    const int c = cs->nel;
    const int32_t saved = matst.matrix_class;
    const int cls = e_flag ? MAT_CLASS_E : MAT_CLASS_R;
    std::vector<double> v(static_cast<size_t>(c), 0.0);
    // The class is switched twice: to the estimation class to read "mns", then to the target class
    // to store the copy under the same name.
    matst.matrix_class = MAT_CLASS_EST;
    const bool too_small = mat_copy_out("mns", v.data(), c);
    matst.matrix_class = cls;
    if (too_small) {
        matst.matrix_class = saved;
        return 0;
    }
    if (!mat_store("mns", MAT_FULL, v.data(), c, 0, 0, 0, c - 1)) return 950;
    ms_stripe *col = ms_create_for_matrix("mns", cls, 1, c);
    if (!col) return 950;
    if (int rc = ms_copy_range(col, cs, 0, c, 0)) return rc;
    if (int rc = ms_set_default("mns", cls, 0, nullptr)) return rc;
    matst.matrix_class = saved;
    return 0;
}

void mlk_zero_derivs(mlk_context *c, double *lnf, double *g, double *H, int order)
{
    for (int i = 0; i < 6; ++i) c->est_counts[i] = 0;
    // Without weights the weighted sums are not used, so est_values keeps what it held.
    if (c->weighted)
        for (int i = MLK_WCLASS; i < MLK_WDETERMINED + 2; ++i) c->est_values[i] = 0;
    *lnf = 0;
    // Order 0 asks for the log likelihood alone, and g and H are then not touched. With k = 3,
    // order 1 clears the 6 cells of the upper triangle and order 2 clears all 9.
    if (order == 0) return;
    const int64_t ms = ksettings.matsize;
    for (int i = 0; i < c->k; ++i) g[i] = 0;
    for (int i = 0; i < c->k; ++i)
        for (int j = order == 1 ? i : 0; j < c->k; ++j) H[i * ms + j] = 0;
}

int mlk_symmetrize(mlk_context *c, double *H, int flag)
{
    if (flag) {
        const int64_t ms = ksettings.matsize;
        for (int i = 0; i < c->k; ++i)
            for (int j = i + 1; j < c->k; ++j) H[j * ms + i] = H[i * ms + j];
    }
    // The Break code is returned whether or not the copy was made, so an evaluator can end with
    // this call and pass a pending Break on.
    return interp.break_flag;
}

int mlk_fetch_obs(mlk_context *c, const double *b, int64_t obs, double threshold, int *outcome, double *row,
                  double *xb, double *weight)
{
    // The marker holds both sample membership and outcome: 0 is outside the sample, 1 is outcome 0
    // and 2 is outcome 1. For an observation outside the sample none of the output arguments is
    // written.
    const double marker = cell(touse.touse_outcome_var, obs);
    if (marker == 0) return 0;
    const int y = static_cast<int>(marker) - 1;
    *outcome = y;
    const syntax_ctx *ctx = &syntax_global;
    double s = 0;
    for (int j = 0; j < c->k_x; ++j) {
        // Entry 0 of the varlist is not a regressor, so regressor j is entry j + 1.
        const double x = cell(ctx->varlist[j + 1], obs);
        row[j] = x;
        s += x * b[j];
    }
    if (c->has_cons) {
        // The constant comes after the regressors in both row and b, so each needs k_x + 1 cells
        // when there is one.
        row[c->k_x] = 1.0;
        s += b[c->k_x];
    }
    if (c->offset_var > 0) s += cell(c->offset_var, obs);
    // The counts form a 2 by 2 table of outcome by sign of the predictor, with 0 counted as
    // positive. Outcome 1 with s = -0.4 adds to cell MLK_CLASS + 2. Determined observations are
    // counted here as well.
    const int pos = s >= 0 ? 1 : 0;
    ++c->est_counts[MLK_CLASS + 2 * y + pos];
    double w = 1.0;
    if (c->weighted) {
        // The caller's weight is written only for a weighted fit, so an unweighted caller must
        // supply its own 1.
        w = cell(touse.touse_weight_var, obs);
        *weight = w;
        c->est_values[MLK_WCLASS + 2 * y + pos] += w;
    }
    *xb = s;
    if (std::fabs(s) <= threshold) return 1;
    // Beyond the threshold the sign decides. With threshold 30 and outcome 1, s = -35 enters the
    // likelihood with xb = -30, while s = 35 is predicted perfectly, counted as determined and
    // left out.
    if ((s >= 0) != (y == 1)) {
        *xb = s < 0 ? -threshold : threshold;
        return 1;
    }
    ++c->est_counts[MLK_DETERMINED + pos];
    if (c->weighted) c->est_values[MLK_WDETERMINED + pos] += w;
    return 0;
}

int est_store_record(const char *name, const void *data, size_t size, int32_t attr)
{
    // The old object is freed before the copy is made, so data must not point into it, and after a
    // 950 the name no longer exists.
    if (void *old = nobj_find_payload(name, MAT_CLASS_EST)) nobj_free(old);
    return nobj_alloc_copy_attrs(name, MAT_CLASS_EST, attr, est_record_type(name), -1, data, size) ? 0 : 950;
}
