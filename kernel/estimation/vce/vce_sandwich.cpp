// The variance options and the robust sandwich of the kernel estimators;
// see vce_sandwich.h.
#include "kernel/estimation/vce/vce_sandwich.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/vce/rvce.h"
#include "kernel/estimation/vce/svy_design.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/xaccum/xaccum.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// 2^1023, the number written for a missing value. by_scores_reusable counts a cell as filled only
// when its number is below this, so the constant serves both for writing and for testing.
constexpr double MISS = 0x1p1023;

// The weight kind of the first by-group, restored on later groups.
struct vce_state {
    uint8_t by_weight_kind = 0;
};
// One copy for the whole file, because the groups of a by run reach vce_opts_parse in separate
// calls: the pass with by_phase 1 writes it and those with by_phase 2 read it back.
vce_state vce_st;

// Reads a cell of whatever storage type as a double. Variable numbers count from 1 while the type
// array counts from 0, hence v - 1.
inline double cell(int v, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

// Names lie in slots of fixed width, so variable 3 starts 2 * DSA_NAME_SLOT bytes in. The result
// points into the store's name table and is not a copy; it must not be kept across a change of the
// variables.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

int score_error()
{
    err_print("invalid score()\n");
    return 198;
}

// A new double variable of missing values; 0 or the new-variable code.
int new_missing_double(const char *name, int *out)
{
    if (int rc = varname_check_new(name, ST_DOUBLE)) return rc;
    // The variable just made is the last one, so the current variable count is its number. This
    // has to be read before anything else adds or moves a variable.
    const int v = static_cast<int>(dsa_sys.mirror.K);
    dsa_store *s = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(s));
    for (int64_t i = 1; i <= N; ++i) dsa_put_double(s, v, static_cast<uint64_t>(i), MISS);
    *out = v;
    return 0;
}

// The covariate rows of the sandwich.
struct row_builder {
    syntax_ctx *ctx;
    const vce_work *w;
    matrix_handle T;
    std::vector<double> z;
    int p;

    // Must succeed before build is called: it sets p, the length of each row, and for a transform
    // the work buffer and the matrix. Without a transform z stays empty and T is not looked up.
    int open(syntax_ctx *c, const vce_work *wk)
    {
        ctx = c;
        w = wk;
        p = wk->n_covariates + (wk->constant ? 1 : 0);
        if (wk->transform) {
            try {
                z.assign(static_cast<size_t>(ksettings.matsize) + 1, 0.0);
            } catch (const std::bad_alloc &) {
                return err_report(909);
            }
            mat_lookup(wk->transform_name, &T);
        }
        return 0;
    }
    // x_i with scale s: the covariates times s (the constant s), or the
    // transform of the scaled context columns.
    void build(int64_t i, double s, double *X) const
    {
        const int nc = w->n_covariates;
        // Both arrays are indexed by context column, so the first covariate's mean is at 1, not 0.
        const double *m = w->centre, *lo = w->centre_lo;
        // Column c's value, centred when asked.
        auto value = [&](int c, double x) {
            if (!m) return x;
            // The two parts of the mean are taken off one after the other. Added together first, a
            // low part smaller than half a unit in the last place of m[c] would be rounded away
            // and the correction lost.
            x -= m[c];
            return lo ? x - lo[c] : x;
        };
        if (!w->transform) {
            // Unlike centre, this array is indexed from 0 by covariate. Where it applies it takes
            // the place of centre, and the transform branch does not use it.
            const double *mc = w->constant ? w->covariate_centre : nullptr;
            for (int j = 0; j < nc; ++j) {
                const double x = w->first_var ? cell(w->first_var + j, i) : syn_value_ts(ctx, j + 1, i);
                // Centring comes before scaling: with x = 5, mean 3 and s = 2 the entry is 4,
                // while the constant's entry is 2.
                X[j] = s * (mc ? x - mc[j] : value(j + 1, x));
            }
        } else {
            double *zz = const_cast<double *>(z.data());
            int nz = 0;
            // The scale goes in before the matrix is applied. The map is linear, so T(s*z) equals
            // s*(T*z), and the constant's input must therefore be s as well. The buffer is
            // overwritten on each call, so one builder serves one row at a time.
            for (int c = w->transform_first; c < w->transform_end; ++c) zz[nz++] = value(c, syn_value_ts(ctx, c, i)) * s;
            if (w->constant) zz[nz++] = s;
            for (int j = 0; j < nc; ++j) {
                double sum = 0.0;
                for (int k = 0; k < nz; ++k) sum += mat_el(&T, j, k) * zz[k];
                X[j] = sum;
            }
        }
        if (w->constant) X[nc] = s;
    }
};

