// _tobit and _cnreg: the command, the fit and its results, and the replay.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/results/eret_post.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/ml/mlopt_parse.h"
#include "kernel/estimation/ml/ml_basis.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/estimation/ml/nr_maximize.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/estimation/tobit/tobit.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_fvdesign.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Takes both commands through one path: body parses the line, fit_setup marks the sample and
// builds the model, tobit_fit maximises the likelihood and stores matrices and records, tobit_post
// adds the e() macros, and tobit_display prints from the stored records. A line without a fit goes
// straight to that last step, which is how a replay works. mode is nonzero for limits given by
// ll() and ul(), 0 for a censoring variable. The syntax context, the sample marker and the
// estimation state are globals that one step fills and the next reads, so the steps can't be
// reordered.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr int STRIPE_KIND = 49;
constexpr double MISSING = 0x1p1023;

// A non-convergence met in an earlier by-group, reported after the last.
int pending_430 = 0;

// Under by, a group that ends in 2000 or 2001 counts as done, so its code does not stop the
// remaining groups; body then returns 0 for it without displaying anything. Other codes pass
// through, and outside by all of them do.
int by_quiet(int rc)
{
    if (interp.by_phase != 0 && (rc == 2000 || rc == 2001)) return 0;
    return rc;
}

// The dependent variable's name with its time-series operator.
std::string depvar_name(const syntax_ctx *sc)
{
    std::string s;
    int v = sc->varlist[0];
    // With an operator the varlist entry is replaced by the variable the operator applies to,
    // since it is that variable's name which follows the prefix and the dot.
    if (sc->var_refs && sc->var_refs[0].op) {
        s = std::string(ts_op_text(sc->var_refs[0].op, false)) + ".";
        v = sc->var_refs[0].var;
    }
    // Names lie in slots of equal width and variables count from 1, so variable 1 is at offset 0.
    // An index outside 1 to K adds no name.
    if (v >= 1 && v <= static_cast<int>(dsa_sys.mirror.K))
        s += dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
    return s;
}

// The sample list and the thread plan.
void plan(syntax_ctx *sc, tobit_model *m)
{
    m->sample.clear();
    for (int64_t obs = sc->first; obs <= sc->last; ++obs)
        if (expr_cell_number(touse.touse_var, obs) != 0) m->sample.push_back(obs);
    // The serial plan is set first, so that each early return below leaves a usable thread count
    // and a chunk covering the whole sample.
    m->threads = 1;
    m->chunk = static_cast<int64_t>(m->sample.size());
    if (par_processors() == 1) return;
    int64_t chunk = 0;
    bool parallel = false;
    // The partitioner is asked twice, first with the observation range and then with the sample
    // size: a long range holding few marked observations still runs serially.
    par_partition(sc->last - sc->first + 1, par_thresholds.MIN_TOBIT, &chunk, &parallel);
    if (!parallel) return;
    const int64_t n = static_cast<int64_t>(m->sample.size());
    par_partition(n, par_thresholds.MIN_TOBIT, &chunk, &parallel);
    if (!parallel || par.threads <= 1) return;
    m->threads = par.threads;
    // The chunk is rounded up so that the threads cover the whole sample: 10 observations on 4
    // threads give (10 + 3) / 4 = 3, hence shares of 3, 3, 3 and 1.
    m->chunk = (n + m->threads - 1) / m->threads;
}


