// The random-effects likelihood engine behind _XTLLCalc: options into the
// settings record, the sample mark, the quadrature rule, the +-1 outcome,
// the panels in observation order through the family's plain or adaptive
// evaluator (with madapt the posterior moments give each panel's mode and
// scale first), the running total into lnf(), and the gradient and the
// negative Hessian posted with b's column names.
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/estimation/xtre/xtre_cmds.h"
#include "kernel/estimation/xtre/xtre_eval.h"
#include "kernel/estimation/xtre/xtre_integrand.h"
#include "kernel/estimation/xtre/xtre_intreg.h"
#include "kernel/estimation/xtre/xtre_plain.h"
#include "kernel/estimation/xtre/xtre_quad.h"
#include "kernel/estimation/xtre/xtre_region.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double M = XTRE_MISSING;
constexpr int NAME_SIZE = 129;

parse_ctx *tok() { return &interp.parse; }

// A negative result is a negated return code, which callers hand back with its sign flipped.
int temp_var(storage_type type)
{
    const int v = varname_error_pending(type, false);
    return v;
}

// Publishes the record for the evaluators; the previous pointer comes back
// when the engine returns.
struct settings_scope {
    // Held so that a nested or later run finds the pointer it had, whichever of the engine's many
    // returns is taken.
    xtre_settings *saved;
    explicit settings_scope(xtre_settings *st) : saved(xtre_current) { xtre_current = st; }
    ~settings_scope() { xtre_current = saved; }
    settings_scope(const settings_scope &) = delete;
    settings_scope &operator=(const settings_scope &) = delete;
};

constexpr int COL_STRIPE = 11;
constexpr const char *KEPT_NAMES = "(xtre b names)";

// The private copy of b's column names, dropped when the results are posted.
struct names_copy {
    // Set only once the copy exists, so an exit before that point has nothing to drop and a later
    // one, error or not, removes the copy.
    bool made = false;
    names_copy() = default;
    ~names_copy()
    {
        if (made) ms_drop(KEPT_NAMES, COL_STRIPE, 0);
    }
    names_copy(const names_copy &) = delete;
    names_copy &operator=(const names_copy &) = delete;
};

// The gradient and negative Hessian cleaned (not finite or beyond the
// missing value become missing), mirrored and stored with b's names.
int post_results(const char *b_name, const char *g_name, const char *h_name, double *g, double *negH, int k)
{
    // Rows of negH are matsize apart, not k: element (i, j) is at i * ms + j. The evaluators and
    // the store call below rely on the same stride.
    const int64_t ms = setting_matsize();
    // NaN and both infinities fail isfinite. A large negative finite value passes and is kept.
    auto bad = [](double v) { return !std::isfinite(v) || v >= M; };
    for (int i = 0; i < k; ++i)
        for (int j = i; j < k; ++j) {
            // Only the upper triangle is read, because plain_panel fills only that. The reference
            // lets the cleaned value reach both (i, j) and its mirror (j, i).
            double &v = negH[static_cast<int64_t>(i) * ms + j];
            if (bad(v)) v = M;
            negH[static_cast<int64_t>(j) * ms + i] = v;
        }
    for (int i = 0; i < k; ++i)
        if (bad(g[i])) g[i] = M;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // Null when b has no column names. The matrices are then still stored, with both name flags
    // below false.
    const ms_stripe *names = ms_find_stripe(b_name, COL_STRIPE);
    // b's column names are copied first under a name no command can type:
    // a g() or negH() that names b() itself drops b's own names with it.
    names_copy keep;
    if (names) {
        ms_drop(KEPT_NAMES, COL_STRIPE, 0);
        ms_stripe *copy = ms_create(KEPT_NAMES, COL_STRIPE, k);
        if (!copy) return err_report(950);
        keep.made = true;
        // A failure here returns with keep.made already set, so the half-filled copy is dropped as
        // well.
        if (int rc = ms_copy_range(copy, names, 0, k, 1)) return rc;
        names = copy;
    }
    mat_drop_global(h_name);
    if (!mat_store(h_name, MAT_SYMMETRIC, negH, ms, 0, k - 1, 0, k - 1))
        return xtre_fail(("could not save matrix " + std::string(h_name) + "\n").c_str(), 950);
    if (int rc = xtre_post_stripes(h_name, k, names, names != nullptr, names != nullptr)) return rc;
    mat_drop_global(g_name);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // The gradient is a 1 x k row vector with stride k. This is why its stripe call below sets
    // only the last flag, while the square matrix sets both.
    if (!mat_store(g_name, MAT_FULL, g, k, 0, 0, 0, k - 1))
        return xtre_fail(("could not save vector " + std::string(g_name) + "\n").c_str(), 950);
    if (int rc = xtre_post_stripes(g_name, k, names, false, names != nullptr)) return rc;
    return interp.break_flag;
}

}  // namespace