// Observations of the sample in order: the marker form (first..last of the
// context, marker not 0) or the index form.
template <typename F>
int for_sample(syntax_ctx *ctx, const vce_work *w, F &&f)
{
    // In the index form sample_var holds observation numbers in its rows 1 to index_count, and f
    // sees them in that order, which after a sort is not the order of the data.
    if (w->index_count > 0) {
        for (int64_t r = 1; r <= w->index_count; ++r) {
            // A return of 1 leaves the work half done: f has already run for the earlier
            // observations, so the caller must drop what was accumulated.
            if (interp_poll_break(winpoll.pollrate[0])) return 1;
            f(dsa_get_double_as_int(dsa_sys.cur, static_cast<int>(w->sample_var), static_cast<uint64_t>(r)));
        }
        return 0;
    }
    const int64_t N = static_cast<int64_t>(dsa_nobs(dsa_sys.cur));
    const int64_t first = std::max<int64_t>(ctx->first, 1), last = std::min<int64_t>(ctx->last, N);
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        if (cell(static_cast<int>(w->sample_var), i) != 0.0) f(i);
    }
    return 0;
}

// Adds c*x*x' to the lower triangle of M, whose rows lie matsize apart whatever p is. With x = (2,
// 1) and c = 3 the first row gains 12 and the second 6 and 3. The upper triangle is left alone;
// vce_robust_post mirrors it at the end.
void outer_lower(int p, const double *x, double c, double *M)
{
    const int64_t ms = ksettings.matsize;
    for (int j = 0; j < p; ++j) {
        const double cx = c * x[j];
        double *row = M + j * ms;
        for (int k = 0; k <= j; ++k) row[k] += cx * x[k];
    }
}

int per_observation_route(syntax_ctx *ctx, vce_work *w, const row_builder &rb, double *M, double *X)
{
    const bool fw = ctx->has_weight && ctx->weight_kind == WEIGHT_FW;
    return for_sample(ctx, w, [&](int64_t i) {
        // The score already carries the weight. For frequency weights s*s/wt leaves the weight in
        // once: a raw score of 0.5 with weight 4 is stored as 2 and adds 2*2/4 = 1, the same as
        // four observations adding 0.25 each. Other weight kinds enter squared.
        const double s = w->score_var ? cell(w->score_var, i) : 1.0;
        const double wt = fw ? cell(w->weight_var, i) : 1.0;
        // The row is built unscaled because the squared score goes into the coefficient of
        // outer_lower; scaling here as well would count it twice.
        rb.build(i, 1.0, X);
        outer_lower(rb.p, X, s * s / wt, M);
    });
}