// e(b), e(V), the means and the stripe of a fit on factor-variable design
// columns: every design column has its place, an omitted one (base level,
// o. mark or collinear) with b = 0 and V = 0, marked in the stripe as the
// linear regression marks it; sigma comes last as "_se". b and H (stride
// matsize) hold the k fitted parameters in the order of m->cols.
int post_design(const mlk_context *ctx, const tobit_model *m, const double *b, const double *H, int k)
{
    syntax_ctx *sc = &syntax_global;
    const int64_t ms = setting_matsize();
    // Entry 0 of the design list is the dependent variable, so it is taken off. kf then counts all
    // design columns, the constant if there is one, and sigma, and it is this full size, not k,
    // that must fit in matsize.
    const int pf = sc->fvlist->n_ivars - 1;
    const bool cons = ctx->has_cons != 0;
    const int kf = pf + (cons ? 1 : 0) + 1;
    if (kf > ms) return err_report(908);
    // Maps each fitted parameter to its place in the full layout. With four design columns of
    // which the first is omitted, and a constant, cols is 2, 3, 4 and at becomes 1, 2, 3, 4, 5 in
    // a layout of kf = 6; place 0 keeps b = 0 and V = 0.
    std::vector<int> at(static_cast<size_t>(k));
    for (int j = 0; j < m->p; ++j) at[static_cast<size_t>(j)] = m->cols[static_cast<size_t>(j)] - 1;
    if (cons) at[static_cast<size_t>(m->p)] = pf;
    at[static_cast<size_t>(k - 1)] = kf - 1;
    std::vector<double> bf(static_cast<size_t>(kf), 0.0), Vf(static_cast<size_t>(kf) * kf, 0.0);
    std::vector<double> mns(static_cast<size_t>(kf), MISSING);
    std::vector<uint8_t> fitted(static_cast<size_t>(kf), 0);
    for (int i = 0; i < k; ++i) {
        const size_t r = static_cast<size_t>(at[static_cast<size_t>(i)]);
        bf[r] = b[i];
        fitted[r] = 1;
        // Both indices go through the map, and the strides differ: Vf is packed at kf per row
        // while H keeps rows of matsize.
        for (int j = 0; j < k; ++j) Vf[r * kf + static_cast<size_t>(at[static_cast<size_t>(j)])] = H[i * ms + j];
    }
    matrix_handle hm;
    // The means must be read before the store below replaces the matrix of the same name. The loop
    // stops short of the last column, so sigma's entry stays missing, as does any column the
    // stored matrix lacks.
    if (mat_lookup("mns", &hm))
        for (int j = 0; j < kf - 1 && j < hm.cols; ++j) mns[static_cast<size_t>(j)] = mat_el(&hm, 0, j);
    if (!mat_store("VCE", MAT_SYMMETRIC, Vf.data(), kf, 0, kf - 1, 0, kf - 1)) return 950;
    if (!mat_store("mns", MAT_FULL, mns.data(), kf, 0, 0, 0, kf - 1)) return 950;
    if (!mat_store("_b", MAT_FULL, bf.data(), kf, 0, 0, 0, kf - 1)) return 950;
    if (void *old = nobj_find_payload("colnames", STRIPE_KIND)) nobj_free(old);
    ms_stripe *cn = ms_create("colnames", STRIPE_KIND, kf);
    if (!cn) return 950;
    if (int rc = syn_stripe_names(sc, cn, nullptr, 1, pf + 1, 1, cons ? 1 : 0)) return rc;
    if (ms_append(cn, nullptr, 0, nullptr, "_se")) return 950;
    // Columns without a fitted parameter are marked omitted here, including those dropped after
    // the names were built from the design. An element already marked is passed over so that nomit
    // counts it once; sigma's element is outside the loop.
    for (int j = 0; j < kf - 1 && j < cn->nel; ++j) {
        if (fitted[static_cast<size_t>(j)]) continue;
        ms_element *el = cn->heap[j].h_el;
        if (el && !el->omit) {
            el->omit = 1;
            ++cn->nomit;
        }
    }
    if (int rc = ms_finalize_fv(cn)) return rc;
    cn->fvstate = 2;
    return 0;
}