// Reads every option before opt_report_leftover, so a new option has to be read above that call.
// The caller supplies the buffers: b is filled from b(), g takes k values and negH k rows of
// matsize stride. Returns 0, an error code or the Break flag, and nothing is posted unless all
// panels succeed.
int xtre_lnf(double *b, double *g, double *negH)
{
    syntax_ctx *sc = &syntax_global;
    xtre_settings st;
    // 1.
    if (int rc = xtre_parse_varlist(sc)) return rc;
    // 2.
    st.xb_var = xtre_one_var(sc, "xbeta", 5);
    // xtre_one_var has three outcomes here: a negated return code below 0, 0 when the option gives
    // no variable, otherwise the variable number.
    if (st.xb_var < 0) return -st.xb_var;
    if (!st.xb_var) return 101;
    st.pweight_var = xtre_one_var(sc, "w", 1);
    if (st.pweight_var < 0) return -st.pweight_var;
    if (!st.pweight_var) return 101;
    const int lnf_var = xtre_one_var(sc, "lnf", 3);
    if (lnf_var < 0) return -lnf_var;
    if (!lnf_var) return 101;
    const int logf = xtre_one_var(sc, "logF", 4);
    if (logf < 0) return -logf;
    // Absent becomes -1. The evaluator tests for a number of at least 1 before it reads a log
    // scale.
    st.logf_var = logf ? logf : -1;
    const bool noadapt = opt_switch(tok(), sc, "noadapt", 4, 0) == 1;
    int shat_var = 0, hh_var = 0;
    // shat() and hh() are read only for adaptive runs, as the non-adaptive evaluators take neither
    // a scale nor a mode.
    if (!noadapt) {
        shat_var = xtre_one_var(sc, "shat", 4);
        if (shat_var < 0) return -shat_var;
        if (!shat_var) return xtre_fail("shat() required\n", 100);
        hh_var = xtre_one_var(sc, "hh", 2);
        if (hh_var < 0) return -hh_var;
        if (!hh_var) return xtre_fail("hh() required\n", 100);
    }
    st.offset_var = xtre_one_var(sc, "offset", 3);
    if (st.offset_var < 0) return -st.offset_var;
    // The pair counts only when both are given. With just one of them, the rule is still computed
    // into temporary variables further down.
    const int avar = xtre_one_var(sc, "avar", 3), wvar = xtre_one_var(sc, "wvar", 3);
    if (avar < 0) return -avar;
    if (wvar < 0) return -wvar;
    // 3.
    char b_name[NAME_SIZE] = {}, g_name[NAME_SIZE] = {}, h_name[NAME_SIZE] = {};
    opt_string_arg(tok(), sc, "b", 1, b_name, NAME_SIZE, 1);
    if (!b_name[0]) return xtre_fail("b() required\n", 100);
    int32_t k = 0;
    if (int rc = xtre_load_b(b_name, b, &k, false)) return rc;
    // The last element of b is ln sigma_u^2, not a coefficient. Interval regression lowers the
    // count once more below, when its switch is known.
    int n_coef = k - 1;
    // 4.
    opt_string_arg(tok(), sc, "g", 1, g_name, NAME_SIZE, 1);
    if (!g_name[0]) return xtre_fail("g() required\n", 100);
    opt_string_arg(tok(), sc, "negH", 4, h_name, NAME_SIZE, 1);
    if (!h_name[0]) return xtre_fail("negH() required\n", 100);
    // The store takes any text as a name: one no command could name again
    // is refused before anything is computed.
    if (int rc = mat_name_check(g_name, true)) return rc;
    if (int rc = mat_name_check(h_name, true)) return rc;
    const int64_t ms = setting_matsize();
    // The evaluators add each panel's share to these sums, so they must start at zero. Only the
    // leading k x k block is cleared, since nothing else is posted.
    for (int i = 0; i < k; ++i) {
        g[i] = 0;
        for (int j = 0; j < k; ++j) negH[static_cast<int64_t>(i) * ms + j] = 0;
    }
    st.n_quad = opt_int_arg(tok(), sc, "quad", 4, 12);
    const int todo = opt_int_arg(tok(), sc, "todo", 4, 1);
    st.panel_var = xtre_one_var(sc, "ivar", 4);
    if (st.panel_var < 0) return -st.panel_var;
    if (!st.panel_var) return xtre_fail("ivar() required and must contain 1 variable\n", 100);
    st.has_constant = opt_switch(tok(), sc, "constant", 3, 1) != 0;
    // 5.
    if (int rc = esample_ensure()) return rc;
    const int esample_var = touse.touse_var;
    // st is a local, so the published pointer is valid only until this function returns; the scope
    // object puts the old one back before st is gone.
    settings_scope scope(&st);
    // 6.
    double ll0 = 0;
    st.has_ll0 = static_cast<uint8_t>(opt_number_args(tok(), sc, "ll_0", 3, &ll0, 1, false));
    st.ll0 = ll0;
    // On/off switches: "no" + name turns one off.
    const bool probit = opt_switch(tok(), sc, "probit", 3, 0) == 1;
    const bool logit = opt_switch(tok(), sc, "logit", 4, 0) == 1;
    const bool poisson = opt_switch(tok(), sc, "poisson", 3, 0) == 1;
    const bool cloglog = opt_switch(tok(), sc, "cloglog", 3, 0) == 1;
    const bool intreg = opt_switch(tok(), sc, "intreg", 3, 0) == 1;
    const bool madapt = opt_switch(tok(), sc, "madapt", 3, 0) == 1;
    if (intreg) {
        st.cens_var = xtre_one_var(sc, "cvar", 4);
        if (st.cens_var < 0) return -st.cens_var;
        if (!st.cens_var) return 101;
        // Two trailing parameters here, sigma_u and sigma_e. With k = 5 the coefficients are b[0]
        // to b[2], sigma_u is b[3] and sigma_e is b[4].
        n_coef = k - 2;
    }
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    // 7.
    const int families = probit + logit + poisson + cloglog + intreg;
    if (families > 1) return 198;
    if (families == 0) return 197;
    if (sc->fvlist)
        if (int rc = fvlist_check_depvars(sc->fvlist, true, nullptr, intreg ? 2 : 1)) return rc;
    xtre_noadapt_fn plain = nullptr;
    xtre_eval_fn adaptive = nullptr;
    if (logit) st.family = 2, plain = xtre_plain_logit, adaptive = xtre_eval_logit;
    else if (probit) st.family = 1, plain = xtre_plain_probit, adaptive = xtre_eval_probit;
    else if (cloglog) st.family = 3, plain = xtre_plain_cloglog, adaptive = xtre_eval_cloglog;
    else if (poisson) st.family = 4, plain = xtre_plain_poisson, adaptive = xtre_eval_poisson;
    else st.family = 6, plain = xtre_plain_intreg, adaptive = xtre_eval_intreg;
    // Also serves as the number of coefficients: plain_panel takes it as K and reads b[K] as the
    // log variance.
    st.lnsig_index = n_coef;
    st.depvar = xtre_column_data_var(sc, 0);
    // The rule needs its points within the dataset, and b() one
    // coefficient per covariate column, the constant and ln sigma_u^2
    // (interval regression: sigma_u and sigma_e).
    dsa_store *ds = dsa_sys.cur;
    // Node q and its weight are kept in observation q of two variables, so a rule of 12 points
    // needs at least 12 observations.
    if (static_cast<int64_t>(st.n_quad) > static_cast<int64_t>(dsa_nobs(ds)))
        return xtre_fail("number of quadrature points must be less than or equal to number of obs\n", 459);
    if (st.n_quad > 195) return xtre_fail("number of quadrature points must be less than or equal to 195\n", 459);
    const int K = xpx_column_count(sc);
    const int n_dep = intreg ? 2 : 1;
    // The first n_dep removes the outcome columns and the second adds the variance parameters,
    // which happen to be equally many: one each, or two each for interval regression. An outcome,
    // two covariates and a constant give 3 - 1 + 1 + 1 = 4.
    if (k != K - n_dep + (st.has_constant ? 1 : 0) + n_dep) return err_report(503);
    // 8-10. The quadrature rule and the sample mark.
    if (avar && wvar) {
        st.node_var = avar;
        st.weight_var = wvar;
    } else {
        st.node_var = temp_var(ST_DOUBLE);
        if (st.node_var < 0) return -st.node_var;
        st.weight_var = temp_var(ST_DOUBLE);
        if (st.weight_var < 0) return -st.weight_var;
    }
    const uint64_t N = dsa_nobs(ds);
    // Runs over the whole dataset, not just the range, so that observations outside first to last
    // are explicitly marked 0.
    for (uint64_t o = 1; o <= N; ++o)
        dsa_put_byte(ds, esample_var, o,
                     static_cast<int8_t>(static_cast<int64_t>(o) >= sc->first && static_cast<int64_t>(o) <= sc->last));
    if (!(avar && wvar))
        if (int rc = xtre_gauss_hermite_vars()) return rc;
    // 11. The adaptation record and its sign variable.
    xtre_panel rec;
    rec.xb_var = st.xb_var;
    rec.y_var = st.depvar;
    rec.logf_var = st.logf_var;
    if (intreg) {
        rec.y2_var = xtre_column_data_var(sc, 1);
        rec.cens_var = st.cens_var;
        rec.sigma_u = b[n_coef];
        rec.sigma_e = b[n_coef + 1];
    } else {
        // b holds the log variance, so halving it before the exponential gives the standard
        // deviation: 0 gives 1 and -2 gives about 0.368. Interval regression stores its sigmas
        // directly and skips this.
        rec.sigma_u = xtre_gexp(b[n_coef] / 2);
    }
    xtre_family_callbacks(st.family, &rec.value_fn, &rec.d1_fn, &rec.d2_fn);
    const int adapt_sign = temp_var(ST_LONG);
    if (adapt_sign < 0) return -adapt_sign;
    rec.sign_var = adapt_sign;
    // Only an outcome of exactly 0 becomes -1; other values become 1. The mode search reads this
    // copy through rec, while the serial evaluators read st.sign_var, filled the same way below.
    for (int64_t t = sc->first; t <= sc->last; ++t)
        dsa_put_long(ds, adapt_sign, static_cast<uint64_t>(t), syn_value(sc, 0, t) == 0 ? -1 : 1);
    // 12. Panel blocks on threads when the processors setting allows.
    xtre_region_args ra;
    ra.st = &st;
    ra.rec = &rec;
    ra.plain = plain;
    ra.adaptive = adaptive;
    ra.noadapt = noadapt;
    ra.madapt = madapt;
    ra.todo = todo;
    ra.k = k;
    ra.shat_var = shat_var;
    ra.hh_var = hh_var;
    ra.lnf_var = lnf_var;
    ra.b = b;
    ra.first = sc->first;
    ra.last = sc->last;
    bool threaded = false;
    // threaded stays false when the panels were not shared out, and the serial path below then
    // does the work. Otherwise the sums are complete and only posting is left.
    if (int rc = xtre_lnf_parallel(ra, g, negH, &threaded)) return rc;
    if (threaded) return post_results(b_name, g_name, h_name, g, negH, k);
    double total = 0;
    // 13. The serial path's scratch variables and the panels.
    st.point_var = temp_var(ST_DOUBLE);
    st.sign_var = temp_var(ST_LONG);
    for (int i = 0; i < 9; ++i) st.work_var[i] = temp_var(ST_DOUBLE);
    if (st.work_var[8] < 0) return -st.work_var[8];
    for (int64_t t = sc->first; t <= sc->last; ++t)
        dsa_put_long(ds, st.sign_var, static_cast<uint64_t>(t), syn_value(sc, 0, t) == 0 ? -1 : 1);
    const storage_type t_lnf = ds->typ[lnf_var - 1];
    // A panel is a run of adjacent observations with equal id, so the data must be sorted by
    // panel. Ids 7 7 9 7 would make three panels, the last 7 being separate from the first two.
    for (int64_t f = sc->first; f <= sc->last;) {
        int64_t l = f;
        const double id = expr_cell_number(st.panel_var, f);
        for (;;) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            // The range test comes first so that no observation beyond last is read.
            if (l + 1 <= sc->last && expr_cell_number(st.panel_var, l + 1) == id) ++l;
            else break;
        }
        int rc = 0;
        if (noadapt) {
            rc = plain(f, l, b, todo, &total, g, negH);
        } else {
            // The first observation speaks for the whole panel, which is why the loop below writes
            // the same scale and mode to all of its observations.
            double s = expr_cell_number(shat_var, f), h = expr_cell_number(hh_var, f);
            if (madapt) {
                // rec is reused from panel to panel, so the range and the starting scale and mode
                // are reset to keep the previous panel's results out of this one.
                rec.first_obs = f;
                rec.last_obs = l;
                rec.scale = 1;
                rec.mode = 0;
                rec.logf_var = st.logf_var;
                if (int mrc = xtre_panel_moments(&st, &rec)) return mrc;
                s = rec.scale;
                h = rec.mode;
                const storage_type ts = ds->typ[shat_var - 1], th = ds->typ[hh_var - 1];
                // Storing the pair lets a later call without madapt pick it up from shat() and
                // hh().
                for (int64_t o = f; o <= l; ++o) {
                    dsa_put_number(ds, shat_var, static_cast<uint64_t>(o), ts, s);
                    dsa_put_number(ds, hh_var, static_cast<uint64_t>(o), th, h);
                }
            }
            rc = adaptive(f, l, b, todo, &total, g, negH, s, h);
        }
        // Leaves before any matrix is posted. Values already written to lnf() for earlier panels
        // remain.
        if (rc) return rc;
        // lnf() carries the running total on each panel's last observation and 0 elsewhere. Panels
        // contributing -2.5 and -1.5 leave -2.5 and -4. Once plain_panel sets the total to missing
        // it stays so, since adding an ordinary log likelihood to 2^1023 does not change it.
        for (int64_t o = f; o <= l; ++o) dsa_put_number(ds, lnf_var, static_cast<uint64_t>(o), t_lnf, 0);
        dsa_put_number(ds, lnf_var, static_cast<uint64_t>(l), t_lnf, total);
        f = l + 1;
    }
    // 14.
    return post_results(b_name, g_name, h_name, g, negH, k);
}