int cluster_route(syntax_ctx *ctx, vce_work *w, const row_builder &rb, double *M, double *X)
{
    // This route changes the caller's record: sample_var, index_count and n are replaced. A later
    // for_sample on the same record, as in vce_scores_unweight, then walks the sorted index.
    dsa_store *ds = dsa_sys.cur;
    // 1. The marker becomes the observation index (in a double variable).
    if (w->index_count == 0) {
        const int marker = static_cast<int>(w->sample_var);
        int index = marker;
        // The index needs a double to hold observation numbers. A marker that is already a double
        // is overwritten in place; otherwise a new variable takes the index and the marker
        // survives.
        if (ds->typ[marker - 1] != ST_DOUBLE) {
            index = varname_error_pending(ST_DOUBLE, true);
            if (index < 0) return -index;
        }
        const int64_t N = static_cast<int64_t>(dsa_nobs(ds));
        const int64_t first = std::max<int64_t>(ctx->first, 1), last = std::min<int64_t>(ctx->last, N);
        // Writing over the marker while reading it works because c never exceeds i, and row i is
        // read before row c is written. With observations 2, 3 and 5 in the sample, rows 1 to 3
        // end up holding 2, 3 and 5; rows beyond index_count mean nothing afterwards.
        int64_t c = 0;
        for (int64_t i = first; i <= last; ++i)
            if (cell(marker, i) != 0.0) dsa_put_int_as_double(ds, index, static_cast<uint64_t>(++c), i);
        w->sample_var = static_cast<uint32_t>(index);
        w->index_count = c;
    }
    // 2. Sorted by the cluster variable.
    if (int rc = sort_index_by_var(ctx, w->cluster_var, static_cast<int>(w->sample_var), 1, w->index_count))
        return rc;
    // 3. Each cluster's total of s*x into the meat.
    const int p = rb.p;
    // The running total of s*x for the current cluster, at least one element long so that an empty
    // row still has a buffer.
    std::vector<double> u(static_cast<size_t>(p > 0 ? p : 1), 0.0);
    svy_group_state g;
    double G = w->index_count > 0 ? 1.0 : 1.0;
    for (int64_t r = 1; r <= w->index_count; ++r) {
        if (interp_poll_break(winpoll.pollrate[0])) {
            svy_group_release(&g);
            return 1;
        }
        const int64_t i = dsa_get_double_as_int(ds, static_cast<int>(w->sample_var), static_cast<uint64_t>(r));
        // The first row only opens the first group, so its result is not looked at. From then on a
        // zero result means that the cluster changed, and the finished total goes into the meat
        // before the new row is added.
        if (r == 1) {
            svy_group_value(w->cluster_var, -i, &g);
        } else if (!svy_group_value(w->cluster_var, i, &g)) {
            outer_lower(p, u.data(), 1.0, M);
            std::fill(u.begin(), u.end(), 0.0);
            G += 1;
        }
        // The score scales the row rather than the outer product, because scores within a cluster
        // must be able to cancel. Two rows with x = 1 and scores 2 and -1 total 1 and add 1, where
        // separate observations would add 4 + 1 = 5.
        const double s = w->score_var ? cell(w->score_var, i) : 1.0;
        rb.build(i, s, X);
        for (int j = 0; j < p; ++j) u[j] += X[j];
    }
    // No later row closes the last cluster, so its total is added here. An empty sample adds
    // nothing.
    if (w->index_count > 0) outer_lower(p, u.data(), 1.0, M);
    svy_group_release(&g);
    // 4. The number of clusters.
    w->n = G;
    return 0;
}

