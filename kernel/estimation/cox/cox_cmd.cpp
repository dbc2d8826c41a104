// cox: Cox proportional-hazards regression. The command reads its options,
// marks the estimation sample, copies the sample into the work state,
// orders the records, maximises the partial likelihood, fills the
// requested baseline and residual variables, computes a robust variance
// when asked, posts e() and prints the header and the coefficient table.
// Without a varlist it replays the last Cox results.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/dsa_support.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/cox/cox_state.h"
#include "kernel/estimation/ml/mlopt_parse.h"
#include "kernel/estimation/ml/nr_maximize.h"
#include "kernel/estimation/regress/est_wald.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/estimation/vce/vce_sandwich.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/stripe/ms_fvdesign.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr int STRIPE_KIND = 49;
constexpr double MISSING = 0x1p1023;
constexpr int32_t EST_STATE_COX = 5, EST_STATE_COX_TVC = 24;

bool cox_missing(double v) { return !(v < MISSING); }

const char *cox_var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// What the command asks for beyond the state.
struct cox_request {
    int dead_var = 0, t0_var = 0, id_var = 0, gampen_var = 0;
    std::vector<int32_t> strata, tvc;
    std::string texp;
    bool penalized = false, refine = false, adjust = false, testb = false, blank = true;
    double theta = 0;
    std::vector<double> matfrom;
    bool has_matfrom = false;
    std::string lnf, gradient, hessian;
    int basesurv = 0, basehc = 0, basechaz = 0;
    int esr = 0, sch = 0, ssch = 0;   // first variable of each block, 0 none
    bool user_esr = false;
    // The covariate columns: c design columns after the time variable, of
    // which cols (1-based) are fitted; the others are omitted (base levels,
    // o. marks, collinear) and keep their places in e(b) and the blocks.
    int c = 0;
    std::vector<int> cols;
    vce_work vce;
};

// A new double variable of "." everywhere; its number or minus a code.
int cox_new_var(const char *name)
{
    if (int rc = varname_check_new(name, ST_DOUBLE)) return -rc;
    dsa_store *s = dsa_sys.cur;
    const int v = static_cast<int>(s->K);
    const uint64_t n = dsa_nobs(s);
    for (uint64_t i = 1; i <= n; ++i) dsa_put_number(s, v, i, ST_DOUBLE, MISSING);
    return v;
}

// The variable of a new-variable option: under a by prefix the later groups
// fill the one the first group made (made here when that group made none).
int cox_option_var(const char *name)
{
    if (interp.by_phase > 1) {
        const int v = varname_find_checked(name, false);
        if (v > 0) return v;
    }
    return cox_new_var(name);
}

int cox_newvar_opt(parse_ctx *tok, syntax_ctx *sc, const char *name, int min, int *out)
{
    *out = 0;
    char text[130] = {};
    opt_string_arg(tok, sc, name, min, text, sizeof text, 1);
    if (!text[0]) return 0;
    const int v = cox_option_var(text);
    if (v < 0) return -v;
    *out = v;
    return 0;
}

// The design columns that a residual block's variables were made for, by
// block kind: under a by prefix a later group that finds the block must
// have the same columns (factor-variable levels can differ between groups).
std::string cox_block_columns[3];

// esr(), schoenfeld(), scaledsch() (kind 0, 1, 2): m new names, or a stub
// "name*", for the design columns named by `columns`. 0, -1 for a malformed
// text, -2 when a later by-group finds the block made for other columns,
// or a code.
int cox_residvars_opt(parse_ctx *tok, syntax_ctx *sc, const char *name, int kind, int m, const std::string &columns,
                      int *out)
{
    *out = 0;
    if (m == 0) return 0;
    // Room for m names of up to 128 bytes with their blanks.
    std::vector<char> buf;
    try {
        buf.assign(static_cast<size_t>(std::max(setting_matsize(), m)) * 129 + 1, 0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    opt_string_arg_raw(tok, sc, name, 3, buf.data(), static_cast<int>(buf.size()));
    const std::string t = buf.data();
    // The tokens: words between blanks, each separator character a token of
    // its own, so that "s*" and "s *" are both the stub s and "*".
    static const char seps[] = "\\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}";
    std::vector<std::string> names;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == ' ') {
            ++i;
        } else if (std::strchr(seps, t[i])) {
            names.emplace_back(1, t[i++]);
        } else {
            size_t j = i;
            while (j < t.size() && t[j] != ' ' && !std::strchr(seps, t[j])) ++j;
            names.push_back(t.substr(i, j - i));
            i = j;
        }
    }
    if (names.empty()) return 0;
    std::vector<std::string> made;
    if (names.size() >= 2 && names[1] == "*") {
        // The stub form: nothing after the "*", and a text short enough.
        if (names.size() > 2 || t.size() >= 130) return -1;
        for (int j = 1; j <= m; ++j) made.push_back(names[0] + std::to_string(j));
    } else if (static_cast<int>(names.size()) == m) {
        made = names;
    } else {
        return -1;
    }
    // A later by-group that finds the block fills it only for the columns
    // it was made for.
    const bool found = interp.by_phase > 1 && varname_find_checked(made[0].c_str(), false) > 0;
    if (found && columns != cox_block_columns[kind]) return -2;
    if (!found) cox_block_columns[kind] = columns;
    // The block's variables are consecutive: made together, or found
    // together in a later by-group.
    int first = 0;
    for (const std::string &nm : made) {
        const int v = cox_option_var(nm.c_str());
        if (v < 0) return -v;
        if (first == 0) first = v;
        else if (v != first + static_cast<int>(&nm - &made[0])) return -1;
    }
    *out = first;
    return 0;
}

// The number or text of a key variable at obs.
void cox_key_fill(cox_key_col *k, int var, const std::vector<int64_t> &obs)
{
    const dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[var - 1];
    k->is_str = storage_type_is_str(t) || storage_type_is_ref(t);
    for (int64_t o : obs) {
        if (k->is_str) {
            int64_t len = 0;
            bool bin = false;
            const char *p = dsa_str_cell_bytes(s, var, static_cast<uint64_t>(o), &len, &bin);
            k->str.emplace_back(p ? p : "", static_cast<size_t>(len));
        } else {
            k->num.push_back(expr_cell_number(var, o));
        }
    }
}

bool cox_key_present(int var, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[var - 1];
    if (storage_type_is_str(t) || storage_type_is_ref(t)) {
        int64_t len = 0;
        bool bin = false;
        dsa_str_cell_bytes(s, var, static_cast<uint64_t>(obs), &len, &bin);
        return len > 0;
    }
    return !cox_missing(expr_cell_number(var, obs));
}

// An e() macro's text, empty when absent.
std::string eret_macro_text(const char *name)
{
    if (result_lookup_kinds(name, -2, 26, -2) == 0) return std::string();
    std::vector<char> buf(70000);
    result_found_text(buf.data(), static_cast<int>(buf.size()));
    return std::string(buf.data());
}

