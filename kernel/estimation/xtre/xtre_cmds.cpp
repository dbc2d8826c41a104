// _GetAdap, _GetQuad, _GetRho and _XTLLCalc: option parsing, the model's
// scratch variables (the linear prediction and the +-1 outcome), the
// quadrature rule, and the hand-over to the kernels.
#include "kernel/estimation/xtre/xtre_cmds.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/ml/mlopt_parse.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/random_effects/re_rho.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/estimation/xtre/xtre_adapt.h"
#include "kernel/estimation/xtre/xtre_integrand.h"
#include "kernel/estimation/xtre/xtre_mode.h"
#include "kernel/estimation/xtre/xtre_quad.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr int NAME_SIZE = 129;
constexpr int ROW_STRIPE = 10, COL_STRIPE = 11;

parse_ctx *tok() { return &interp.parse; }

int fail(const char *text, int code, bool flush = false) { return xtre_fail(text, code, flush); }
int one_var(syntax_ctx *sc, const char *name, int min) { return xtre_one_var(sc, name, min); }
int parse_varlist_syntax(syntax_ctx *sc) { return xtre_parse_varlist(sc); }
int load_b(const char *name, double *buf, int32_t *cols, bool flush_rows) { return xtre_load_b(name, buf, cols, flush_rows); }

}  // namespace

int xtre_fail(const char *text, int code, bool flush)
{
    err_print(text);
    if (flush) disp_flush();
    return code;
}

int xtre_one_var(syntax_ctx *sc, const char *name, int min)
{
    const int idx = opt_find(tok(), sc, name, min, true);
    if (!idx) return 0;
    // Every word is expanded with no limit on the count, so that a list of
    // the wrong length is the caller's one fault (one message), not also
    // the list parser's "too many". A word that names no variable (the
    // list parser has said so) makes the option incorrectly specified,
    // as a list of the wrong length does; only a Break or a refused
    // allocation ends the command with its own code.
    std::vector<int32_t> vars;
    int count = 0;
    for (;;) {
        const char *t = tok_next(tok(), VARLIST_SEP_WORD);
        if (!*t || std::strcmp(t, ")") == 0) break;
        if (int rc = varlist_expand_word(tok(), &vars, &count, 0)) {
            sc->option_flags[idx - 1] = OPT_SEEN;
            if (rc == 1 || rc == 909) return -rc;
            return 0;
        }
    }
    if (count != 1) {
        sc->option_flags[idx - 1] = OPT_SEEN;
        return 0;
    }
    return vars[0];
}

int xtre_parse_varlist(syntax_ctx *sc)
{
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->varlist_existing = 1;
    sc->fv_setting = 1;
    sc->tsops_setting = SYNTAX_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok(), sc)) return rc;
    const bool empty = sc->fvlist ? sc->fvlist->n_terms == 0 : sc->var_count == 0;
    if (empty) return err_report(102);
    if (int rc = xtre_operated_to_temps(sc)) return rc;
    return syn_fv_expand(sc, 0, 0, false);
}

int xtre_operated_to_temps(syntax_ctx *sc)
{
    if (sc->tsop_count > 0 || (sc->fvlist && sc->fvlist->has_tsop)) return syn_fv_tsop_temps(sc);
    return 0;
}

int xtre_column_data_var(const syntax_ctx *sc, int j)
{
    const int named = syn_column_var_any(sc, j);
    if (sc->virtual_columns && sc->fvlist) {
        const fvlist *fv = sc->fvlist;
        if (j < 0 || j >= fv->n_ivars) return named;
        const fv_term *t = fv->ivars[j]->term;
        if (t->kind != FVT_VAR) return named;
        const int v = static_cast<const fv_svar *>(t->record)->var;
        return v > 0 ? v : named;
    }
    if (j < 0 || j >= sc->var_count) return named;
    return sc->varlist[j] > 0 ? sc->varlist[j] : named;
}

int xtre_load_b(const char *name, double *buf, int32_t *cols, bool flush_rows)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    if (int rc = mat_find_checked(name, &h)) return rc;
    if (mat_copy_full(name, buf)) return xtre_fail(("could not load vector " + std::string(name) + " \n").c_str(), 198);
    if (!mat_lookup(name, &h) || !h.payload)
        return xtre_fail(("could not load matrix " + std::string(name) + "\n").c_str(), 198);
    if (h.rows != 1) return xtre_fail("rowsof(beta) not 1 \n", 198, flush_rows);
    *cols = h.cols;
    return 0;
}