int cross_product_route(syntax_ctx *ctx, vce_work *w, double *M)
{
    const int64_t ms = ksettings.matsize;
    // The engine's matrix has extra leading rows and columns, so it is accumulated apart and only
    // the needed part is copied into M.
    std::vector<double> E;
    try {
        E.assign(static_cast<size_t>(ms * ms), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    xaccum_opts o{};
    o.constant = w->constant;
    o.first_col_mode = 1;
    o.score_path = 1;
    o.score_var = w->score_var;
    o.marker_var = static_cast<int32_t>(w->sample_var);
    if (ctx->has_weight) {
        // The engine is told only of frequency or importance weights; each kind other than
        // frequency is passed as importance.
        o.wgt_kind = ctx->weight_kind == WEIGHT_FW ? WEIGHT_FW : WEIGHT_IW;
        o.wgt_var = w->weight_var;
    }
    if (w->absorb_groups > 0) {
        o.absorb_var = w->absorb_var;
        o.cluster_var = w->cluster_var;
        o.numbered_sample = 1;
        // The engine centres absorbed rows at the group means itself, so only the fact that
        // centring was asked for is passed, not the means.
        o.score_within = w->centre ? 1 : 0;
    }
    if (int rc = syn_accum_xx(ctx, &o, E.data(), nullptr, nullptr)) return rc;
    const int nc = w->n_covariates;
    // Covariates start at position 2 of E. The constant's products are at position 0, or at 1 when
    // a variable is absorbed, and move to the last row of M, the order that V uses.
    const int c0 = w->absorb_var ? 1 : 0;
    for (int i = 0; i < nc; ++i)
        for (int j = 0; j <= i; ++j) M[i * ms + j] = E[(i + 2) * ms + (j + 2)];
    if (w->constant || w->absorb_var) {
        for (int j = 0; j < nc; ++j) M[nc * ms + j] = E[(j + 2) * ms + c0];
        M[nc * ms + nc] = E[c0 * ms + c0];
    }
    return 0;
}

// The variance R of the slopes and of the constant at the means, in V
// (full, row stride matsize), becomes that of the slopes and the raw
// constant, b0 = c - m'b: T R T' with T = [I 0; -m' 1], m the covariates'
// means. The slopes' block stays as it is.
void to_raw_coordinates(const vce_work *w, double *V)
{
    // For one slope with R = [4 1; 1 2] and mean 3, Rm is 12, the covariance becomes 1 - 12 = -11
    // and the constant's variance 2 - 2*3*1 + 3*12 = 32.
    const int64_t ms = ksettings.matsize;
    const int nc = w->n_covariates;
    std::vector<double> m(static_cast<size_t>(nc > 0 ? nc : 1)), Rm(m.size());
    // Here both parts of the mean are added, since the mean is a factor and no longer subtracted
    // from a value close to it. The j + 1 steps over context column 0.
    for (int j = 0; j < nc; ++j) m[static_cast<size_t>(j)] = w->centre[j + 1] + (w->centre_lo ? w->centre_lo[j + 1] : 0.0);
    double *c = V + nc * ms;   // the constant's row
    for (int j = 0; j < nc; ++j) {
        // The sums are compensated because large terms of opposite sign can nearly cancel when the
        // means are large against the spread.
        neumaier_sum s;
        for (int i = 0; i < nc; ++i) s.add(V[j * ms + i] * m[static_cast<size_t>(i)]);
        Rm[static_cast<size_t>(j)] = s.value();
    }
    neumaier_sum cc;
    cc.add(c[nc]);
    // Has to finish before the next loop, which overwrites c[i]; this sum needs the covariances at
    // the means.
    for (int i = 0; i < nc; ++i) {
        cc.add(-2 * m[static_cast<size_t>(i)] * c[i]);
        cc.add(m[static_cast<size_t>(i)] * Rm[static_cast<size_t>(i)]);
    }
    for (int j = 0; j < nc; ++j) {
        c[j] -= Rm[static_cast<size_t>(j)];
        V[j * ms + nc] = c[j];
    }
    c[nc] = cc.value();
}

int post_results(const vce_work *w)
{
    eret_drop("vce");
    if (w->cluster_var) {
        // vce_note_print falls back on these two macros when the e() results are absent, so old
        // text is emptied before the new results are posted.
        mac_store("S_E_cvn", "");
        mac_store("S_E_cn", "");
        eret_drop("clustvar");
        eret_drop("N_clust");
        if (int rc = eret_set_clustvar(var_name(w->cluster_var))) return rc;
        // By now n holds the number of clusters, not of observations; vce_robust_post calls this
        // after the route has replaced it.
        if (int rc = eret_set_nclust(static_cast<int>(w->n))) return rc;
        if (int rc = eret_set_macro("vce", "cluster", RESULT_VISIBLE)) return rc;
    } else {
        if (int rc = eret_set_macro("vce", "robust", RESULT_VISIBLE)) return rc;
    }
    return eret_set_vcetype("Robust");
}

// 950 after clearing e(), or 1 when Break is pending.
int store_failed()
{
    eret_clear(0);
    return interp.break_flag ? 1 : 950;
}

}  // namespace

int vce_opts_parse(syntax_ctx *ctx, vce_work *w, int score_min, const char *score_name)
{
    parse_ctx *tok = &interp.parse;
    // 1. Each by-group sees the weight kind as typed.
    if (interp.by_phase == 1) vce_st.by_weight_kind = ctx->weight_kind;
    else if (interp.by_phase == 2) ctx->weight_kind = vce_st.by_weight_kind;
    // 2. Sampling weights.
    w->pweighted = ctx->has_weight && ctx->weight_kind == WEIGHT_PW;
    // 3. cluster(): one variable.
    std::vector<int32_t> vars;
    const int n = opt_varlist_arg(tok, ctx, "cluster", 2, &vars, 0);
    if (n == 1) {
        w->cluster_var = vars[0];
    } else if (interp.opt_last_matched && (ctx->option_flags[interp.opt_last_matched - 1] & OPT_SEEN)) {
        // With several variables only the seen mark is left on the option and cluster_var is not
        // set. With none, an option that was seen but not marked used ends in 198.
        if (n > 1) ctx->option_flags[interp.opt_last_matched - 1] = OPT_SEEN;
        else if (n == 0 && !(ctx->option_flags[interp.opt_last_matched - 1] & OPT_USED)) return 198;
    }
    // 4. robust, on by default with sampling weights, which the estimator
    // then computes as analytic weights.
    w->robust = static_cast<uint8_t>(opt_switch(tok, ctx, "robust", w->robust_min, w->pweighted));
    if (w->pweighted) {
        if (!w->robust) return err_report(403);
        // This rewrites the shared context, which is why the kind was saved on entry: without the
        // restore, the next by-group would find analytic weights, leave pweighted at 0 and lose
        // the robust default.
        ctx->weight_kind = WEIGHT_AW;
    }
    // 5. A cluster variable implies robust.
    if (w->cluster_var) w->robust = 1;
    // 6. The score variable (under by, on the last group's pass only);
    // score_min 0 leaves the option to the estimator.
    w->score_var = 0;
    w->has_score = 0;
    if (score_min <= 0) return interp.break_flag ? 1 : 0;
    char text[129];
    if (!opt_string_arg(tok, ctx, score_name ? score_name : "score", score_min, text, sizeof text, 1)) return 9710;
    // Earlier by-groups make no variable and leave score_var and has_score at 0, so the one
    // variable is not created again for each group.
    if (text[0] && (interp.by_phase == 0 || interp.by_last_group)) {
        int v = 0;
        if (int rc = new_missing_double(text, &v)) return rc;
        w->score_var = v;
    }
    w->has_score = w->score_var != 0;
    return interp.break_flag ? 1 : 0;
}

namespace {

// The score variables that the first group of a by run made (and kept),
// which its later groups fill for their own observations.
struct by_score_vars {
    // names and vars run in parallel: vars[i] is the number of the variable called names[i].
    std::vector<std::string> names;
    std::vector<int> vars;
    int64_t first_group_end = 0;   // last observation of the group that made them
};
by_score_vars by_scores;

// In a later group of a by run, the first group's score variables when
// the names are the same and the variables are still there under them.
bool by_scores_reusable(const std::vector<std::string> &names)
{
    // Equal name lists also guarantee that vars[i] exists for each i below.
    if (interp.by_phase != 2 || names != by_scores.names || names.empty()) return false;
    const int K = static_cast<int>(dsa_sys.mirror.K);
    for (size_t i = 0; i < names.size(); ++i) {
        // A stored number may have come to mean another variable since the first group, so the
        // name found at that number has to match too.
        const int v = by_scores.vars[i];
        if (v < 1 || v > K || names[i] != dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT)
            return false;
        // Callers receive only the first number and count on from it, so the variables must still
        // be consecutive.
        if (v != by_scores.vars[0] + static_cast<int>(i)) return false;
    }
    // A later group of the same run lies after the first group, and the
    // variables hold nothing yet in its observations: a variable of an
    // earlier run that happens to have these names is never written over.
    if (interp.obs_base_first <= by_scores.first_group_end) return false;
    // One filled cell within the current group is enough to refuse reuse.
    const dsa_store *s = dsa_sys.cur;
    for (int v : by_scores.vars)
        for (int64_t i = interp.obs_base_first; i <= interp.obs_base_last; ++i)
            if (dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(i))) < MISS) return false;
    return true;
}