void cox_put(int var, int64_t obs, double v)
{
    dsa_store *s = dsa_sys.cur;
    dsa_put_number(s, var, static_cast<uint64_t>(obs), s->typ[var - 1], v);
}

// Whether obs was left out of the marked sample for its weight alone (zero,
// missing or negative): the if condition holds and no variable of a role is
// missing. Such an observation still meets the entry-time check, and a
// negative weight other than an iweight stops the fit; the marker drops
// them without a word.
bool cox_out_for_weight(syntax_ctx *sc, const cox_request *rq, const std::vector<int> &need, int64_t obs)
{
    if (!sc->has_weight || !sc->exp_expr) return false;
    if (sc->has_if && sc->if_expr && expr_eval_obs(sc, sc->if_expr, obs) == 0) return false;
    for (int k = 0; k < sc->var_count; ++k)
        if (sc->varlist[k] > 0 && cox_missing(expr_cell_number(sc->varlist[k], obs))) return false;
    for (int v : need)
        if (v && cox_missing(expr_cell_number(v, obs))) return false;
    for (int v : rq->strata)
        if (!cox_key_present(v, obs)) return false;
    if (rq->vce.cluster_var && !cox_key_present(rq->vce.cluster_var, obs)) return false;
    return true;
}

// The sample: the marker's observations less those missing in a variable
// of a role; the state filled from them. 0 or a code.
int cox_mark_sample(syntax_ctx *sc, mlk_context *ctx, cox_request *rq, cox_state *st)
{
    // 1. The sample: the marker's observations less those missing in a
    // variable of a role (or of weight 0), written back into the marker.
    // The marker's own count check is left out: too few observations are
    // counted and reported below, after the roles' missing values.
    const uint8_t saved_nocheck = touse.touse_nocheck;
    touse.touse_nocheck = 1;
    const int mark_rc = touse_mark(sc, 1, 3, 0, rq->vce.cluster_var, ctx->offset_var);
    touse.touse_nocheck = saved_nocheck;
    if (mark_rc) return mark_rc < 0 ? 2000 : mark_rc;
    const int emark = touse.touse_var;
    const int timev = sc->varlist[0];
    std::vector<int> need = {rq->dead_var, rq->t0_var, rq->id_var, ctx->offset_var};
    for (int v : rq->tvc) need.push_back(v);
    // An exit time at or below the entry time stops the fit, before the
    // weight is looked at.
    auto entry_not_below_exit = [&](int64_t obs) {
        if (!rq->t0_var || expr_cell_number(timev, obs) > expr_cell_number(rq->t0_var, obs)) return false;
        err_print(std::string("t0(") + cox_var_name(rq->t0_var) + ") >= " + cox_var_name(timev) + " in some obs.\n");
        return true;
    };
    for (int64_t obs = sc->first; obs <= sc->last; ++obs) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        if (expr_cell_number(emark, obs) == 0) {
            if (cox_out_for_weight(sc, rq, need, obs)) {
                if (entry_not_below_exit(obs)) return 498;
                if (sc->weight_kind != WEIGHT_IW && expr_eval_obs(sc, sc->exp_expr, obs) < 0) return err_report(402);
            }
            continue;
        }
        bool keep = true;
        for (int v : need)
            if (v && cox_missing(expr_cell_number(v, obs))) keep = false;
        for (int v : rq->strata)
            if (!cox_key_present(v, obs)) keep = false;
        if (keep && sc->has_weight && touse.touse_weight_var) {
            const double w = expr_cell_number(touse.touse_weight_var, obs);
            if (cox_missing(w) || w == 0) keep = false;
        }
        if (!keep) {
            cox_put(emark, obs, 0);
            if (touse.touse_outcome_var) cox_put(touse.touse_outcome_var, obs, 0);
            continue;
        }
        if (entry_not_below_exit(obs)) return 498;
        st->obs.push_back(obs);
    }
    if (st->obs.size() < 2) {
        err_report(st->obs.empty() ? 2000 : 2001);
        return 2000;
    }
    if (rq->penalized) {
        // The frailty groups: whole numbers from 1; the largest is their
        // count, held in 64 bits so that a huge value fails the size test.
        int64_t groups = 0;
        for (int64_t o : st->obs) {
            const double g = expr_cell_number(rq->gampen_var, o);
            if (cox_missing(g) || g < 1 || g != std::floor(g)) {
                err_print("gampen() variable not positive integers\n");
                return 459;
            }
            if (g > 9e18) groups = INT64_MAX;
            else if (static_cast<int64_t>(g) > groups) groups = static_cast<int64_t>(g);
            st->group.push_back(g > 2e9 ? 0 : static_cast<int32_t>(g));
        }
        if (groups + (sc->var_count - 1) + static_cast<int64_t>(rq->tvc.size()) > setting_matsize()) return err_report(908);
        st->n_groups = static_cast<int>(groups);
        st->theta = rq->theta;
    }
    // Factor variables, interactions and o. marks become design columns over
    // the sample; every column keeps its place, an omitted one marked.
    if (sc->fvlist) {
        if (int rc = fvlist_check_depvars(sc->fvlist, true, nullptr, 1)) return rc;
        if (int rc = syn_fv_expand(sc, touse.touse_var, touse.touse_weight_var, true)) return rc;
    }
    rq->c = sc->virtual_columns && sc->fvlist ? sc->fvlist->n_ivars - 1 : sc->var_count - 1;
    return 0;
}