namespace {

// A temporary work variable of the type: its number, or minus the code of
// this or an earlier failed creation.
int work_var(storage_type type) { return varname_error_pending(type, false); }

// The linear prediction of observation t: offset + sum of b[j] x_j over
// the covariate columns first_col.. (count of them) + the constant.
double linear_prediction(const syntax_ctx *sc, const double *b, int first_col, int count, bool cons, int offset_var,
                         int64_t t)
{
    double xb = offset_var ? expr_cell_number(offset_var, t) : 0;
    for (int j = 0; j < count; ++j) xb += b[j] * syn_value(sc, first_col + j, t);
    if (cons) xb += b[count];
    return xb;
}

// quad(): an integral value in the range of int, else 12 with the option
// marked incorrectly specified.
int quad_option(syntax_ctx *sc) { return opt_int_arg(tok(), sc, "quad", 4, 12); }

// Publishes a command's settings record for the services it calls and
// puts the previous one back when the command returns, so that no pointer
// to a finished command's record is left behind.
struct settings_scope {
    xtre_settings *saved;
    explicit settings_scope(xtre_settings *st) : saved(xtre_current) { xtre_current = st; }
    ~settings_scope() { xtre_current = saved; }
    settings_scope(const settings_scope &) = delete;
    settings_scope &operator=(const settings_scope &) = delete;
};

const char *QUAD_OBS_MSG = "number of quadrature points must be less than or equal to number of obs\n";

}  // namespace

// ---- _GetAdap -------------------------------------------------------------

int xtre_cvar(double *coef)
{
    syntax_ctx *sc = &syntax_global;
    // 1, 2.
    result_clear_all();
    if (int rc = parse_varlist_syntax(sc)) return rc;
    const int K = xpx_column_count(sc);
    // 3. Options.
    const int shat = one_var(sc, "shat", 4);
    if (shat < 0) return -shat;
    if (!shat) return fail("shat() required\n", 100);
    const int hh = one_var(sc, "hh", 2);
    if (hh < 0) return -hh;
    if (!hh) return fail("hh() required\n", 100);
    const int ivar = one_var(sc, "ivar", 1);
    if (ivar < 0) return -ivar;
    if (!ivar) return fail("ivar() required\n", 100);
    const int logf = one_var(sc, "logF", 4);
    if (logf < 0) return -logf;
    const bool cons = opt_switch(tok(), sc, "constant", 3, 1) != 0;
    const int offset = one_var(sc, "offset", 3);
    if (offset < 0) return -offset;
    const bool probit = opt_find(tok(), sc, "probit", 3, false) != 0;
    const bool logit = opt_find(tok(), sc, "logit", 4, false) != 0;
    const bool poisson = opt_find(tok(), sc, "poisson", 3, false) != 0;
    const bool cloglog = opt_find(tok(), sc, "cloglog", 3, false) != 0;
    const bool intreg = opt_find(tok(), sc, "intreg", 3, false) != 0;
    int cvar = 0;
    if (intreg) {
        cvar = one_var(sc, "cvar", 4);
        if (cvar < 0) return -cvar;
        if (!cvar) return fail("cvar() required \n", 101, true);
    }
    char bname[NAME_SIZE] = {};
    opt_string_arg(tok(), sc, "b", 1, bname, NAME_SIZE, 1);
    if (!bname[0]) return fail("b() required\n", 100);
    int32_t c = 0;
    if (int rc = load_b(bname, coef, &c, true)) return rc;
    const int families = probit + logit + poisson + cloglog + intreg;
    if (families > 1) return fail("may only specify one of logit, probit, poisson, cloglog, intreg\n", 198, true);
    if (families == 0) return fail("must specify one of logit, probit, poisson, cloglog, intreg\n", 197, true);
    // The coefficients must match the varlist: one per covariate column,
    // the constant, and the variance parameters.
    if (c != K + (cons ? 1 : 0)) return err_report(503);
    // 4. The record.
    xtre_panel rec;
    rec.coef = coef;
    rec.y_var = xtre_column_data_var(sc, 0);
    const int family = probit ? 1 : logit ? 2 : cloglog ? 3 : poisson ? 4 : 6;
    xtre_family_callbacks(family, &rec.value_fn, &rec.d1_fn, &rec.d2_fn);
    const int k = intreg ? c - 2 : c - 1;
    if (intreg) {
        rec.y2_var = xtre_column_data_var(sc, 1);
        rec.sigma_e = coef[k + 1];
    }
    rec.cens_var = cvar;
    rec.logf_var = logf ? logf : -1;
    rec.thread = 0;
    // 5. The scratch variables; the second creation also reports a
    // failure of the first.
    const int sign_var = work_var(ST_LONG);
    const int xb_var = work_var(ST_DOUBLE);
    if (xb_var < 0) return -xb_var;
    rec.sign_var = sign_var;
    rec.xb_var = xb_var;
    // 6. The +-1 outcome and the linear prediction.
    dsa_store *s = dsa_sys.cur;
    const int first_col = intreg ? 2 : 1, ncov = K - first_col;
    for (int64_t t = sc->first; t <= sc->last; ++t) {
        const double y = syn_value(sc, 0, t);
        dsa_put_long(s, sign_var, static_cast<uint64_t>(t), y == 0 ? -1 : 1);
        dsa_put_double(s, xb_var, static_cast<uint64_t>(t),
                       linear_prediction(sc, coef, first_col, ncov, cons, offset, t));
    }
    // 7.
    rec.sigma_u = intreg ? coef[k] : xtre_gexp(coef[k] / 2);
    // 8-10. The panels and their modes and scales.
    int rc = 0;
    try {
        std::vector<xtre_span> table;
        table.reserve(static_cast<size_t>(sc->last >= sc->first ? sc->last - sc->first + 1 : 0));
        rc = xtre_find_panels(sc->first, sc->last, ivar, &table);
        if (!rc) rc = xtre_adapt_run(table, rec, xtre_panel_mode_search, hh, shat, !poisson);
    } catch (const std::bad_alloc &) {
        rc = err_report(909);
    }
    fvlist_reset_slot(sc, 0);
    return rc;
}