// The names a score() text gives for n variables numbered from m, or a
// code after its message.
int score_names(int n, const char *text, int m, std::vector<std::string> *names);
// Moves the marking's variables behind the new score variables (whose
// numbers follow) and gives the new variables missing values outside the
// sample. 0 or 1 after Break.
int score_vars_place(std::vector<int> *made);

}  // namespace

int score_opt_parse(int n, const char *text, int m)
{
    int first = 0;
    return score_opt_make(n, text, m, &first);
}

int score_opt_make(int n, const char *text, int m, int *first)
{
    *first = 0;
    std::vector<std::string> names;
    if (int rc = score_names(n, text, m, &names)) return rc;
    if (by_scores_reusable(names)) {
        *first = by_scores.vars[0];
        return interp.break_flag ? 1 : 0;
    }
    // The old record goes before anything is created, so a failure below leaves nothing that a
    // later group could match.
    by_scores = by_score_vars{};
    std::vector<int> made;
    for (const std::string &name : names) {
        int v = 0;
        if (int rc = varname_check_new(name.c_str(), ST_DOUBLE)) return rc;
        v = static_cast<int>(dsa_sys.mirror.K);
        made.push_back(v);
    }
    // Placing moves other variables and lowers the numbers in made, so the first number and the by
    // record are taken only afterwards.
    if (int rc = score_vars_place(&made)) return rc;
    *first = made.empty() ? 0 : made[0];
    if (interp.by_phase == 1) by_scores = by_score_vars{names, made, interp.obs_base_last};
    return 0;
}