// The state from the marked sample. 0 or a code.
int cox_fill_state(syntax_ctx *sc, mlk_context *ctx, cox_request *rq, cox_state *st, bool blank)
{
    const int timev = sc->varlist[0];
    // 2. The common set-up: covariates collinear with earlier ones are
    // omitted (and announced), leaving the columns the model keeps.
    ctx->has_cons = 1;
    ctx->keep_collinear = 0;
    ctx->model = 5;
    if (int rc = est_check_rules(1, ctx, nullptr, blank ? 1 : 0)) return rc < 0 ? 2000 : rc;
    ctx->has_cons = 0;
    // 3. The state from the sample.
    rq->cols.clear();
    if (sc->virtual_columns && sc->fvlist) {
        for (int j = 1; j <= rq->c; ++j)
            if (!sc->fvlist->ivars[j]->omitted) rq->cols.push_back(j);
    } else {
        // A plain list lost its collinear covariates: c follows it.
        rq->c = sc->var_count - 1;
        for (int j = 1; j <= rq->c; ++j) rq->cols.push_back(j);
    }
    const int p = static_cast<int>(rq->cols.size());
    st->p = p;
    st->n_tvc = static_cast<int>(rq->tvc.size());
    double sum_w = 0;
    for (int64_t obs : st->obs) {
        const double t = expr_cell_number(timev, obs);
        if (rq->t0_var) st->t_entry.push_back(expr_cell_number(rq->t0_var, obs));
        st->t_exit.push_back(t);
        st->exit_kind.push_back(rq->dead_var == 0 || expr_cell_number(rq->dead_var, obs) != 0 ? COX_FAIL : COX_CENSOR);
        for (int c : rq->cols) st->x.push_back(syn_value(sc, c, obs));
        for (int v : rq->tvc) st->z.push_back(expr_cell_number(v, obs));
        if (ctx->offset_var) st->offset.push_back(expr_cell_number(ctx->offset_var, obs));
        if (sc->has_weight && touse.touse_weight_var) {
            // The weight as typed: the marker's copy of analytic and
            // sampling weights is rescaled to sum to the sample size, which
            // would change the log likelihood, the model-based variance and
            // the exact marginal likelihood's powers.
            const double w = expr_eval_obs(sc, sc->exp_expr, obs);
            st->w.push_back(w);
            sum_w += w;
        }
    }
    st->n_obs = static_cast<int64_t>(st->obs.size());
    for (int v : rq->strata) {
        cox_key_col k;
        cox_key_fill(&k, v, st->obs);
        st->strata.push_back(std::move(k));
    }
    if (rq->id_var) {
        cox_key_col k;
        cox_key_fill(&k, rq->id_var, st->obs);
        st->id.push_back(std::move(k));
    }
    if (sc->has_weight && (sc->weight_kind == WEIGHT_FW || sc->weight_kind == WEIGHT_IW)) {
        const double s = std::floor(sum_w + 0.5);
        ctx->N = (s > 0 && s < 2147483647.0) ? static_cast<int64_t>(s) : st->n_obs;
    } else {
        ctx->N = st->n_obs;
    }
    return 0;
}

// texp() at every failure ("." elsewhere). 0 or a code.
int cox_texp(syntax_ctx *sc, const cox_request *rq, cox_state *st)
{
    // A numeric expression over the dataset's variables, compiled from a
    // context of its own over a copy of the option's text.
    compiled_expr e{};
    std::string text = rq->texp;
    parse_ctx tok{};
    parse_ctx_point(&tok, text.data());
    int rc = expr_compile(&tok, &e, EXPR_EXPECT_NUMERIC, 0, 0, nullptr, 0);
    if (!rc) {
        // The whole text is one expression.
        while (*tok.position == ' ') ++tok.position;
        if (*tok.position) rc = err_report(198);
    }
    if (rc) {
        expr_free_values(&e);
        err_print("texp() contains invalid expression\n");
        return rc;
    }
    st->texp.assign(static_cast<size_t>(st->n_obs), MISSING);
    for (int64_t i = 0; i < st->n_obs && !rc; ++i) {
        if (st->exit_kind[static_cast<size_t>(i)] != COX_FAIL) continue;
        const double v = expr_eval_obs(sc, &e, st->obs[static_cast<size_t>(i)]);
        if (cox_missing(v)) {
            err_print("texp() evaluates to missing at one or more failure times\n");
            rc = 459;
        }
        st->texp[static_cast<size_t>(i)] = v;
    }
    expr_free_values(&e);
    return rc;
}

// The per-sample values of a kernel into variable var (or m variables).
void cox_store(const cox_state *st, int var, const std::vector<double> &v, int m)
{
    for (int64_t i = 0; i < st->n_obs; ++i)
        for (int c = 0; c < m; ++c)
            cox_put(var + c, st->obs[static_cast<size_t>(i)], v[static_cast<size_t>(i * m + c)]);
}

// The place in a block of c + n_tvc variables (0-based) of kernel column j.
int cox_block_pos(const cox_state *st, const cox_request *rq, int j)
{
    return j < st->p ? rq->cols[static_cast<size_t>(j)] - 1 : rq->c + (j - st->p);
}

// Kernel values (n_obs x (p + n_tvc)) into a block of c + n_tvc variables
// from var: an omitted column holds 0 in the sample.
void cox_store_block(const cox_state *st, const cox_request *rq, int var, const std::vector<double> &v)
{
    const int m = st->p + st->n_tvc, mf = rq->c + st->n_tvc;
    std::vector<double> row(static_cast<size_t>(mf));
    for (int64_t i = 0; i < st->n_obs; ++i) {
        std::fill(row.begin(), row.end(), 0.0);
        for (int j = 0; j < m; ++j) row[static_cast<size_t>(cox_block_pos(st, rq, j))] = v[static_cast<size_t>(i * m + j)];
        for (int c = 0; c < mf; ++c) cox_put(var + c, st->obs[static_cast<size_t>(i)], row[static_cast<size_t>(c)]);
    }
}

int cox_global_matrix(const std::string &name, uint32_t storage, const double *data, int64_t stride, int k)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    mat_drop_with_stripes(name.c_str(), MAT_CLASS_GLOBAL);
    if (!mat_store(name.c_str(), storage, data, stride, 0, storage == MAT_FULL ? 0 : k - 1, 0, k - 1)) {
        matst.matrix_class = MAT_CLASS_EST;
        return 950;
    }
    const int rc = ms_set_default_both(name.c_str(), MAT_CLASS_GLOBAL);
    if (rc) mat_drop_with_stripes(name.c_str(), MAT_CLASS_GLOBAL);
    matst.matrix_class = MAT_CLASS_EST;
    return rc;
}