int cmd_getadap(int)
{
    const size_t n = static_cast<size_t>(setting_matsize() > 0 ? setting_matsize() : 1);
    double *coef = static_cast<double *>(mem_alloc(n * sizeof(double)));
    if (!coef) return err_report(909);
    std::memset(coef, 0, n * sizeof(double));
    const int rc = xtre_cvar(coef);
    mem_free(coef);
    return rc;
}

// ---- _GetQuad -------------------------------------------------------------

int cmd_getquad(int)
{
    syntax_ctx *sc = &syntax_global;
    xtre_settings st;
    settings_scope scope(&st);
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok(), sc)) return rc;
    st.n_quad = quad_option(sc);
    if (static_cast<int64_t>(st.n_quad) > static_cast<int64_t>(dsa_nobs(dsa_sys.cur)))
        return fail(QUAD_OBS_MSG, 459, true);
    if (st.n_quad > 195) return fail("number of quadrature points must be less than or equal to 195\n", 459, true);
    st.node_var = one_var(sc, "avar", 4);
    if (st.node_var < 0) return -st.node_var;
    if (!st.node_var) return fail("avar() required and must contain 1 variable\n", 100);
    st.weight_var = one_var(sc, "wvar", 4);
    if (st.weight_var < 0) return -st.weight_var;
    if (!st.weight_var) return fail("wvar() required and must contain 1 variable\n", 100);
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    if (int rc = xtre_gauss_hermite_vars()) return rc;
    return interp.break_flag;
}

// ---- _GetRho --------------------------------------------------------------