namespace {

int score_names(int n, const char *text, int m, std::vector<std::string> *out)
{
    // Null text is treated as empty and gives an empty list, which fails the count test unless n
    // is 0.
    std::string t = text ? text : "";
    const size_t star = t.find('*');
    std::vector<std::string> names;
    if (star != std::string::npos) {
        // 2. The stub form.
        if (t.find_first_not_of(' ', star + 1) != std::string::npos) return score_error();
        const std::string stub = text_trim(std::string_view(t).substr(0, star));
        if (stub.empty()) return err_nothing_found_name("");
        if (!name_fits_width(stub.c_str(), 32)) return err_name_msg(1, stub.c_str());
        if (name_check(stub.c_str(), false)) return err_found_where_expected(stub.c_str(), true, "name", false);
        // Leaves room for the number. Counting from 1, nine names need one digit, 7 + 1 = 8
        // characters, and twelve need two, 6 + 2 = 8.
        if (stub.size() > (n < 10 ? 7u : 6u)) return score_error();
        for (int i = 0; i < n; ++i) names.push_back(stub + std::to_string(m + i));
    } else {
        // 1. The list form.
        size_t p = 0;
        // Any run of blanks separates two names. After the last name p is npos, and a search from
        // there finds nothing, which ends the loop.
        while ((p = t.find_first_not_of(' ', p)) != std::string::npos) {
            const size_t e = t.find(' ', p);
            names.push_back(t.substr(p, e == std::string::npos ? std::string::npos : e - p));
            p = e;
        }
        if (static_cast<int>(names.size()) != n) return score_error();
    }
    *out = std::move(names);
    return 0;
}

int score_vars_place(std::vector<int> *made_vars)
{
    std::vector<int> &made = *made_vars;
    // 3. The marking's weight and outcome variables go behind the new
    // variables.
    for (int32_t *hidden : {&touse.touse_weight_var, &touse.touse_outcome_var}) {
        const int v = *hidden;
        if (v <= 0) continue;
        const int K = static_cast<int>(dsa_sys.mirror.K);
        // Each variable above v moves down one place, so the stored numbers follow by hand. With
        // weight 5, outcome 6 and new variables 7 and 8, the first move gives outcome 5, new 6 and
        // 7, weight 8; the second gives new 5 and 6, weight 7, outcome 8.
        dsa_move_var(v, K, syntax_global.varlist, syntax_global.var_count);
        for (int32_t *other : {&touse.touse_var, &touse.touse_weight_var, &touse.touse_outcome_var})
            if (*other > v) --*other;
        for (int &x : made)
            if (x > v) --x;
        *hidden = K;
    }
    // 4. Missing values outside the sample.
    dsa_store *s = dsa_sys.cur;
    syntax_ctx *ctx = &syntax_global;
    const int64_t N = static_cast<int64_t>(dsa_nobs(s));
    for (int64_t i = 1; i <= N; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        // With no marker variable the observation range alone decides. Cells inside the sample are
        // left as they are for the estimator to fill.
        const bool in = i >= ctx->first && i <= ctx->last &&
                        (touse.touse_var == 0 || dsa_get_byte(s, touse.touse_var, static_cast<uint64_t>(i)) != 0);
        if (in) continue;
        for (int v : made) dsa_put_number(s, v, static_cast<uint64_t>(i), s->typ[v - 1], MISS);
    }
    return 0;
}

}  // namespace

int score_vars_make(int *first, bool temps, int n, const char *text, int m)
{
    *first = 0;
    if (text && *text) {
        // Making the variables may disturb the parser's state, so it is saved around the call and
        // restored before the code is returned, on failure too.
        parse_save saved;
        parse_ctx_save(&interp.parse, &saved);
        const int rc = score_opt_make(n, text, m, first);
        parse_ctx_restore(&interp.parse, &saved);
        return rc;
    }
    if (!temps) return 0;
    for (int i = 0; i < n; ++i) {
        // A negative result carries the error code with its sign turned. Temporaries made before a
        // failure are not removed here.
        const int v = varname_error_pending(ST_DOUBLE, true);
        if (v < 0) return -v;
        if (i == 0) *first = v;
    }
    return 0;
}

void vce_work_init(syntax_ctx *ctx, vce_work *w)
{
    // Cluster, score, robust and centring fields are not touched, so what vce_opts_parse filled in
    // survives. n is set to 0 and must be given its real value before vce_robust_post, since a
    // zero count makes the factor 0.
    w->sample_var = static_cast<uint32_t>(touse.touse_outcome_var);
    w->weight_var = touse.touse_weight_var;
    w->absorb_var = 0;
    w->absorb_groups = 0;
    w->index_count = 0;
    w->absorb_nested = 0;
    w->constant = 1;
    // The context's variable list counts column 0, which is not a covariate.
    w->n_covariates = ctx->var_count - 1;
    w->n = 0.0;
    w->n_params = 1;
    w->transform = w->regress_df = w->zero_factor = w->no_adjust = 0;
    w->first_var = 0;
}