// The fit, the post-estimation variables, the variance and e().
int cox_fit(syntax_ctx *sc, mlk_context *ctx, cox_request *rq, cox_state *st)
{
    const int ms = setting_matsize();
    const int k = st->k();
    const int m = st->p + st->n_tvc;
    if (k > ms) return err_report(908);
    ctx->k = k;
    ctx->has_cons = 0;
    // The partial likelihood, its derivatives and the residuals do not
    // depend on where the covariates lie (each risk set's sums scale by
    // exp(m b) alike), so a covariate whose level is larger than its
    // spread (|mean| above its standard deviation) is taken less its mean:
    // at 1e7 + x it then gives the fit of x instead of an overflowing
    // exp(x b); one nearer zero is read as it is. The baseline functions
    // and the martingale residuals are those at the covariates as given,
    // from the raw values kept aside.
    // The time-varying covariates are taken the same way: their products
    // with the time function shift by m g(t), which is common to the whole
    // risk set of each failure time.
    std::vector<double> x_raw, z_raw;
    auto centre = [st](std::vector<double> *cols, std::vector<double> *kept, int width) -> int {
        if (width <= 0 || st->n_obs <= 0) return 0;
        try {
            *kept = *cols;
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
        const size_t p = static_cast<size_t>(width), n = static_cast<size_t>(st->n_obs);
        const std::vector<double> &raw = *kept;
        for (size_t c = 0; c < p; ++c) {
            double sum = 0, comp = 0;
            for (size_t i = 0; i < n; ++i) {
                const double x = raw[i * p + c], t = sum + x;
                comp += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
                sum = t;
            }
            double mc = (sum + comp) / static_cast<double>(n);
            if (!std::isfinite(mc) || std::fabs(mc) >= 0x1p1000) mc = 0;
            double ss = 0;
            for (size_t i = 0; i < n; ++i) ss += (raw[i * p + c] - mc) * (raw[i * p + c] - mc);
            if (!(mc * mc * static_cast<double>(n) > ss)) continue;
            for (size_t i = 0; i < n; ++i) (*cols)[i * p + c] = raw[i * p + c] - mc;
        }
        return 0;
    };
    if (int rc = centre(&st->x, &x_raw, st->p)) return rc;
    if (int rc = centre(&st->z, &z_raw, st->n_tvc)) return rc;
    // The state leaves the fit with the covariates as given (whatever
    // reads it later sees those).
    struct raw_scope {
        cox_state *st;
        std::vector<double> *raw, *zraw;
        bool centred;
        void swap()
        {
            if (!raw->empty()) st->x.swap(*raw);
            if (!zraw->empty()) st->z.swap(*zraw);
            centred = !centred;
        }
        ~raw_scope()
        {
            if (centred) swap();
        }
    } raw{st, &x_raw, &z_raw, true};
    std::vector<double> b(static_cast<size_t>(ms) + 1, 0.0), g(static_cast<size_t>(ms) + 1, 0.0),
        H(static_cast<size_t>(ms) * ms, 0.0);
    if (rq->has_matfrom && k > 0 && static_cast<int>(rq->matfrom.size()) == k)
        for (int j = 0; j < k; ++j) b[static_cast<size_t>(j)] = cox_missing(rq->matfrom[static_cast<size_t>(j)]) ? 0 : rq->matfrom[static_cast<size_t>(j)];
    st->fast_sums = 0;
    double f0 = 0;
    if (int rc = cox_lnf(ctx, b.data(), &f0, g.data(), H.data(), 0)) return rc;
    st->fast_sums = 1;
    const bool eval_only = !rq->lnf.empty() || !rq->gradient.empty() || !rq->hessian.empty();
    if (eval_only) {
        double f1 = 0;
        if (int rc = cox_lnf(ctx, b.data(), &f1, g.data(), H.data(), 1)) return rc;
        if (!rq->lnf.empty())
            if (int rc = scalar_define_num(rq->lnf.c_str(), f0)) return rc;
        if (!rq->gradient.empty() && k > 0)
            if (int rc = cox_global_matrix(rq->gradient, MAT_FULL, g.data(), k, k)) return rc;
        if (!rq->hessian.empty() && k > 0)
            if (int rc = cox_global_matrix(rq->hessian, MAT_SYMMETRIC, H.data(), ms, k)) return rc;
    } else {
        if (int rc = nr_maximize(1, ctx, cox_lnf, b.data(), g.data(), H.data())) return rc;
        st->fast_sums = 0;
        if (rq->refine) {
            if (ctx->log) disp_text_at(LEVEL_TEXT, "Refining estimates:\n");
            if (int rc = nr_maximize(1, ctx, cox_lnf, b.data(), g.data(), H.data())) return rc;
        }
    }
    st->fast_sums = 0;
    // Post-estimation variables.
    raw.swap();
    if (rq->basesurv || rq->basehc || rq->basechaz) {
        std::vector<double> sv, hc, ch;
        if (int rc = cox_baseline(st, b.data(), rq->basesurv ? &sv : nullptr, rq->basehc ? &hc : nullptr,
                                  rq->basechaz ? &ch : nullptr, rq->testb))
            return rc;
        if (rq->basesurv) cox_store(st, rq->basesurv, sv, 1);
        if (rq->basehc) cox_store(st, rq->basehc, hc, 1);
        if (rq->basechaz) cox_store(st, rq->basechaz, ch, 1);
    }
    // The residuals depend on the covariates only through the ratios of
    // the risks, so they are formed from the centred covariates, whose
    // predictors stay within the exponent's range.
    raw.swap();
    if (rq->vce.score_var) {
        std::vector<double> mg;
        if (int rc = cox_mgale(st, b.data(), &mg)) return rc;
        cox_store(st, rq->vce.score_var, mg, 1);
    }
    std::vector<double> esr, sch;
    const bool robust = rq->vce.robust && m > 0;
    const bool want_esr = rq->esr != 0 || robust, want_sch = rq->sch || rq->ssch;
    if (want_esr || want_sch) {
        if (int rc = cox_residuals(st, b.data(), want_esr ? &esr : nullptr, want_sch ? &sch : nullptr)) return rc;
        if (rq->esr) cox_store_block(st, rq, rq->esr, esr);
        if (rq->sch) cox_store_block(st, rq, rq->sch, sch);
    }
    // Weighted score residuals back per observation.
    auto esr_unweight = [&] {
        if (!rq->user_esr || st->w.empty()) return;
        for (int64_t i = 0; i < st->n_obs; ++i)
            for (int c = 0; c < m; ++c) esr[static_cast<size_t>(i * m + c)] /= st->w[static_cast<size_t>(i)];
        cox_store_block(st, rq, rq->esr, esr);
    };
    if (eval_only) {
        esr_unweight();
        return interp.break_flag;
    }
    // The robust variance from the weighted score residuals.
    std::vector<double> Vmb;
    if (robust) {
        // The variance reads m consecutive score variables: the user's
        // esr() block when it has no omitted columns, else temporaries.
        int first = rq->esr;
        if (!first || rq->c != st->p) {
            first = static_cast<int>(dsa_sys.cur->K) + 1;
            for (int j = 0; j < m; ++j) {
                const int v = varname_error_pending(ST_DOUBLE, j == 0);
                if (v < 0) return -v;
            }
            cox_store(st, first, esr, m);
        }
        vce_work_init(sc, &rq->vce);
        Vmb.assign(static_cast<size_t>(m) * m, 0.0);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) Vmb[static_cast<size_t>(i * m + j)] = H[static_cast<size_t>(i) * ms + j];
        // The observation number of each sample observation, which the
        // variance walks.
        const int index = varname_error_pending(ST_DOUBLE, true);
        if (index < 0) return -index;
        for (int64_t i = 0; i < st->n_obs; ++i) cox_put(index, i + 1, static_cast<double>(st->obs[static_cast<size_t>(i)]));
        rq->vce.first_var = first;
        rq->vce.sample_var = static_cast<uint32_t>(index);
        rq->vce.index_count = st->n_obs;
        rq->vce.n_covariates = m;
        rq->vce.score_var = 0;
        rq->vce.weight_var = sc->has_weight ? touse.touse_weight_var : 0;
        rq->vce.n = static_cast<double>(ctx->N);
        rq->vce.constant = 0;
        rq->vce.no_adjust = rq->adjust ? 0 : 1;
        matst.matrix_class = MAT_CLASS_E;
        const bool ok = mat_store("V_modelbased", MAT_SYMMETRIC, Vmb.data(), m, 0, m - 1, 0, m - 1) != nullptr;
        matst.matrix_class = MAT_CLASS_EST;
        if (!ok) return 950;
        if (int rc = vce_robust_post(sc, &rq->vce, H.data(), g.data())) return rc;
    }
    // Scaled Schoenfeld residuals: b + d V r for the failures.
    if (rq->ssch) {
        double d = 0;
        for (int64_t i = 0; i < st->n_obs; ++i) d += st->exit_kind[static_cast<size_t>(i)] == COX_FAIL;
        std::vector<double> out(static_cast<size_t>(st->n_obs) * m, MISSING);
        for (int64_t i = 0; i < st->n_obs; ++i) {
            if (st->exit_kind[static_cast<size_t>(i)] != COX_FAIL) continue;
            for (int j = 0; j < m; ++j) {
                double s = 0;
                for (int l = 0; l < m; ++l) s += H[static_cast<size_t>(l) * ms + j] * sch[static_cast<size_t>(i * m + l)];
                out[static_cast<size_t>(i * m + j)] = b[static_cast<size_t>(j)] + d * s;
            }
        }
        cox_store_block(st, rq, rq->ssch, out);
    }
    esr_unweight();
    const int mf = rq->c + st->n_tvc;
    // Schoenfeld residuals, scaled or not, are "." for non-failures, in
    // the omitted columns too.
    for (int first : {rq->sch, rq->ssch})
        if (first)
            for (int64_t i = 0; i < st->n_obs; ++i)
                if (st->exit_kind[static_cast<size_t>(i)] != COX_FAIL)
                    for (int c = 0; c < mf; ++c) cox_put(first + c, st->obs[static_cast<size_t>(i)], MISSING);
    ctx->ll_0 = -f0;
    std::snprintf(ctx->aux_varname, sizeof ctx->aux_varname, "%s", rq->dead_var ? cox_var_name(rq->dead_var) : "");
    // e(b), e(V) and their names. Names: the c design columns (an omitted
    // one with b = 0 and V = 0), the frailty groups, the tvc() variables;
    // parameters: fitted covariates, tvc, groups.
    matst.matrix_class = MAT_CLASS_EST;
    const int kf = rq->c + st->n_groups + st->n_tvc;
    if (kf > ms) return err_report(908);
    const bool design = sc->virtual_columns && sc->fvlist;
    if (void *old = nobj_find_payload("colnames", STRIPE_KIND)) nobj_free(old);
    ms_stripe *cn = ms_create("colnames", STRIPE_KIND, kf);
    if (!cn) return 950;
    const bool tvc = st->n_tvc > 0;
    const char *eq1 = tvc ? (interp.version >= 1100 ? "main" : "rh") : nullptr;
    const char *eq2 = interp.version >= 1100 ? "tvc" : "t";
    if (tvc) {
        // The record and the equations' constant stripe of a two-equation fit.
        // The record is the 168 bytes of the "gamma" layout: N, k, three
        // flags, the dependent variable's name and 24 bytes left zero.
        std::vector<uint8_t> rec(168, 0);
        const int64_t n = ctx->N;
        const int32_t kk = k;
        std::memcpy(rec.data(), &n, 8);
        std::memcpy(rec.data() + 8, &kk, 4);
        rec[12] = rec[13] = rec[14] = 1;
        std::snprintf(reinterpret_cast<char *>(rec.data() + 15), 129, "%s", cox_var_name(sc->varlist[0]));
        if (int rc = est_store_record("gamma", rec.data(), rec.size(), k)) return rc;
        if (void *old = nobj_find_payload("_bn", STRIPE_KIND)) nobj_free(old);
        ms_stripe *bn = ms_create("_bn", STRIPE_KIND, 2);
        if (!bn || ms_append(bn, eq1, 0, nullptr, "_cons") || ms_append(bn, eq2, 0, nullptr, "_cons")) return 950;
    }
    if (rq->c > 0) {
        const int rc = design ? syn_stripe_names(sc, cn, eq1, 1, rq->c + 1, 1, 0)
                              : (ms_append_varlist(sc, cn, eq1, 1, rq->c + 1, 0) ? 950 : 0);
        if (rc) return rc;
    }
    for (int h = 1; h <= st->n_groups; ++h) {
        char nm[32];
        std::snprintf(nm, sizeof nm, "__w_%d", h);
        if (ms_append(cn, eq1, 0, nullptr, nm)) return 950;
    }
    for (int v : rq->tvc)
        if (ms_append(cn, eq2, 0, nullptr, cox_var_name(v))) return 950;
    // at[name place] = parameter index, -1 for an omitted column.
    std::vector<int> at(static_cast<size_t>(kf), -1);
    for (int j = 0; j < st->p; ++j) at[static_cast<size_t>(rq->cols[static_cast<size_t>(j)] - 1)] = j;
    for (int h = 0; h < st->n_groups; ++h) at[static_cast<size_t>(rq->c + h)] = st->p + st->n_tvc + h;
    for (int j = 0; j < st->n_tvc; ++j) at[static_cast<size_t>(rq->c + st->n_groups + j)] = st->p + j;
    for (int i = 0; i < rq->c && i < cn->nel; ++i) {
        if (at[static_cast<size_t>(i)] >= 0) continue;
        ms_element *el = cn->heap[i].h_el;
        if (el && !el->omit) {
            el->omit = 1;
            ++cn->nomit;
        }
    }
    if (design) {
        if (int rc = ms_finalize_fv(cn)) return rc;
        cn->fvstate = 2;
    }
    auto Hat = [&](int i, int j) { return H[static_cast<size_t>(i) * ms + j]; };
    std::vector<double> bo(static_cast<size_t>(kf) + 1, 0.0), Vo(static_cast<size_t>(kf) * kf + 1, 0.0);
    for (int i = 0; i < kf; ++i) {
        const int ai = at[static_cast<size_t>(i)];
        if (ai < 0) continue;
        bo[static_cast<size_t>(i)] = b[static_cast<size_t>(ai)];
        for (int j = 0; j < kf; ++j)
            if (at[static_cast<size_t>(j)] >= 0) Vo[static_cast<size_t>(i * kf + j)] = Hat(ai, at[static_cast<size_t>(j)]);
    }
    if (kf > 0) {
        if (!mat_store("_b", MAT_FULL, bo.data(), kf, 0, 0, 0, kf - 1)) return 950;
        if (!mat_store("VCE", MAT_SYMMETRIC, Vo.data(), kf, 0, kf - 1, 0, kf - 1)) return 950;
    }
    if (robust) {
        // The model-based variance in the places of the names too; the
        // frailty rows of a penalised fit are left 0 there.
        const int mfull = rq->c + st->n_tvc + st->n_groups;
        std::vector<double> Vm(static_cast<size_t>(mfull) * mfull, 0.0);
        for (int i = 0; i < mfull; ++i)
            for (int j = 0; j < mfull; ++j) {
                const int ai = at[static_cast<size_t>(i)], aj = at[static_cast<size_t>(j)];
                if (ai >= 0 && aj >= 0 && ai < m && aj < m) Vm[static_cast<size_t>(i * mfull + j)] = Vmb[static_cast<size_t>(ai * m + aj)];
            }
        matst.matrix_class = MAT_CLASS_E;
        const bool ok = mat_store("V_modelbased", MAT_SYMMETRIC, Vm.data(), mfull, 0, mfull - 1, 0, mfull - 1) != nullptr;
        matst.matrix_class = MAT_CLASS_EST;
        if (!ok) return 950;
        if (int rc = ms_copy_named("V_modelbased", 29, "colnames", STRIPE_KIND, 0)) return rc;
        if (int rc = ms_copy_named("V_modelbased", 28, "colnames", STRIPE_KIND, 0)) return rc;
    }
    // The model test: Wald with a robust variance, else likelihood ratio,
    // over the fitted parameters.
    int wald = 0;
    double chi2 = MISSING;
    int df = k;
    if (robust && k > 0) {
        int rank = 0;
        std::vector<double> bw(static_cast<size_t>(ms) + 1, 0.0), Vw(static_cast<size_t>(ms) * ms, 0.0);
        for (int i = 0; i < k; ++i) {
            bw[static_cast<size_t>(i)] = b[static_cast<size_t>(i)];
            for (int j = 0; j < k; ++j) Vw[static_cast<size_t>(i) * ms + j] = Hat(i, j);
        }
        est_wald_chi2_nocons(&rank, &chi2, -1, k, 0, bw.data(), Vw.data());
        df = rank;
        wald = 1;
    }
    mlk_context kept = *ctx;
    kept.model_data = nullptr;
    std::snprintf(kept.depvar, sizeof kept.depvar, "%s", cox_var_name(sc->varlist[0]));
    est_post_ml_scalars(wald, ctx->N, ctx->ll_0, ctx->ll, df, -1, chi2, ctx->offset_var, ctx->status);
    if (int rc = est_store_record("probit", &kept, sizeof kept, k)) return rc;
    eret_set_macro("properties", "b V", RESULT_VISIBLE);
    eret_set_macro("predict", "cox_p", RESULT_VISIBLE);
    eret_set_macro("crittype", ctx->crittype[0] ? ctx->crittype : "log likelihood", RESULT_VISIBLE);
    if (int rc = est_post_cmd("cox", cox_var_name(sc->varlist[0]))) return rc;
    est.est_state = tvc ? EST_STATE_COX_TVC : EST_STATE_COX;
    return interp.break_flag;
}