namespace {

int getrho_run(double *coef)
{
    syntax_ctx *sc = &syntax_global;
    xtre_settings st;
    // 1.
    result_clear_all();
    if (int rc = parse_varlist_syntax(sc)) return rc;
    const int K = xpx_column_count(sc);
    // 2.
    mlk_context ctx{};
    ctx.log = 1;
    if (int rc = mlopt_parse(tok(), sc, &ctx, 3)) return rc;
    st.has_constant = opt_switch(tok(), sc, "constant", 3, 1) != 0;
    st.offset_var = ctx.offset_var;
    // 3.
    st.pweight_var = one_var(sc, "w", 1);
    if (st.pweight_var < 0) return -st.pweight_var;
    if (!st.pweight_var) return fail("w() required \n", 100, true);
    const int logf = one_var(sc, "logF", 4);
    if (logf < 0) return -logf;
    st.logf_var = logf ? logf : -1;
    // 4.
    char bname[NAME_SIZE] = {};
    opt_string_arg(tok(), sc, "b", 1, bname, NAME_SIZE, 1);
    if (!bname[0]) return fail("b() required\n", 100);
    int32_t c = 0;
    if (int rc = load_b(bname, coef, &c, true)) return rc;
    std::snprintf(st.b_name, sizeof st.b_name, "%s", bname);
    // 5.
    st.lnsig_index = c - 1;
    const bool probit = opt_find(tok(), sc, "probit", 3, false) != 0;
    const bool logit = opt_find(tok(), sc, "logit", 4, false) != 0;
    const bool poisson = opt_find(tok(), sc, "poisson", 3, false) != 0;
    const bool cloglog = opt_find(tok(), sc, "cloglog", 3, false) != 0;
    // 6.
    char rho_name[NAME_SIZE] = {};
    opt_string_arg(tok(), sc, "rho", 3, rho_name, NAME_SIZE, 1);
    if (!rho_name[0]) return fail("rho() required\n", 100);
    // The scalar store takes any text as a name: one no command could name
    // again is refused before anything is made.
    if (int rc = name_check(rho_name, true)) return rc;
    // A scalar and a matrix cannot share a name: rho() naming b() would be
    // dropped with the old b() and leave no rho behind.
    if (std::strcmp(rho_name, bname) == 0) return err_report(198);
    st.panel_var = one_var(sc, "ivar", 4);
    if (st.panel_var < 0) return -st.panel_var;
    if (!st.panel_var) return fail("ivar() required and must contain 1 variable\n", 100);
    const int avar = one_var(sc, "avar", 3), wvar = one_var(sc, "wvar", 3);
    if (avar < 0) return -avar;
    if (wvar < 0) return -wvar;
    // 7, 8.
    st.n_quad = quad_option(sc);
    st.depvar = xtre_column_data_var(sc, 0);
    settings_scope scope(&st);
    // 9.
    const int families = probit + logit + poisson + cloglog;
    if (families > 1) {
        fail("too many type options\n", 198, true);
        return err_report(198);
    }
    if (families == 0) {
        fail("option logit, probit, poisson or cloglog required\n", 197, true);
        return err_report(197);
    }
    st.family = probit ? 1 : logit ? 2 : cloglog ? 3 : 4;
    st.deriv_mode = 2;
    // 10.
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    // The coefficients must match the varlist: one per covariate column,
    // the constant and ln sigma_u^2.
    if (c != K + (st.has_constant ? 1 : 0)) return err_report(503);
    // 11. Scratch variables.
    const bool own_rule = !(avar && wvar);
    if (own_rule) {
        st.node_var = work_var(ST_DOUBLE);
        if (st.node_var < 0) return -st.node_var;
        st.weight_var = work_var(ST_DOUBLE);
        if (st.weight_var < 0) return -st.weight_var;
    } else {
        st.node_var = avar;
        st.weight_var = wvar;
    }
    st.point_var = work_var(ST_DOUBLE);
    if (st.point_var < 0) return -st.point_var;
    st.sign_var = work_var(ST_LONG);
    if (st.sign_var < 0) return -st.sign_var;
    for (int i = 0; i < 5; ++i) {
        st.work_var[i] = work_var(ST_DOUBLE);
        if (st.work_var[i] < 0) return -st.work_var[i];
    }
    st.xb_var = work_var(ST_DOUBLE);
    if (st.xb_var < 0) return -st.xb_var;
    // 12. The quadrature rule.
    if (static_cast<int64_t>(st.n_quad) > static_cast<int64_t>(dsa_nobs(dsa_sys.cur)))
        return fail(QUAD_OBS_MSG, 459);
    if (own_rule)
        if (int rc = xtre_gauss_hermite_vars()) return rc;
    // 13. The linear prediction and the +-1 outcome.
    dsa_store *s = dsa_sys.cur;
    for (int64_t t = sc->first; t <= sc->last; ++t) {
        dsa_put_double(s, st.xb_var, static_cast<uint64_t>(t),
                       linear_prediction(sc, coef, 1, K - 1, st.has_constant, st.offset_var, t));
        if (st.family != 4) dsa_put_long(s, st.sign_var, static_cast<uint64_t>(t), syn_value(sc, 0, t) == 0 ? -1 : 1);
    }
    // 14-16.
    return xtre_getrho_finish(&ctx, rho_name, bname, coef, c);
}

}  // namespace