double vce_factor(const vce_work *w, double d, double n0, uint64_t *df_r)
{
    // g is what the units lose. Without clusters, 100 observations and 5 parameters give 100/95
    // and 95 degrees of freedom; 5 absorbed groups raise g to 9. With 20 clusters g is 1, giving
    // 20/19 and 19.
    const double g = w->cluster_var ? 1.0
                                    : static_cast<double>(w->n_params) +
                                          (w->absorb_groups > 0 ? static_cast<double>(w->absorb_groups) - 1.0 : 0.0);
    // With no more units than g the ratio would be infinite or negative, so the factor is 0 and so
    // are the degrees of freedom.
    double f = d > g ? d / (d - g) : 0.0;
    const double r = std::trunc(d - g);
    *df_r = r > 0 ? static_cast<uint64_t>(r) : 0;
    if (w->cluster_var && w->regress_df) {
        // Groups nested within clusters cost no extra parameters here. For 20 clusters, n0 = 100
        // and k = 5 the factor is 20/19 * 99/95, about 1.097.
        const double k = (w->absorb_groups == 0 || w->absorb_nested)
                             ? static_cast<double>(w->n_params)
                             : static_cast<double>(w->n_params) + static_cast<double>(w->absorb_groups) - 1.0;
        f *= (n0 - 1.0) / (n0 - k);
    }
    // zero_factor wins over no_adjust, and neither changes df_r, set above. The last test also
    // catches n0 equal to k, where the division is not finite.
    if (w->zero_factor) f = 0.0;
    else if (w->no_adjust) f = 1.0;
    else if (!std::isfinite(f)) f = 0.0;
    return f;
}

int vce_robust_post(syntax_ctx *ctx, vce_work *w, double *V, double *X)
{
    const int64_t ms = ksettings.matsize;
    const int p = w->n_covariates + (w->constant ? 1 : 0);
    // 1. The transform's buffer and matrix.
    row_builder rb;
    if (int rc = rb.open(ctx, w)) return rc;
    // 2. The model-based variance as e(V).
    matst.matrix_class = MAT_CLASS_EST;
    // The bread must be stored before the next step, which clears V for the meat; the two products
    // below read it back by name.
    if (!mat_store("VCE", MAT_SYMMETRIC, V, ms, 0, p - 1, 0, p - 1)) return store_failed();
    // 3. V's buffer accumulates the meat.
    for (int i = 0; i < p; ++i) std::fill(V + i * ms, V + i * ms + i + 1, 0.0);
    // 4. The route.
    const double n0 = w->n;
    // Absorbed groups come first because only the cross-product engine centres within groups.
    // Clusters need totals, and an index without groups cannot go to that engine, which would be
    // handed sample_var as a plain marker. The routes may also replace w->n, hence the copy in n0.
    int rc;
    if (w->absorb_groups > 0) {
        rc = cross_product_route(ctx, w, V);
        if (rc == 0 && w->cluster_var) w->n = static_cast<double>(w->absorb_groups);
    } else if (w->cluster_var) {
        rc = cluster_route(ctx, w, rb, V, X);
    } else if (w->index_count > 0) {
        rc = per_observation_route(ctx, w, rb, V, X);
    } else if (ctx->group_count > 0 && ctx->group_start[0] > 0) {
        rc = per_observation_route(ctx, w, rb, V, X);
    } else if (w->centre || (w->covariate_centre && w->constant && !w->transform)) {
        // The cross-product engine forms raw products: centred rows are
        // added one observation at a time.
        rc = per_observation_route(ctx, w, rb, V, X);
    } else {
        rc = cross_product_route(ctx, w, V);
    }
    if (rc) return rc;
    // 5, 6. The factor, then the full symmetric meat.
    const double f = vce_factor(w, w->n, n0, &w->df_r);
    // Row i is scaled before it is mirrored, and the scaling touches only the lower triangle, so
    // each element receives the factor exactly once.
    for (int i = 0; i < p; ++i) {
        for (int j = 0; j <= i; ++j) V[i * ms + j] *= f;
        for (int j = 0; j < i; ++j) V[j * ms + i] = V[i * ms + j];
    }
    // 7. V*M*V through the named matrices.
    matst.matrix_class = MAT_CLASS_EST;
    if (!mat_store("<mat1>", MAT_SYMMETRIC, V, ms, 0, p - 1, 0, p - 1)) return store_failed();
    mat_named_product(V, "VCE", MAT_CLASS_EST, "<mat1>", MAT_CLASS_EST);
    matst.matrix_class = MAT_CLASS_EST;
    // The half product of bread and meat is in general not symmetric, so it is stored as a full
    // matrix under the same temporary name before the second multiplication.
    if (!mat_store("<mat1>", MAT_FULL, V, ms, 0, p - 1, 0, p - 1)) return store_failed();
    mat_named_product(V, "<mat1>", MAT_CLASS_EST, "VCE", MAT_CLASS_EST);
    if (void *obj = nobj_find_payload("<mat1>", MAT_CLASS_EST)) nobj_free(obj);
    // Without a constant there is no row to map back: centring does not alter the slopes' block.
    if (w->centre && w->constant) {
        if (w->centred_out) {
            try {
                w->centred_out->assign(static_cast<size_t>(p) * static_cast<size_t>(p), 0.0);
            } catch (...) {
                return err_report(909);
            }
            // The copy is packed with stride p while V keeps stride matsize: for p = 3, element
            // (1, 0) goes to position 3.
            for (int i = 0; i < p; ++i)
                for (int j = 0; j < p; ++j) (*w->centred_out)[static_cast<size_t>(i) * p + j] = V[i * ms + j];
        }
        to_raw_coordinates(w, V);
    }
    // 8. The variance's results.
    if (int prc = post_results(w)) return prc == 950 ? store_failed() : prc;
    return interp.break_flag ? 1 : 0;
}