int cox_display_table(bool coef, bool hr, bool header);

// The display at confidence level `level` (0: the level setting).
int cox_display(bool coef, bool hr, bool header, double level)
{
    const double saved = perm_settings.cilevel;
    if (level > 0) perm_settings.cilevel = level;
    const int rc = cox_display_table(coef, hr, header);
    perm_settings.cilevel = saved;
    return rc;
}

int cox_display_table(bool coef, bool hr, bool header)
{
    if (est.est_state != EST_STATE_COX && est.est_state != EST_STATE_COX_TVC) return err_report(301);
    ms_stripe *cn = ms_find_stripe("colnames", STRIPE_KIND);
    if (!cn) return err_report(950);
    // Names with factor-variable terms are not shown by this table.
    if (cn->nfterms || cn->nLterms || cn->niterms || cn->nfnterms) return 0;
    mlk_context ctx{};
    const void *pc = nobj_find_payload("probit", MAT_CLASS_EST);
    if (!pc) return err_report(301);
    std::memcpy(&ctx, pc, sizeof ctx);
    est_results_to_legacy();
    if (interp.quiet_level >= 3) return interp.break_flag;
    const std::string strata = eret_macro_text("strata");
    const std::string t0 = eret_macro_text("t0");
    const std::string tvid = t0.empty() ? eret_macro_text("tvid") : std::string();
    if (!coef) return interp.break_flag;
    if (header) {
        std::string title = strata.empty() ? "Cox regression" : "Stratified Cox regr.";
        const std::string ties = eret_macro_text("ties");
        if (ties == "none") title += " -- no ties";
        else if (ties == "breslow") title += " -- Breslow method for ties";
        else if (ties == "efron") title += " -- Efron method for ties";
        else if (ties == "partial") title += " -- exact partial likelihood";
        else if (ties == "marginal") title += " -- exact marginal likelihood";
        disp_text_at(LEVEL_TEXT, "\n");
        disp_text_at(LEVEL_TEXT, title);
        const std::string left = !tvid.empty() ? "tvid(" + tvid + ")" : "Entry time " + (t0.empty() ? std::string("0") : t0);
        if (int rc = est_header_top(&ctx, left.c_str())) return rc;
        if (int rc = est_header_stats(&ctx)) return rc;
        if (interp.break_flag) return 1;
    }
    vce_note_print();
    est_table_reset();
    disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c TT}{hline 64}\n");
    est_table_pending_label(ctx.depvar);
    if (int rc = est_table_header(hr ? "Haz. Ratio" : "Coef.")) return rc;
    if (est.est_state == EST_STATE_COX) {
        disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c +}{hline 64}\n");
        if (est_table_row(hr, 0, -1, -1, -1, true)) return 1;
    } else {
        int first = 0;
        int eqno = 0;
        while (first < cn->nel) {
            const char *eq = cn->heap[first].h_el && cn->heap[first].h_el->eq ? cn->heap[first].h_el->eq->eq : nullptr;
            int end = first + 1;
            while (end < cn->nel) {
                const char *e2 = cn->heap[end].h_el && cn->heap[end].h_el->eq ? cn->heap[end].h_el->eq->eq : nullptr;
                if ((eq == nullptr) != (e2 == nullptr) || (eq && std::strcmp(eq, e2) != 0)) break;
                ++end;
            }
            if (est_table_eqline(eq ? eq : "")) return 1;
            if (est_table_row(hr, 0, first, end, eqno, true)) return 1;
            ++eqno;
            first = end;
        }
    }
    disp_kmcl_at(LEVEL_TEXT, "{hline 13}{c BT}{hline 64}\n");
    if (!strata.empty()) {
        const int pad = 64 - static_cast<int>(strata.size());
        disp_text_at(LEVEL_TEXT, std::string(pad > 0 ? static_cast<size_t>(pad) : 0, ' ') + "Stratified by " + strata + "\n");
    }
    if (est.est_state == EST_STATE_COX_TVC) {
        const int ls = std::min(static_cast<int>(interp.linesize), 78);
        char head[64];
        std::snprintf(head, sizeof head, "{p 0 6 0 %d}\n", ls);
        disp_text_at(LEVEL_TEXT, "\n");
        disp_kmcl_at(LEVEL_TEXT, std::string(head) +
                                     "Note: second equation contains variables that continuously vary with "
                                     "respect to time; variables are interacted with current values of " +
                                     eret_macro_text("texp") + ".{p_end}\n");
    }
    return interp.break_flag;
}