int xtre_getrho_finish(mlk_context *ctx, const char *rho_name, const char *b_name, double *b, int32_t c)
{
    // 14, 15.
    double rho = 0;
    if (int rc = re_rho_search(xtre_current->family, ctx, &rho)) return rc;
    const double v = std::log(rho / (1 - rho));
    if (int rc = scalar_define_num(rho_name, v)) return rc;
    // 16. The new vector and its stripes are built under a temporary name
    // first, so that a failure leaves the caller's b() as it was.
    b[c - 1] = v;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // The temporary name must not be the caller's own: dropping it would
    // then drop b() before the new vector exists, and the final drop of
    // b()'s name would drop the new vector. Nor may it be rho()'s, whose
    // scalar a drop of that name would take with it.
    const char *tmp = "__xtre_b_new";
    for (const char *name : {"__xtre_b_new", "__xtre_b_next", "__xtre_b_spare"})
        if (std::strcmp(b_name, name) != 0 && std::strcmp(rho_name, name) != 0) {
            tmp = name;
            break;
        }
    mat_drop_global(tmp);
    if (!mat_store(tmp, MAT_FULL, b, c, 0, 0, 0, c - 1)) return fail("could not save beta matrix\n", 950);
    ms_stripe *rows = ms_create(tmp, ROW_STRIPE, 1);
    ms_stripe *cols = rows ? ms_create(tmp, COL_STRIPE, c) : nullptr;
    if (!rows || !cols) {
        mat_drop_global(tmp);
        return 950;
    }
    int rc = ms_fill_numbered(rows, "r");
    if (!rc) rc = ms_fill_numbered(cols, "r");
    if (rc) {
        mat_drop_global(tmp);
        return rc;
    }
    mat_drop_global(b_name);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    mat_lookup(tmp, &h);
    nobj_rename(h.payload, b_name);
    if ((rc = ms_rename(rows, b_name)) || (rc = ms_rename(cols, b_name))) {
        mat_drop_global(b_name);
        mat_drop_global(tmp);
        return rc;
    }
    return interp.break_flag;
}

int cmd_getrho(int)
{
    const size_t n = static_cast<size_t>(setting_matsize() > 0 ? setting_matsize() : 1);
    double *coef = static_cast<double *>(mem_alloc(n * sizeof(double)));
    if (!coef) return err_report(909);
    std::memset(coef, 0, n * sizeof(double));
    const int rc = getrho_run(coef);
    mem_free(coef);
    return rc;
}

// ---- _XTLLCalc and the posted stripes -------------------------------------

int cmd_xtllcalc(int)
{
    const size_t ms = static_cast<size_t>(setting_matsize() > 0 ? setting_matsize() : 1);
    double *b = static_cast<double *>(mem_alloc(ms * sizeof(double)));
    double *g = b ? static_cast<double *>(mem_alloc(ms * sizeof(double))) : nullptr;
    double *negH = g ? static_cast<double *>(mem_alloc(ms * ms * sizeof(double))) : nullptr;
    if (!negH) {
        if (g) mem_free(g);
        if (b) mem_free(b);
        return err_report(909);
    }
    const int rc = xtre_lnf(b, g, negH);
    fvlist_reset_slot(&syntax_global, 0);
    mem_free(negH);
    mem_free(g);
    mem_free(b);
    return rc;
}

int xtre_post_stripes(const char *name, int32_t n, const ms_stripe *src, bool copy_rows, bool copy_cols)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    matrix_handle h;
    mat_lookup(name, &h);
    for (int which = 0; which < 2; ++which) {
        const int kind = which == 0 ? ROW_STRIPE : COL_STRIPE;
        const bool copy = which == 0 ? copy_rows : copy_cols;
        if (copy) {
            ms_drop(name, kind, 0);
            ms_stripe *ms = ms_create(name, kind, n);
            if (!ms) {
                mat_drop_global(name);
                return err_report(950);
            }
            if (int rc = ms_copy_range(ms, src, 0, n, 1)) {
                mat_drop_global(name);
                return rc;
            }
        } else {
            ms_drop(name, kind, 0);
            ms_stripe *ms = ms_create(name, kind, which == 0 ? h.rows : h.cols);
            if (!ms) {
                mat_drop_global(name);
                return 950;
            }
            if (int rc = ms_fill_numbered(ms, which == 0 ? "r" : "c")) {
                mat_drop_global(name);
                return rc;
            }
        }
    }
    return interp.break_flag;
}