int vce_scores_unweight(vce_work *w)
{
    syntax_ctx *ctx = &syntax_global;
    // The division is done in place, so a second call would divide again. It belongs after
    // vce_robust_post, whose routes expect the score with the weight still in it.
    if (!ctx->has_weight || !w->has_score) return 0;
    dsa_store *s = dsa_sys.cur;
    const int v = w->score_var;
    return for_sample(ctx, w, [&](int64_t i) {
        const double x = cell(v, i) / cell(w->weight_var, i);
        dsa_put_number(s, v, static_cast<uint64_t>(i), s->typ[v - 1], x);
    });
}

void vce_note_print()
{
    char name[256] = "", count[256] = "";
    // The e() results come first, and the macros are used only where e() has no such entry.
    if (eret_lookup("clustvar") == RESULT_STRING) result_found_text(name, sizeof name);
    else if (const char *g = mac_value("S_E_cvn")) std::snprintf(name, sizeof name, "%s", g);
    const int t = eret_lookup("N_clust");
    if (t == RESULT_NUMERIC || t == RESULT_STRING) result_found_text(count, sizeof count);
    else if (const char *g = mac_value("S_E_cn")) std::snprintf(count, sizeof count, "%s", g);
    if (!name[0]) return;
    char prefix[64] = "";
    if (eret_lookup("prefix") == RESULT_STRING) result_found_text(prefix, sizeof prefix);
    const bool rep = std::strcmp(prefix, "bootstrap") == 0 || std::strcmp(prefix, "jackknife") == 0;
    std::string head, tail;
    if (count[0]) {
        head = rep ? "(Replications based on " : "(Std. Err. adjusted for ";
        tail = std::string(" clusters in ") + name + ")";
    } else {
        head = rep ? "(Replications based on clustering on " : "(Std. Err. adjusted for clustering on ";
        tail = std::string(name) + ")";
    }
    // The length decides the indent: "(Std. Err. adjusted for " is 24 characters, "50" is 2 and "
    // clusters in firm)" is 18, so 44 in all and 34 blanks. A note of 78 or more starts at the
    // left edge.
    const int len = static_cast<int>(head.size() + std::strlen(count) + tail.size());
    const int blanks = 78 - len;
    interp.output_level = 1;
    disp_set_style();
    if (blanks > 0) disp_text_mode(std::string(static_cast<size_t>(blanks), ' ').c_str(), 1);
    disp_text(head.c_str());
    if (count[0]) {
        // Only the count is shown at level 0, the words around it at level 1. The style is set
        // again after each change of level, and the level is back at 1 for the tail.
        interp.output_level = 0;
        disp_set_style();
        disp_text(count);
        interp.output_level = 1;
        disp_set_style();
    }
    disp_text(tail.c_str());
    disp_text("\n");
}