// The fit: counts, the constant-only model, the full model, and e().
int tobit_fit(mlk_context *ctx, tobit_model *m, tobit_limits *lim, int mode)
{
    syntax_ctx *sc = &syntax_global;
    const int ms = setting_matsize();
    const int p = static_cast<int>(m->cols.size());
    const bool cons = ctx->has_cons != 0;
    const int k = p + (cons ? 1 : 0) + 1;
    std::vector<double> b, g, H;
    // The arrays are sized by matsize, not k, because the evaluator addresses the Hessian with a
    // row stride of matsize.
    try {
        b.assign(static_cast<size_t>(ms) + 1, 0.0);
        g.assign(static_cast<size_t>(ms) + 1, 0.0);
        H.assign(static_cast<size_t>(ms) * ms, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // 1. Counts and the moments of the uncensored observations.
    int64_t n = 0;
    double S1 = 0, S2 = 0;
    lim->n_left = lim->n_unc = lim->n_right = 0;
    for (int64_t obs : m->sample) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        // n counts observations whatever their weights, so large frequency weights do not get a
        // small sample past the test against k below.
        ++n;
        const double w = m->weight_var ? expr_cell_number(m->weight_var, obs) : 1;
        // Under analytic weights an observation counts as 1 in the censoring totals, otherwise as
        // its weight; the moments S1 and S2 use the weight in both cases.
        const double c = m->aweights ? 1 : w;
        const double y = expr_cell_number(m->dep, obs);
        const int kind = tobit_censor_kind(y, lim, obs);
        if (kind == TOBIT_LEFT) lim->n_left += c;
        else if (kind == TOBIT_RIGHT) lim->n_right += c;
        else {
            lim->n_unc += c;
            S1 += w * y;
            S2 += w * y * y;
        }
    }
    // 2.
    if (n <= k) {
        err_report(2001);
        return 2000;
    }
    m->lim = lim;
    // The model belongs to the caller's frame, so this pointer is good only during the fit.
    ctx->model_data = m;
    const uint8_t log = ctx->log;
    if (cons) {
        // 3. The constant-only model from the mean and standard deviation.
        const double mean = S1 / lim->n_unc;
        const double var = S2 / lim->n_unc - mean * mean;
        // Rounding can push the variance just below 0, and equal uncensored values make it 0.
        // Either way sigma starts at 1, because the evaluator gives a missing result unless sigma
        // is above 0. Uncensored values 2, 4, 6 without weights give S1 = 12, S2 = 56, a mean of 4
        // and a variance of 56/3 - 16 = 2.67, so sigma starts near 1.63.
        double s = var >= 0 ? std::sqrt(var) : MISSING;
        if (s == 0 || double_is_missing(s)) s = 1;
        // With no regressors and k = 2 the same evaluator sees just the constant and sigma, at
        // positions 0 and 1.
        m->p = 0;
        ctx->k = 2;
        b[0] = mean;
        b[1] = s;
        tobit_start_search(ctx, b.data(), g.data(), H.data());
        // The iteration log is silenced for this preliminary fit and restored before the return
        // code is tested, so an error exit leaves the caller's setting intact.
        ctx->log = 0;
        int rc = nr_maximize(0, ctx, tobit_lnf, b.data(), g.data(), H.data());
        ctx->log = log;
        if (rc) return rc;
        if (ctx->status == 3 || ctx->status == 4) {
            disp_text_at(LEVEL_ERROR, "starting values not feasible\n");
            return 1400;
        }
        // Saved now because the full fit uses the same context and will put its own log likelihood
        // in ll.
        ctx->ll_0 = ctx->ll;
        // Constant and sigma move from positions 0 and 1 to their places in the full layout while
        // the slopes start at 0: with three regressors b becomes 0, 0, 0, c0, s0.
        const double c0 = b[0], s0 = b[1];
        std::fill(b.begin(), b.end(), 0.0);
        b[p] = c0;
        b[k - 1] = s0;
    } else {
        // Without a constant there is no constant-only model to compare with, so its log
        // likelihood is missing.
        ctx->ll_0 = MISSING;
        std::fill(b.begin(), b.end(), 0.0);
        b[k - 1] = S2 / lim->n_unc;
    }
    // 4. The full model.
    m->p = p;
    // From here the context describes the full model again; the constant-only step had set k to 2
    // and the regressor count to 0.
    ctx->k = k;
    ctx->k_x = p;
    ctx->k_aux = 1;
    // With a constant the full model is fitted in the basis of the centred
    // regressors (the constant taking up their levels; the slopes start at
    // 0, so the start values are the same there), then mapped back.
    std::vector<double> xmeans;
    mlk_basis basis;
    if (cons && p > 0) {
        try {
            xmeans.assign(static_cast<size_t>(p), 0.0);
            for (int j = 0; j < p; ++j) {
                double sum = 0, comp = 0;
                for (int64_t obs : m->sample) {
                    if (int rc = interp_poll_break()) return rc;
                    // A compensated sum: comp collects the low-order part that the addition to sum
                    // loses. Adding 1 to 1e16 leaves t at 1e16, and (sum - t) + x puts the lost 1
                    // into comp, which is added back when the mean is formed.
                    const double x = syn_value(sc, m->cols[static_cast<size_t>(j)], obs), t = sum + x;
                    comp += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
                    sum = t;
                }
                const double mj = m->sample.empty() ? 0.0 : (sum + comp) / static_cast<double>(m->sample.size());
                // A mean that is not finite or is at least 2^1000 in size becomes 0, which leaves
                // that regressor uncentred. The mean ignores weights; it only fixes the basis of
                // the fit, and the results are mapped back afterwards.
                xmeans[static_cast<size_t>(j)] = std::isfinite(mj) && std::fabs(mj) < 0x1p1000 ? mj : 0.0;
            }
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
        if (int rc = mlk_basis_constant(&basis, xmeans, p, true)) return rc;
        // The evaluator subtracts means only if the basis really is centred; otherwise the
        // parameters and the regressors it reads would be in different bases.
        if (basis.centred()) m->mean = xmeans.data();
    }
    // xmeans ends with this function while the model lives on in the caller, so the pointer is
    // dropped on every exit, including an error from the maximiser. Being declared after xmeans,
    // this guard is destroyed first.
    struct mean_scope {
        tobit_model *m;
        ~mean_scope() { m->mean = nullptr; }
    } mean_reset{m};
    if (int rc = nr_maximize(0, ctx, tobit_lnf, b.data(), g.data(), H.data(), &basis)) return rc;
    m->mean = nullptr;
    // The variance in the centred basis, posted beside e(V) for the
    // predictions' standard errors.
    est_centring cen;
    if (basis.centred()) {
        // The centring record has to be taken while b and H are still in the centred basis; the
        // lines after it overwrite both with their raw forms.
        if (mlk_basis_centring(basis, H.data(), k, ms, b.data(), &cen)) return err_report(909);
        std::vector<double> raw(static_cast<size_t>(k));
        basis.to_raw(b.data(), raw.data(), k);
        std::copy(raw.begin(), raw.end(), b.begin());
        basis.cov_to_raw(H.data(), k, ms);
    }

    // 5. e(): V, the means, b, the stripe and the kept records.
    matst.matrix_class = MAT_CLASS_EST;
    if (sc->virtual_columns && sc->fvlist)
        if (int rc = post_design(ctx, m, b.data(), H.data(), k)) return rc;
    if (!(sc->virtual_columns && sc->fvlist)) {
    // Without design columns the fitted parameters are already in their final order, so b and H
    // are stored as they are, H with its stride of matsize. The old means are again read before
    // being replaced, and sigma's stays missing.
    std::vector<double> mns(static_cast<size_t>(k), MISSING);
    matrix_handle hm;
    if (mat_lookup("mns", &hm))
        for (int j = 0; j < k - 1 && j < hm.cols; ++j) mns[static_cast<size_t>(j)] = mat_el(&hm, 0, j);
    if (!mat_store("VCE", MAT_SYMMETRIC, H.data(), ms, 0, k - 1, 0, k - 1)) return 950;
    if (!mat_store("mns", MAT_FULL, mns.data(), k, 0, 0, 0, k - 1)) return 950;
    if (!mat_store("_b", MAT_FULL, b.data(), k, 0, 0, 0, k - 1)) return 950;
    if (void *old = nobj_find_payload("colnames", STRIPE_KIND)) nobj_free(old);
    ms_stripe *cn = ms_create("colnames", STRIPE_KIND, k);
    if (!cn || ms_append_varlist(sc, cn, nullptr, 1, sc->var_count, cons ? 1 : 0) ||
        ms_append(cn, nullptr, 0, nullptr, "_se"))
        return 950;
    }
    if (cen.k > 1)
        if (int rc = est_centring_post(&cen)) return rc;
    // What is kept is a copy with the model pointer nulled, since the model is gone by the time a
    // replay reads the record. tobit_display looks the two records up under these same names.
    mlk_context kept = *ctx;
    kept.model_data = nullptr;
    if (int rc = est_store_record("probit", &kept, sizeof kept, k)) return rc;
    if (int rc = est_store_record("tobit", lim, sizeof *lim, k)) return rc;
    (void)mode;
    // The fit scalars: N, ll_0, ll, df_m = k - 2, df_r = N - df_m and the
    // likelihood-ratio statistic.
    const int df_m = k - 2;
    est_post_ml_scalars(0, ctx->N, ctx->ll_0, ctx->ll, df_m, ctx->N - df_m, MISSING, ctx->offset_var, ctx->status);
    return 0;
}

// The e() results of a fit beside the matrices.
int tobit_post(mlk_context *ctx, const tobit_limits *lim, int mode)
{
    syntax_ctx *sc = &syntax_global;
    // This state is what body tests before displaying, so that each command replays only its own
    // kind of fit.
    est.est_state = mode ? EST_STATE_TOBIT : EST_STATE_CNREG;
    est.est_fv_stripe_flag = 0;
    const bool design = sc->virtual_columns && sc->fvlist;
    char buf[64];
    if (!mode) {
        const char *nm = dsa_sys.mirror.nam + static_cast<size_t>(lim->censor_var - 1) * DSA_NAME_SLOT;
        eret_set_macro("censored", nm, RESULT_VISIBLE);
    } else {
        // A limit given without a number is posted with the value tobit_limits_check found in the
        // sample, because that check wrote it into lim before the fit.
        if (lim->ll_given) eret_set_scalar("llopt", lim->ll, RESULT_VISIBLE);
        if (lim->ul_given) eret_set_scalar("ulopt", lim->ul, RESULT_VISIBLE);
    }
    (void)buf;
    eret_set_macro("properties", "b V", RESULT_VISIBLE);
    eret_set_macro("predict", "tobit_p", RESULT_VISIBLE);
    eret_set_macro("crittype", ctx->crittype[0] ? ctx->crittype : "log likelihood", RESULT_VISIBLE);
    const std::string dep = depvar_name(sc);
    std::snprintf(ctx->depvar, sizeof ctx->depvar, "%s", dep.c_str());
    if (design)
        if (int rc = eret_fv_design_post(ms_find_stripe("colnames", MAT_EST_STRIPE_KIND))) return rc;
    const int rc = est_post_cmd(mode ? "tobit" : "cnreg", dep.c_str());
    if (design) est.est_fv_stripe_flag = fv_stripe_flag(dep.c_str());
    return rc;
}

// Each step needs the ones before it: the thread plan reads the marked sample, the limits check
// reads the model's sample list, and the regressor list is filled only once est_check_rules has
// dropped its terms. Negative codes from marking or from the rules become 2000.
int fit_setup(mlk_context *ctx, tobit_limits *lim, int mode)
{
    syntax_ctx *sc = &syntax_global;
    // 1. The sample, with the censoring and offset variables.
    if (int rc = touse_mark(sc, 1, 3, lim->censor_var, 0, ctx->offset_var)) return rc < 0 ? 2000 : rc;
    // Factor variables, interactions and o. marks: the regressors are the
    // design columns over the sample.
    if (syn_has_fv_parts(sc))
        if (int rc = syn_fv_expand(sc, touse.touse_var, touse.touse_weight_var, false)) return rc;
    tobit_model m;
    m.sc = sc;
    m.lim = lim;
    m.dep = sc->varlist[0];
    m.weight_var = sc->has_weight ? touse.touse_weight_var : 0;
    m.aweights = sc->has_weight && sc->weight_kind == WEIGHT_AW;
    m.offset_var = ctx->offset_var;
    m.cons = ctx->has_cons != 0;
    // 2. Serial or parallel.
    plan(sc, &m);
    // 3. The limits.
    if (int rc = tobit_limits_check(&m, lim)) return rc;
    // 4. The common set-up: dropped terms, means.
    ctx->model = 1;
    if (int rc = est_check_rules(1, ctx, nullptr, 1)) return rc < 0 ? 2000 : rc;
    // The regressors the likelihood reads: the covariates left, or the
    // design columns not omitted.
    if (sc->virtual_columns && sc->fvlist) {
        // Entry 0, the dependent variable, is skipped. Omitted columns are left out of the
        // likelihood but get their place back in post_design.
        for (int j = 1; j < sc->fvlist->n_ivars; ++j)
            if (!sc->fvlist->ivars[j]->omitted) m.cols.push_back(j);
    } else {
        // var_count is read after the rules have run, so dropped covariates are no longer among
        // the columns.
        for (int j = 1; j < sc->var_count; ++j) m.cols.push_back(j);
    }
    // 5, 6.
    if (int rc = tobit_fit(ctx, &m, lim, mode)) {
        // tobit_fit can fail after it has stored some of its matrices, so a failure clears e()
        // instead of leaving half a result.
        eret_clear(0);
        return rc;
    }
    return tobit_post(ctx, lim, mode);
}

// Strips the leading blanks that a fixed-width format pads with, so that the number can follow
// other text directly; an all-blank result gives an empty string.
std::string trimmed(const char *fmt, double v)
{
    char buf[DISPLAY_BUFFER_SIZE];
    std::string s = dfmt_number_to(buf, fmt, v);
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

// Prints one line of the censoring summary. A count of 0 prints nothing and leaves *first as it
// was, so the label goes to the first line that does appear: with no left-censored observations,
// the uncensored line carries it.
int summary_line(const tobit_limits *lim, int kind, bool *first, const char *depname, bool tobit)
{
    const double c = kind == TOBIT_LEFT ? lim->n_left : kind == TOBIT_RIGHT ? lim->n_right : lim->n_unc;
    if (c == 0) return 0;
    // Later lines start with 17 blanks, the length of the label, to keep the counts in one column.
    disp_text_at(LEVEL_TEXT, *first ? "  Obs. summary:  " : std::string(17, ' '));
    *first = false;
    char buf[DISPLAY_BUFFER_SIZE];
    disp_text_at(LEVEL_RESULT, dfmt_number_to(buf, "%9.0g", c));
    std::string t = kind == TOBIT_LEFT ? "  left-" : kind == TOBIT_RIGHT ? " right-" : "     un";
    t += "censored observation";
    // A count of 1 gets a blank in place of the plural s, so the text after it stays aligned. For
    // a dependent variable y and a lower limit of 0 the line ends in "left-censored observations
    // at y<=0".
    t += c != 1 ? "s" : " ";
    if (tobit && kind != TOBIT_UNCENSORED) {
        const std::string nm = ts_varname_lookup(depname, 8);
        t += " at " + nm + (kind == TOBIT_LEFT ? "<=" : ">=") + trimmed("%9.0g", kind == TOBIT_LEFT ? lim->ll : lim->ul);
    }
    return disp_text_at(LEVEL_TEXT, t + "\n");
}

// Works from copies of the two stored records and not from the fit's own variables, so a fresh fit
// and a replay print alike. If either record is absent the answer is 301.
int tobit_display(bool show_coef)
{
    mlk_context ctx{};
    tobit_limits lim{};
    const void *pc = nobj_find_payload("probit", MAT_CLASS_EST);
    const void *pl = nobj_find_payload("tobit", MAT_CLASS_EST);
    if (!pc || !pl) return err_report(301);
    std::memcpy(&ctx, pc, sizeof ctx);
    std::memcpy(&lim, pl, sizeof lim);
    if (ctx.k > setting_matsize()) return err_report(908);
    est_results_to_legacy();
    // nocoef or quiet running skips the printing only; the results have been passed on above, and
    // the convergence status below still decides the return code.
    if (show_coef && interp.quiet_level == 0) {
        const char *title = est.est_state == EST_STATE_TOBIT ? "Tobit estimates" : "Censored normal regression";
        if (int rc = est_header_top(&ctx, title)) return rc;
        if (int rc = est_header_stats(&ctx)) return rc;
        est_table_reset();
        disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c TT}{hline 64}\n");
        est_table_pending_label(ctx.depvar);
        if (int rc = est_table_header("Coef.")) return rc;
        disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c +}{hline 64}\n");
        if (int rc = est_table_row(false, 1, -1, -1, -1, true)) return rc;
        disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c BT}{hline 64}\n");
        disp_text_at(LEVEL_TEXT, "\n");
        bool first = true;
        const bool tobit = est.est_state == EST_STATE_TOBIT;
        for (int kind : {TOBIT_LEFT, TOBIT_UNCENSORED, TOBIT_RIGHT}) summary_line(&lim, kind, &first, ctx.depvar, tobit);
    }
    // These are the two statuses that stop the constant-only fit with 1400; for the full model the
    // results are kept and shown first, and 430 follows.
    if (ctx.status == 3 || ctx.status == 4) return 430;
    return interp.break_flag;
}