int cox_body()
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    result_clear_all();
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->fv_setting = interp.version >= 1100 ? 1 : 3;
    sc->weights_allowed = WEIGHT_AW | WEIGHT_FW | WEIGHT_IW | WEIGHT_PW;
    sc->weight_setting = SYNTAX_ALLOWED;
    bool fit = false;
    if (int rc = est_parse_fit_line(&fit)) return rc;
    const bool hr = opt_switch(tok, sc, "hr", 2, 0) != 0;
    const bool coef = opt_switch(tok, sc, "coef", 3, 1) != 0;
    const bool header = opt_switch(tok, sc, "header", 4, 1) != 0;
    char level_text[80] = {};
    opt_string_arg(tok, sc, "level", 1, level_text, sizeof level_text, 1);
    double level = 0;
    if (level_text[0])
        if (int rc = level_parse(&level, level_text, true)) return rc;
    if (!fit) {
        if (int rc = opt_report_leftover(tok, sc)) return rc;
        return cox_display(coef, hr, header, level);
    }
    cox_request rq;
    mlk_context ctx{};
    const int K0 = static_cast<int>(dsa_sys.cur->K);
    const int br = opt_switch(tok, sc, "breslow", 3, 0), ef = opt_switch(tok, sc, "efron", 3, 0);
    const int xp = opt_switch(tok, sc, "exactp", 6, 0), xm = opt_switch(tok, sc, "exactm", 6, 0);
    if ((br != 0) + (ef != 0) + (xp != 0) + (xm != 0) > 1) {
        err_print("must choose only one of: breslow, efron, exactp, exactm\n");
        return 198;
    }
    const int ties = ef ? COX_EFRON : (xp ? COX_EXACTP : (xm ? COX_EXACTM : COX_BRESLOW));
    ctx.log = 1;
    if (int rc = mlopt_parse(tok, sc, &ctx, 3)) return rc;
    // mgale() is read here rather than as the variance options' score
    // variable, so that every by-group fills its own observations.
    int mgale_var = 0;
    if (int rc = cox_newvar_opt(tok, sc, "mgale", 2, &mgale_var)) return rc;
    if (int rc = vce_opts_parse(sc, &rq.vce, 2, "mgale")) return rc;
    rq.vce.score_var = mgale_var;
    rq.dead_var = std::max(0, opt_one_var(tok, sc, "dead", 1));
    rq.t0_var = std::max(0, opt_one_var(tok, sc, "t0", 2));
    if (!rq.t0_var) {
        rq.id_var = std::max(0, opt_one_var(tok, sc, "id", 1));
        if (!rq.id_var) rq.id_var = std::max(0, opt_one_var(tok, sc, "tvid", 1));
    }
    opt_varlist_arg(tok, sc, "strata", 2, &rq.strata, 0);
    opt_varlist_arg(tok, sc, "tvc", 3, &rq.tvc, 0);
    if (rq.strata.size() > 5 || rq.tvc.size() > 100) return err_report(103);
    char texp[1000] = {};
    opt_string_arg_raw(tok, sc, "texp", 4, texp, sizeof texp);
    rq.texp = texp;
    if (!rq.texp.empty() && rq.tvc.empty()) {
        err_print_kmcl("may not specify option {bf:texp()} without option {bf:tvc()}\n");
        return 198;
    }
    double th[1];
    if (opt_number_args(tok, sc, "theta", 5, th, 1, false) == 1) {
        if (!(th[0] > 0) || cox_missing(th[0])) {
            err_print("theta must be strictly positive and nonmissing\n");
            return 198;
        }
        rq.gampen_var = opt_one_var(tok, sc, "gampen", 6);
        if (rq.gampen_var <= 0) return err_invalid("gampen()");
        rq.theta = th[0];
        rq.penalized = true;
    }
    char mname[130] = {};
    opt_string_arg(tok, sc, "matfrom", 7, mname, sizeof mname, 1);
    if (mname[0]) {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        matrix_handle h;
        const int rc = mat_find_checked(mname, &h);
        matst.matrix_class = MAT_CLASS_EST;
        if (rc) return rc;
        rq.has_matfrom = true;
        if (h.rows >= 1)
            for (int j = 0; j < h.cols; ++j) rq.matfrom.push_back(mat_el(&h, 0, j));
    }
    char nm[130];
    for (auto [opt, min, dst] : {std::tuple{"lnf", 3, &rq.lnf}, std::tuple{"gradient", 8, &rq.gradient},
                                 std::tuple{"hessian", 7, &rq.hessian}}) {
        nm[0] = 0;
        opt_string_arg(tok, sc, opt, min, nm, sizeof nm, 1);
        // The scalar and the matrices are made under these names: each must
        // be a valid name.
        if (nm[0])
            if (int rc = name_check(nm, true)) return rc;
        *dst = nm;
    }
    if (!rq.lnf.empty())
        if (int rc = scalar_define_num(rq.lnf.c_str(), MISSING)) return rc;
    rq.refine = opt_switch(tok, sc, "refine", 3, 0) != 0;
    rq.adjust = opt_switch(tok, sc, "adjust", 3, 0) != 0;
    if (int rc = cox_newvar_opt(tok, sc, "basesurv", 5, &rq.basesurv)) return rc;
    if (int rc = cox_newvar_opt(tok, sc, "basehc", 6, &rq.basehc)) return rc;
    if (!rq.basehc && interp.version < 700)
        if (int rc = cox_newvar_opt(tok, sc, "basehazard", 5, &rq.basehc)) return rc;
    if (int rc = cox_newvar_opt(tok, sc, "basechazard", 5, &rq.basechaz)) return rc;
    // The sample and the design columns, which size the residual blocks.
    cox_state st;
    st.ties = ties;
    const int Kpre = static_cast<int>(dsa_sys.cur->K);
    if (int rc = cox_mark_sample(sc, &ctx, &rq, &st)) {
        // A by-group without enough observations is skipped.
        eret_clear(0);
        if (interp.by_phase != 0 && (rc == 2000 || rc == 2001)) return 0;
        return rc;
    }
    const int Kres = static_cast<int>(dsa_sys.cur->K);   // the residual blocks start above
    const int m = rq.c + static_cast<int>(rq.tvc.size());
    const int cov = rq.c;
    // The names of the design columns (levels without base or omitted
    // marks), which the blocks' variables stand for.
    std::string columns;
    if (sc->virtual_columns && sc->fvlist)
        for (int j = 1; j <= rq.c; ++j) {
            std::string nm;
            if (int rc = fvcol_name(sc->fvlist->ivars[j], &nm, 4096, false, false)) return rc;
            columns += nm + " ";
        }
    int kind = 0;
    for (auto [opt, dst] : {std::pair{"esr", &rq.esr}, std::pair{"schoenfeld", &rq.sch}, std::pair{"scaledsch", &rq.ssch}}) {
        const int rc = cox_residvars_opt(tok, sc, opt, kind++, cov ? m : 0, columns, dst);
        if (rc == -1) {
            err_print(std::string(opt) + "() incorrectly specified\n");
            return 198;
        }
        if (rc == -2) {
            err_print(std::string(opt) + "() variables were made for the covariate columns of an earlier by-group;"
                                         " the columns differ here\n");
            return 459;
        }
        if (rc) return rc;
    }
    rq.user_esr = rq.esr != 0;
    rq.testb = opt_switch(tok, sc, "TESTB", 5, 0) != 0;
    rq.blank = opt_switch(tok, sc, "blank", 5, 1) != 0;
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    wgt_note_assumed(sc, WEIGHT_FW);
    if (xp && sc->has_weight) {
        err_print("weights not allowed with exactp option\n");
        return 101;
    }
    if (ef && sc->has_weight) {
        err_print("weights not allowed with efron option\n");
        return 101;
    }
    if ((xp || xm) && rq.vce.robust) {
        // The sampling weights are blamed only when there are some (they
        // are analytic weights for the fit by now).
        err_print(std::string("may not specify both exact") + (xp ? "p" : "m") +
                  (rq.vce.pweighted ? " option and pweights\n" : " and robust options\n"));
        return 101;
    }
    if ((xp || xm) && !rq.tvc.empty()) {
        err_print(std::string("exact") + (xp ? "p" : "m") + " option not allowed with time varying covariates\n");
        return 101;
    }
    if ((xp || xm) && (rq.sch || rq.ssch)) {
        err_print("schoenfeld residuals not available with exact options\n");
        return 101;
    }
    if (rq.vce.robust && sc->has_weight && sc->weight_kind == WEIGHT_IW) return err_report(6106);
    if (rq.vce.robust && !ctx.crittype_set) std::snprintf(ctx.crittype, sizeof ctx.crittype, "log pseudolikelihood");
    // The user's new variables end here; those of the residual blocks lie
    // above the sample marking's work variables.
    int K1 = static_cast<int>(dsa_sys.cur->K);
    if (K1 == Kres) K1 = Kpre;
    cox_current = &st;
    const bool eval_only0 = !rq.lnf.empty() || !rq.gradient.empty() || !rq.hessian.empty();
    int rc = cox_fill_state(sc, &ctx, &rq, &st, rq.blank && !eval_only0);
    if (!rc && !rq.texp.empty()) rc = cox_texp(sc, &rq, &st);
    if (!rc) {
        cox_records_init(&st);
        if (rq.id_var) rc = cox_implied_t0(&st, cox_var_name(sc->varlist[0]));
    }
    // Without entry times and strata the entry records all sort first, in
    // sample order as they stand: only the exit records are shuffled and
    // sorted (which decides how far the sort generator moves).
    const int64_t sort_from = st.t_entry.empty() && st.strata.empty() ? st.n_obs + 1 : 1;
    if (!rc) rc = cox_sort_records(&st, sort_from, st.n_recs());
    if (!rc) rc = cox_fit(sc, &ctx, &rq, &st);
    const bool eval_only = !rq.lnf.empty() || !rq.gradient.empty() || !rq.hessian.empty();
    if (!rc && !eval_only) {
        std::string names;
        for (int v : rq.strata) names += (names.empty() ? "" : " ") + std::string(cox_var_name(v));
        if (!names.empty()) {
            if (!rc) rc = mac_store("S_E_svn", names.c_str());
            eret_set_macro("strata", names.c_str(), RESULT_VISIBLE);
        }
        if (!rq.tvc.empty())
            eret_set_macro("texp", rq.texp.empty() ? cox_var_name(sc->varlist[0]) : rq.texp.c_str(), RESULT_VISIBLE);
        if (rq.id_var) {
            if (!rc) rc = mac_store("S_E_tvid", cox_var_name(rq.id_var));
            eret_set_macro("tvid", cox_var_name(rq.id_var), RESULT_VISIBLE);
        } else if (rq.t0_var) {
            if (!rc) rc = mac_store("S_E_t0", cox_var_name(rq.t0_var));
            eret_set_macro("t0", cox_var_name(rq.t0_var), RESULT_VISIBLE);
        }
        const char *method = ties == COX_EFRON    ? "efron"
                             : ties == COX_EXACTP ? "partial"
                             : ties == COX_EXACTM ? "marginal"
                                                  : "breslow";
        eret_set_macro("ties", st.ties_found ? method : "none", RESULT_VISIBLE);
        eret_set_macro("method", method, RESULT_VISIBLE);
        // The design information of the names and the check of their terms.
        if (!rc && sc->virtual_columns && sc->fvlist) {
            ms_stripe *cn = ms_find_stripe("colnames", STRIPE_KIND);
            rc = cn ? eret_fv_design_post(cn) : 950;
            if (!rc) rc = ms_fv_validate(cn);
        }
    }
    cox_current = nullptr;
    if (rc) {
        eret_clear(0);
        // The dataset is as before: the new variables go with the work ones.
        if (interp.by_phase != 0 && (rc == 2000 || rc == 2001)) return 0;
        return rc;
    }
    // The user's new variables stay; the temporary ones above them go, and
    // the marking's work variables below the residual blocks go now.
    if (K1 > Kres && Kres > Kpre) {
        dsa_store *s = dsa_sys.cur;
        uint8_t *marks = dsa_mark_buffer(s);
        if (!marks) return err_report(909);
        int dropped = 0;
        const int e = varname_find_exact("(e)");
        for (int v = Kpre + 1; v <= Kres; ++v)
            if (v != e) {
                marks[v - 1] = 1;
                ++dropped;
            }
        const int drc = dsa_drop_vars_by_mark(s, marks, 0);
        dsa_blk_free(marks);
        if (drc) return drc;
        K1 -= dropped;
    }
    if (K1 > K0) {
        data_changed_vars_from(K0);
        if (interp.committed_vars < K1) interp.committed_vars = K1;
    }
    if (eval_only) {
        eret_clear(0);
        return interp.break_flag;
    }
    return cox_display(coef, hr, header, level);
}

}  // namespace

int cmd_cox(int arg)
{
    (void)arg;
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    return cox_body();
}
