// _XTRENORM: fits a panel model with a normal random intercept (probit,
// logit, complementary log-log and Poisson by Gauss-Hermite quadrature,
// the linear model in closed form, interval regression by quadrature)
// for an ado-level estimator. The caller sorts the data by panel and passes
// the estimation sample as the in range; the starting values come from a
// global matrix. The command reads its options into a settings record,
// creates its scratch variables, marks e(sample), builds the quadrature
// rule, finds a starting variance on the rho grid, maximises by the
// kernel's Newton-Raphson and posts b, V and the e() results.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/frame/est_frame.h"
#include "kernel/estimation/ml/ml_basis.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/ml/mlopt_parse.h"
#include "kernel/estimation/ml/nr_maximize.h"
#include "kernel/estimation/random_effects/re_eval.h"
#include "kernel/estimation/random_effects/re_rho.h"
#include "kernel/estimation/regress/est_wald.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/estimation/xtre/xtre_cmds.h"
#include "kernel/estimation/xtre/xtre_panel.h"
#include "kernel/estimation/xtre/xtre_quad.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/data/store/dsa_changes.h"

namespace {

constexpr double M = XTRE_MISSING;
constexpr int STRIPE_KIND = 49;
constexpr int32_t XTRENORM_KIND = 23;

parse_ctx *tok() { return &interp.parse; }

struct family_row {
    const char *title;
    int n_eq;
    re_family_eval eval;
};

// By family code 1..6.
const family_row FAMILIES[7] = {{"", 0, nullptr},
                                {"xtprobit", 2, re_eval_probit},
                                {"xtlogit", 2, re_eval_logit},
                                {"xtclog", 2, re_eval_cloglog},
                                {"xtpoiss", 2, re_eval_poisson},
                                {"xtreg", 3, re_eval_regress},
                                {"xtintreg", 3, re_eval_intreg}};

// The command's record is the current one while it runs; the previous one
// comes back when it returns.
struct settings_scope {
    xtre_settings *saved;
    explicit settings_scope(xtre_settings *st) : saved(xtre_current) { xtre_current = st; }
    ~settings_scope() { xtre_current = saved; }
    settings_scope(const settings_scope &) = delete;
    settings_scope &operator=(const settings_scope &) = delete;
};

// A scratch variable "_delete" of the type: its number, or minus the code
// of this or an earlier failed creation.
int work_var(storage_type type) { return varname_error_pending(type, false); }

const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// The means of the p covariate columns from first_col over the sample
// range, summed with compensation; a mean that is not finite is 0. 0, 909
// or the Break code.
int range_means(const syntax_ctx *sc, int first_col, int p, std::vector<double> *means)
{
    try {
        means->assign(static_cast<size_t>(p), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    const int64_t n = sc->last - sc->first + 1;
    if (n <= 0) return 0;
    for (int j = 0; j < p; ++j) {
        double sum = 0, comp = 0;
        for (int64_t t = sc->first; t <= sc->last; ++t) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            const double x = syn_value(sc, first_col + j, t), u = sum + x;
            comp += std::fabs(sum) >= std::fabs(x) ? (sum - u) + x : (x - u) + sum;
            sum = u;
        }
        const double m = (sum + comp) / static_cast<double>(n);
        (*means)[static_cast<size_t>(j)] = std::isfinite(m) && std::fabs(m) < 0x1p1000 ? m : 0.0;
    }
    return 0;
}

// The fit and the posting, on the three work arrays.
int post(xtre_settings *st, mlk_context *ctx, double *b, double *g, double *H)
{
    syntax_ctx *sc = &syntax_global;
    const int k = ctx->k, ms = setting_matsize();
    const bool intreg = st->family == 6;
    const int first_col = intreg ? 2 : 1;
    // 1.
    const int ncols = xpx_column_count(sc);
    ctx->N = st->n_obs;
    st->n_coef = ncols - first_col;
    st->driver_flag = 1;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // 2.
    matrix_handle h;
    if (!mat_lookup(st->b_name, &h) || h.rows != 1 || h.cols != k) return err_report(198);
    if (k > ms) return err_report(908);
    if (mat_copy_full(st->b_name, b)) return err_report(198);
    // With a constant the fit runs in the basis of the centred covariates
    // (the constant taking up their levels), so that a covariate far from
    // zero gives the slopes and errors of its deviations; the evaluators
    // read each covariate less its mean, and b and V are mapped back.
    const int p = st->n_coef;
    std::vector<double> means;
    mlk_basis basis;
    if (st->has_constant && p > 0) {
        if (int rc = range_means(sc, first_col, p, &means)) return rc;
        if (int rc = mlk_basis_constant(&basis, means, p, true)) return rc;
    }
    struct centre_scope {
        xtre_settings *st;
        ~centre_scope() { st->x_centre = nullptr; }
    } centre_reset{st};
    if (basis.centred()) {
        std::vector<double> c(static_cast<size_t>(k));
        basis.to_basis(b, c.data(), k);
        std::copy(c.begin(), c.end(), b);
        st->x_centre = means.data();
    }
    // 3.
    st->driver_flag = 0;
    re_fill_xb(b, st->family <= 3);
    // 4.
    if (st->rho_search) {
        if (st->family <= 4) {
            double r = 0;
            if (int rc = re_rho_search(st->family, ctx, &r)) return rc;
            b[st->lnsig_index] = std::log(r / (1 - r));
        } else {
            st->driver_flag = 1;
        }
    }
    // 5.
    st->n_cd = 0;
    matst.matrix_class = MAT_CLASS_EST;
    // A start where the likelihood is missing (sigma_e = 0) is refused by
    // the maximiser as a flat region.
    if (int rc = nr_maximize(1, ctx, re_lnf, b, g, H, &basis)) return rc;
    st->x_centre = nullptr;
    if (basis.centred()) {
        std::vector<double> raw(static_cast<size_t>(k));
        basis.to_raw(b, raw.data(), k);
        std::copy(raw.begin(), raw.end(), b);
        basis.cov_to_raw(H, k, ms);
    }
    // 6.
    if (ctx->status == 3) disp_text_at(0, "convergence not achieved\n");
    // 7.
    ctx->ll_0 = M;
    eret_clear(0);
    // 8.
    matst.matrix_class = MAT_CLASS_EST;
    ms_drop("colnames", STRIPE_KIND, 0);
    ms_stripe *cn = ms_create("colnames", STRIPE_KIND, k > 0 ? k : 1);
    if (!cn) {
        eret_clear(0);
        return interp.break_flag ? 1 : 950;
    }
    if (int rc = syn_stripe_names(sc, cn, nullptr, first_col, first_col + st->n_coef, 1, st->has_constant)) {
        eret_clear(0);
        return rc;
    }
    const bool bad = st->family <= 4 ? ms_append(cn, nullptr, 0, nullptr, "_atanrho") != 0
                                     : ms_append(cn, nullptr, 0, nullptr, "_lnsigu") != 0 ||
                                           ms_append(cn, nullptr, 0, nullptr, "_lnsige") != 0;
    if (bad) {
        eret_clear(0);
        return interp.break_flag ? 1 : 950;
    }
    if (int rc = ms_finalize_fv(cn)) {
        eret_clear(0);
        return rc;
    }
    cn->fvstate = 2;
    // 9.
    if (!mat_store("_b", MAT_FULL, b, 1, 0, 0, 0, k - 1) || !mat_store("VCE", MAT_SYMMETRIC, H, ms, 0, k - 1, 0, k - 1)) {
        eret_clear(0);
        return interp.break_flag ? 1 : 950;
    }
    // 10.
    if (est_frame_save_context(ctx)) return 950;
    // 11. The Wald test of the covariates.
    int rank = 0;
    double chi2 = M;
    const int32_t none[1] = {-1};
    est_wald_chi2(&rank, &chi2, -1, st->n_coef, none, b, H);
    // 12, 13.
    if (st->has_ll0) ctx->ll_0 = st->ll0;
    est_post_ml_scalars(st->has_ll0 ? 0 : 1, ctx->N, ctx->ll_0, ctx->ll, rank, -1, chi2, ctx->offset_var,
                        ctx->status);
    // 14-17.
    if (st->n_cd) eret_set_scalar("N_cd", static_cast<double>(st->n_cd), RESULT_VISIBLE);
    eret_set_macro("crittype", ctx->crittype[0] ? ctx->crittype : "log likelihood", RESULT_HIDDEN);
    eret_set_macro("properties", "b V", RESULT_VISIBLE);
    // The outcome is named by its variable (st->depvar may be the temporary
    // holding an operated outcome's values).
    if (int rc = est_post_cmd(FAMILIES[st->family].title, var_name(syn_column_var_any(&syntax_global, 0)))) return rc;
    // 18.
    est.est_state = XTRENORM_KIND;
    est.est_fv_stripe_flag = 0;
    return interp.break_flag;
}

// The work arrays around the fit.
int run(xtre_settings *st, mlk_context *ctx)
{
    const size_t ms = static_cast<size_t>(setting_matsize() > 0 ? setting_matsize() : 1);
    double *b = static_cast<double *>(mem_alloc(ms * sizeof(double)));
    double *g = b ? static_cast<double *>(mem_alloc(ms * sizeof(double))) : nullptr;
    double *H = g ? static_cast<double *>(mem_alloc(ms * ms * sizeof(double))) : nullptr;
    int rc = 0;
    if (!H) {
        rc = err_report(909);
    } else {
        std::memset(b, 0, ms * sizeof(double));
        std::memset(g, 0, ms * sizeof(double));
        std::memset(H, 0, ms * ms * sizeof(double));
        rc = post(st, ctx, b, g, H);
    }
    if (H) mem_free(H);
    if (g) mem_free(g);
    if (b) mem_free(b);
    return rc;
}

// The outcome must take two values over the range, or the likelihood has
// no maximum: a binary outcome zero and non-zero values (a missing one
// counts as non-zero), a count or a linear outcome two different values.
// Interval regression is not checked (its bounds carry the censoring). 0,
// or 2000 after the message.
int outcome_varies(const xtre_settings *st, const syntax_ctx *sc)
{
    if (st->family == 6 || sc->last < sc->first) return 0;
    const bool binary = st->family <= 3;
    const double first = expr_cell_number(st->depvar, sc->first);
    for (int64_t t = sc->first + 1; t <= sc->last; ++t) {
        const double v = expr_cell_number(st->depvar, t);
        if (binary ? (v == 0) != (first == 0) : v != first) return 0;
    }
    interp.output_level = 1;
    disp_set_style();
    if (binary) {
        disp_text("outcome does not vary; remember:\n");
        disp_text((std::string(34, ' ') + "0 = negative outcome,\n").c_str());
        disp_text((std::string(8, ' ') + "all other nonmissing values = positive outcome\n").c_str());
    } else {
        disp_text("outcome does not vary\n");
    }
    if (interp.output_level >= interp.quiet_level) disp_flush();
    return 2000;
}

// A string variable among the outcome, the covariates, i() and w() has no
// numeric values: every observation counts as missing, as in the other
// estimators' samples. 0, or 2000 after its message.
int numeric_variables(const xtre_settings *st, const syntax_ctx *sc, int ncols)
{
    const dsa_store *ds = dsa_sys.cur;
    auto is_string = [&](int v) { return v > 0 && !storage_type_is_numeric(ds->typ[v - 1]); };
    bool refused = is_string(st->panel_var) || is_string(st->pweight_var);
    for (int j = 0; j < ncols && !refused; ++j) refused = is_string(syn_column_var_any(sc, j));
    if (!refused) return 0;
    err_report(2000);
    return 2000;
}

// Sample check, scratch variables, e(sample), the rule, the context.
int setup(xtre_settings *st, mlk_context *ctx)
{
    syntax_ctx *sc = &syntax_global;
    const bool intreg = st->family == 6, quad = st->family != 5;
    // 1, 2.
    const int ncols = xpx_column_count(sc);
    st->depvar = xtre_column_data_var(sc, 0);
    st->n_obs = sc->last >= sc->first ? sc->last - sc->first + 1 : 0;
    if (int rc = numeric_variables(st, sc, ncols)) return rc;
    const int64_t need = ncols - 1 + (st->has_constant ? 1 : 0) - (intreg ? 1 : 0);
    if (st->n_obs == 0 || st->n_obs < need) {
        err_report(st->n_obs == 0 ? 2000 : 2001);
        return 2000;
    }
    if (int rc = outcome_varies(st, sc)) return rc;
    // The rule and the node likelihoods take observations 1..Q.
    if (quad && static_cast<int64_t>(st->n_quad) > static_cast<int64_t>(dsa_nobs(dsa_sys.cur)))
        return xtre_fail("number of quadrature points must be less than or equal to number of obs\n", 459);
    if (quad && st->n_quad > 195)
        return xtre_fail("number of quadrature points must be less than or equal to 195\n", 459);
    // 4.
    int last = 0;
    auto make = [&](storage_type type) { return last = work_var(type); };
    if (quad) {
        st->node_var = make(ST_DOUBLE);
        st->weight_var = make(ST_DOUBLE);
        st->point_var = make(ST_DOUBLE);
        if (!intreg) st->sign_var = make(ST_LONG);
        for (int i = 2; i < (intreg ? 9 : 5); ++i) st->work_var[i] = make(ST_DOUBLE);
    }
    st->work_var[0] = make(ST_DOUBLE);
    st->work_var[1] = make(ST_DOUBLE);
    st->xb_var = make(ST_DOUBLE);
    if (st->xb_var <= 0) return -st->xb_var;
    (void)last;
    // 5. e(sample): the range, nothing else.
    dsa_store *ds = dsa_sys.cur;
    const int es = touse.touse_var;
    const int64_t nobs = static_cast<int64_t>(dsa_nobs(ds));
    for (int64_t t = 1; t <= nobs; ++t)
        dsa_put_number(ds, es, static_cast<uint64_t>(t), ds->typ[es - 1], t >= sc->first && t <= sc->last ? 1 : 0);
    // 6.
    if (quad)
        if (int rc = xtre_gauss_hermite_vars()) return rc;
    // 7.
    eret_clear(0);
    // 8.
    const int n_eq = FAMILIES[st->family].n_eq;
    ctx->model = XTRENORM_KIND;
    ctx->k_aux = n_eq - 1;
    ctx->k = ncols + (st->has_constant ? 1 : 0) + n_eq - 2 - (intreg ? 1 : 0);
    ctx->has_cons = st->has_constant;
    st->driver_flag = 0;
    st->lnsig_index = ctx->k - n_eq + 1;
    // 9.
    if (int rc = run(st, ctx)) return rc;
    return interp.break_flag;
}

int xtrenorm(xtre_settings *st, mlk_context *ctx)
{
    syntax_ctx *sc = &syntax_global;
    // 1.
    result_clear_all();
    if (int rc = esample_ensure()) return rc;
    // 2.
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->varlist_existing = 1;
    sc->fv_setting = 1;
    sc->tsops_setting = SYNTAX_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW | WEIGHT_PW;
    sc->weight_setting = SYNTAX_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok(), sc)) return rc;
    // 3.
    char level_text[81] = {};
    opt_string_arg(tok(), sc, "level", 1, level_text, sizeof level_text, 1);
    if (level_text[0]) {
        double level = 0;
        if (int rc = level_parse(&level, level_text, true)) return rc;
    }
    const bool fit = sc->fvlist ? sc->fvlist->n_terms > 0 : sc->var_count > 0;
    bool intreg = false;
    int32_t vars_before = 0;
    // 4.
    if (fit) {
        // 5.
        ctx->log = 1;
        ctx->est_flag2 = 1;
        if (int rc = mlopt_parse(tok(), sc, ctx, 3)) return rc;
        st->offset_var = ctx->offset_var;
        // 6.
        st->has_constant = static_cast<uint8_t>(opt_switch(tok(), sc, "constant", 3, 1) != 0);
        // 7.
        // A panel, weight or censoring variable that is missing, not one
        // variable or not a variable at all (the option routine has named
        // it) is refused with 101.
        st->panel_var = xtre_one_var(sc, "i", 1);
        if (st->panel_var <= 0) return 101;
        st->pweight_var = xtre_one_var(sc, "w", 1);
        if (st->pweight_var <= 0) return 101;
        opt_string_arg(tok(), sc, "b", 1, st->b_name, sizeof st->b_name, 1);
        if (!st->b_name[0]) return 110;
        st->n_quad = opt_int_arg(tok(), sc, "quad", 4, 8);
        double ll0 = 0;
        st->has_ll0 = static_cast<uint8_t>(opt_number_args(tok(), sc, "ll_0", 3, &ll0, 1, false) > 0);
        st->ll0 = ll0;
        opt_switch(tok(), sc, "display", 4, 1);
        // 8.
        const bool probit = opt_switch(tok(), sc, "probit", 3, 0) == 1;
        const bool logit = opt_switch(tok(), sc, "logit", 4, 0) == 1;
        const bool poisson = opt_switch(tok(), sc, "poisson", 3, 0) == 1;
        const bool cloglog = opt_switch(tok(), sc, "cloglog", 3, 0) == 1;
        const bool regress = opt_switch(tok(), sc, "regress", 3, 0) == 1;
        intreg = opt_switch(tok(), sc, "intreg", 3, 0) == 1;
        st->rho_search = static_cast<uint8_t>(opt_switch(tok(), sc, "refine", 6, 1) != 0);
        st->logf_var = -1;
        if (intreg) {
            st->cens_var = xtre_one_var(sc, "cvar", 4);
            if (st->cens_var <= 0) return 101;
        }
        // 9.
        const int families = probit + logit + poisson + cloglog + regress + intreg;
        if (families > 1) return 198;
        if (families == 0) return 197;
        // 10.
        if (sc->fvlist)
            if (int rc = fvlist_check_depvars(sc->fvlist, true, nullptr, intreg ? 2 : 1)) return rc;
        st->family = probit ? 1 : logit ? 2 : poisson ? 4 : cloglog ? 3 : regress ? 5 : 6;
        st->evaluator = reinterpret_cast<void *>(FAMILIES[st->family].eval);
        // 11.
        vars_before = static_cast<int32_t>(dsa_sys.cur->K);
    }
    // 12.
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    wgt_note_assumed(sc, WEIGHT_IW);
    // 13.
    if (fit) {
        if (int rc = xtre_operated_to_temps(sc)) return rc;
        if (int rc = syn_fv_expand(sc, 0, 0, false)) return rc;
        settings_scope scope(st);
        int rc = setup(st, ctx);
        if (rc) {
            eret_clear(0);
            if (rc < 0) rc = 2000;
            if (interp.by_phase != 0 && (rc == 2000 || rc == 2001)) rc = 0;
            return rc;
        }
        data_changed_vars_from(vars_before);
    }
    return interp.break_flag;
}

}  // namespace

int cmd_xtrenorm(int)
{
    xtre_settings st;
    mlk_context ctx{};
    const int rc = xtrenorm(&st, &ctx);
    // 14.
    fvlist_reset_slot(&syntax_global, 0);
    return rc ? rc : interp.break_flag;
}