int body(int mode)
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    // 1.
    result_clear_all();
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->fv_setting = interp.version >= 1200 ? 1 : 3;
    sc->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW;
    sc->weight_setting = SYNTAX_ALLOWED;
    bool fit = false;
    if (int rc = est_parse_fit_line(&fit)) return rc;
    // 2.
    const bool show_coef = opt_find(tok, sc, "nocoef", 5, false) == 0;
    char level_text[64] = {};
    opt_string_arg(tok, sc, "level", 1, level_text, sizeof level_text, 1);
    if (level_text[0]) {
        double level = 0;
        if (int rc = level_parse(&level, level_text, true)) return rc;
    }
    mlk_context ctx{};
    tobit_limits lim{};
    // Both limits start missing, so that one requested without a number can be told from one with
    // a value and be filled in from the sample.
    lim.ll = lim.ul = MISSING;
    if (fit) {
        if (sc->fvlist) {
            if (int rc = fvlist_check_depvars(sc->fvlist, true, nullptr, 1)) return rc;
        }
        wgt_note_assumed(sc, WEIGHT_AW);
        ctx.has_cons = static_cast<uint8_t>(opt_switch(tok, sc, "constant", 3, 1));
        ctx.log = 1;
        if (int rc = mlopt_parse(tok, sc, &ctx, 3)) return rc;
        if (mode) {
            double v[1];
            // The form with a number is tried first: ll(0) sets the flag and the value 0, a bare
            // ll sets the flag alone and leaves the value missing for tobit_limits_check to
            // replace by the sample minimum, and without the option the flag stays 0.
            if (opt_number_args(tok, sc, "ll", 2, v, 1, false) == 1) lim.ll_given = 1, lim.ll = v[0];
            else if (opt_find(tok, sc, "ll", 2, false)) lim.ll_given = 1;
            if (opt_number_args(tok, sc, "ul", 2, v, 1, false) == 1) lim.ul_given = 1, lim.ul = v[0];
            else if (opt_find(tok, sc, "ul", 2, false)) lim.ul_given = 1;
            if (int rc = opt_report_leftover(tok, sc)) return rc;
            if (!lim.ll_given && !lim.ul_given) {
                disp_text_at(LEVEL_ERROR, "must specify at least one of ll() or ul()\n");
                return 198;
            }
        } else {
            lim.censor_var = opt_one_var(tok, sc, "censored", 3);
            // The left-over check comes after every known option has been looked up; run earlier,
            // it would take valid options for unknown ones.
            if (int rc = opt_report_leftover(tok, sc)) return rc;
            if (lim.censor_var <= 0) return err_report(198);
        }
        // 3.
        if (int rc = fit_setup(&ctx, &lim, mode)) return by_quiet(rc < 0 ? 2000 : rc);
    } else if (int rc = opt_report_leftover(tok, sc)) {
        return rc;
    }
    // 4. Replay.
    if (est.est_state != (mode ? EST_STATE_TOBIT : EST_STATE_CNREG)) return err_report(301);
    // 5, 6.
    const int rc = tobit_display(show_coef);
    // Non-convergence is remembered instead of returned, so that under by the remaining groups
    // still run.
    if (rc == 430) pending_430 = 430;
    else if (rc) return rc;
    // Outside by, or at the last group, the remembered code is handed over and reset. If the
    // second of three groups does not converge and the others do, the three calls return 0, 0 and
    // 430.
    if (interp.by_phase == 0 || interp.by_last_group) {
        const int r = pending_430;
        pending_430 = 0;
        return r;
    }
    return 0;
}

}  // namespace

int cmd_tobit(int mode)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    // A by_phase of 0 or 1 starts a new command, so a code left by an interrupted by run is
    // dropped here; later groups keep what earlier ones recorded.
    if (interp.by_phase <= 1) pending_430 = 0;
    const int rc = body(mode);
    // The factor-variable slots are reset whatever body returned, so that an error does not carry
    // them into the next command.
    fvlist_reset_command_slots(sc);
    return rc;
}
