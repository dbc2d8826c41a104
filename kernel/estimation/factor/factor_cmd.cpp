// factor_cmd8: factor analysis of the correlation (or, for principal
// components, the covariance) matrix of a varlist by principal components,
// principal-component factors, principal factors, iterated principal
// factors or maximum likelihood; the set-up, the principal methods, the
// results and the replay.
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
#include "kernel/estimation/factor/factor_ml.h"
#include "kernel/estimation/factor/factor_record.h"
#include "kernel/estimation/ml/mlopt_parse.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/eresults/est_record_types.h"
#include "kernel/matrix/matfn/mat_eigen.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr double MISSING = 0x1p1023;
constexpr double MINEIGEN_FLOOR = 5e-6;

// A failed store of a result: e() is cleared; 950, or 1 when a Break is
// pending.
int store_failed()
{
    eret_clear(0);
    return interp.break_flag ? 1 : 950;
}

// Stores rows r0..r1, columns c0..c1 of an array of stride ld as an
// estimation matrix; a matrix without columns drops the old one instead.
int store_mat(const char *name, uint32_t storage, const double *a, int64_t ld, int rows, int cols)
{
    matst.matrix_class = MAT_CLASS_EST;
    if (rows < 1 || cols < 1) {
        if (void *old = nobj_find_payload(name, MAT_CLASS_EST)) nobj_free(old);
        return 0;
    }
    return mat_store(name, storage, a, ld, 0, rows - 1, 0, cols - 1) ? 0 : store_failed();
}

// The record carries the type code of its name and the attribute attr ("Nam"
// counts its names there).
int store_object(const char *name, const void *data, size_t size, int32_t attr = 0)
{
    if (void *old = nobj_find_payload(name, MAT_CLASS_EST)) nobj_free(old);
    return nobj_alloc_copy_attrs(name, MAT_CLASS_EST, attr, est_record_type(name), -1, data, size) ? 0
                                                                                                  : store_failed();
}

const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// Removes row and column j of the block 0..n of A (row stride ld): the
// later columns move left and the later rows up. Returns n - 1.
int mat_drop_rowcol(double *A, int64_t ld, int j, int n)
{
    for (int r = 0; r <= n; ++r)
        for (int c = j; c < n; ++c) A[r * ld + c] = A[r * ld + c + 1];
    for (int r = j; r < n; ++r)
        for (int c = 0; c < n; ++c) A[r * ld + c] = A[(r + 1) * ld + c];
    return n - 1;
}

// The work storage of one fit.
struct fit_storage {
    std::vector<double> R, ev, psi, work;
    std::vector<char> names;
};

// The set-up: the correlation matrix of the varlist into R (row stride
// matsize, p x p at the origin on return), "Nam", "Mean", "SD", "Co", and
// for the factor methods the squared multiple correlations on R's diagonal
// with the starting uniquenesses in psi, "Psi" and "Psibest". setup_ran is
// set once N is known. 0, 2000, 459, or the code of the accumulation or of
// a store.
int factor_prepare(factor_results *st, fit_storage *fs, bool *setup_ran)
{
    syntax_ctx *sc = &syntax_global;
    const int64_t ms = ksettings.matsize;
    double *R = fs->R.data();
    const int rc0 = xpx_corr_matrix(R, st->means, st->format, st->constant, st->covariance);
    eret_clear(0);
    if (rc0 != 0 && rc0 != 2000) return rc0;
    st->N = static_cast<int64_t>(R[0]);
    *setup_ran = true;
    if (rc0 == 2000) return 2000;

    int n = sc->var_count;  // the block is 0..n
    int at = 1, p = 0;
    for (int i = 0; i < sc->var_count; ++i) {
        const char *nm = var_name(sc->varlist[i]);
        if (R[at * ms + at] == 0) {
            n = mat_drop_rowcol(R, ms, at, n);
            disp_text_at(LEVEL_TEXT, std::string("note:  ") + nm + " dropped because of zero variance\n");
            continue;
        }
        std::snprintf(&fs->names[static_cast<size_t>(p) * FACTOR_NAME_BYTES], FACTOR_NAME_BYTES, "%s", nm);
        ++p;
        ++at;
    }
    st->nvars = p;
    if (p == 0) return 0;
    if (int rc = store_object("Nam", fs->names.data(), static_cast<size_t>(p) * FACTOR_NAME_BYTES, p)) return rc;
    if (int rc = store_mat("Mean", MAT_FULL, R + 1, ms, 1, p)) return rc;
    std::vector<double> sd(static_cast<size_t>(p));
    for (int j = 1; j <= p; ++j) {
        double &d = R[j * ms + j];
        if (st->covariance) {
            sd[j - 1] = d >= 0 ? std::sqrt(d) : MISSING;
        } else {
            sd[j - 1] = d;
            d = 1;
        }
    }
    if (int rc = store_mat("SD", MAT_FULL, sd.data(), p, 1, p)) return rc;
    mat_drop_rowcol(R, ms, 0, n);
    if (int rc = store_mat("Co", MAT_SYMMETRIC, R, ms, p, p)) return rc;
    if (st->method == FACTOR_PC || st->method == FACTOR_PCF) return 0;

    // Starting uniquenesses 1 / (R^-1)_jj; a zero there marks a variable
    // that the others determine.
    double *psi = fs->psi.data();
    std::vector<double> T(static_cast<size_t>(p) * p);
    auto invert = [&](double ridge, const std::vector<uint8_t> *which) {
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < p; ++j) T[i * p + j] = R[i * ms + j];
        if (which)
            for (int j = 0; j < p; ++j)
                if ((*which)[j]) T[j * p + j] += ridge;
        return mat_invsym_sweep_stride(T.data(), p, 0, p - 1, nullptr, -1);
    };
    if (int rc = invert(0, nullptr)) return rc;
    std::vector<uint8_t> dropped(static_cast<size_t>(p), 0);
    bool collinear = false;
    for (int j = 0; j < p; ++j) {
        const double t = T[j * p + j];
        if (t == 0) {
            psi[j] = 0;
            dropped[j] = 1;
            collinear = true;
        } else {
            psi[j] = 1 / t;
        }
    }
    if (collinear) {
        if (st->method == FACTOR_ML) {
            disp_text_at(LEVEL_ERROR, "collinear variables specified\n");
            return 459;
        }
        disp_text_at(LEVEL_TEXT, "(collinear variables specified)\n");
        if (int rc = invert(1e-5, &dropped)) return rc;
        for (int j = 0; j < p; ++j)
            if (T[j * p + j] > 100) psi[j] = 0;
    }
    for (int j = 0; j < p; ++j) R[j * ms + j] = 1 - psi[j];
    if (int rc = store_mat("Psi", MAT_FULL, psi, p, 1, p)) return rc;
    return store_mat("Psibest", MAT_FULL, psi, p, 1, p);
}

// The principal methods: eigen decompositions of R with the current
// communalities on the diagonal, repeated for ipf.
int fit_principal(factor_results *st, fit_storage *fs)
{
    const int64_t ms = ksettings.matsize;
    const int p = st->nvars;
    double *R = fs->R.data(), *lambda = fs->ev.data(), *psi = fs->psi.data();
    std::vector<double> E(static_cast<size_t>(p) * p);
    int m = 0;
    for (int pass = 0;; ++pass) {
        win_pump_pending(winpoll.pollrate[0]);
        if (interp.break_flag) return interp.break_flag;
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < p; ++j) E[i * p + j] = R[i * ms + j];
        if (int rc = mat_symeigen_stride(p, E.data(), p, lambda)) return rc;
        int r = p;
        while (r > 0 && !(lambda[r - 1] > st->mineigen)) --r;
        m = std::min(st->k_f, r);
        if (st->method == FACTOR_PC) break;
        for (int k = 0; k < m; ++k) {
            const double s = std::sqrt(lambda[k]);
            for (int j = 0; j < p; ++j) E[j * p + k] *= s;
        }
        // The change is that of the uniquenesses the next pass starts
        // from, a negative one raised to 0: where a uniqueness is driven
        // below 0 (a Heywood case) its raw value returns to the same
        // negative number after every pass, and measured unraised that
        // change never vanished, so ipf never ended.
        double delta = 0;
        for (int j = 0; j < p; ++j) {
            double h = 0;
            for (int k = 0; k < m && lambda[k] >= 0; ++k) h += E[j * p + k] * E[j * p + k];
            const double change = std::max(1 - h, 0.0) - psi[j];
            if (st->method != FACTOR_PCF) delta += change * change;
            psi[j] = 1 - h;
        }
        if (int rc = store_mat("Psi", MAT_FULL, psi, p, 1, p)) return rc;
        const bool again = st->method == FACTOR_IPF && ((st->citerate == -1 && delta >= 1e-8) ||
                                                        (st->citerate >= 0 && pass < st->citerate));
        if (!again) break;
        matst.matrix_class = MAT_CLASS_EST;
        if (mat_copy_out("Co", R, ms)) return store_failed();
        for (int j = 0; j < p; ++j) {
            if (psi[j] < 0) psi[j] = 0;
            R[j * ms + j] = 1 - psi[j];
        }
        if (int rc = store_mat("Psi", MAT_FULL, psi, p, 1, p)) return rc;
    }
    st->k_f = st->k_f_kept = m;
    if (int rc = store_mat("Ld", MAT_FULL, E.data(), p, p, m)) return rc;
    return store_mat("Ev", MAT_FULL, lambda, p, 1, p);
}

// The maximum-likelihood fit, its loadings and variances explained.
int fit_ml(factor_results *st, mlk_context *ctx, fit_storage *fs, factor_ml_model *md)
{
    syntax_ctx *sc = &syntax_global;
    const int64_t ms = ksettings.matsize;
    const int p = st->nvars;
    md->st = st;
    md->R.assign(static_cast<size_t>(p) * p, 0.0);
    matst.matrix_class = MAT_CLASS_EST;
    if (mat_copy_out("Co", md->R.data(), p)) return store_failed();
    st->work = fs->work.data();
    ctx->k = p;
    ctx->model_data = md;

    // At most as many factors as leave non-negative degrees of freedom for
    // the smaller of p and the observation range.
    const double g0 = static_cast<double>(std::min<int64_t>(p, sc->last - sc->first));
    const int l = static_cast<int>(g0 + 0.5 - std::sqrt(2 * g0 + 0.25));
    if (st->k_f > l) {
        st->k_f = l;
        disp_text_at(LEVEL_TEXT, "number of factors adjusted to ");
        disp_text_at(LEVEL_RESULT, std::to_string(l) + "\n");
    }
    std::vector<double> g(static_cast<size_t>(ms) + 1, 0.0), H;
    try {
        H.assign(static_cast<size_t>(ms) * ms, 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    double *psi = fs->psi.data();
    int differing = 0;
    if (st->protect == -1) {
        if (factor_random_psi("Psibest", psi, p)) return store_failed();
    } else if (st->protect > 0) {
        if (int rc = factor_ml_protect(st, ctx, psi, g.data(), H.data(), &differing)) {
            if (rc == 950) return store_failed();
            return rc;
        }
    }
    win_pump_pending(winpoll.pollrate[0]);
    if (interp.break_flag) return interp.break_flag;
    if (differing > 1) disp_text_at(LEVEL_TEXT, "\nDiffering maxima obtained.\n");
    matst.matrix_class = MAT_CLASS_EST;
    std::vector<double> start(static_cast<size_t>(p));
    if (mat_copy_out("Psibest", start.data(), p)) return store_failed();
    int rc;
    do {
        std::copy(start.begin(), start.end(), psi);
        st->n_eval = 0;
        rc = factor_ml_run(ctx->log != 0, st, ctx, psi, g.data(), H.data());
    } while (rc == -1);
    if (rc > 0) {
        eret_clear(0);
        return rc;
    }
    // L = Psi^1/2 Omega_m (Theta_m - I)^1/2 from the last evaluation.
    const int m = st->k_f;
    std::vector<double> L(static_cast<size_t>(p) * (m > 0 ? m : 1), 0.0);
    for (int j = 0; j < p; ++j) {
        const double s = psi[j] >= 0 ? std::sqrt(psi[j]) : MISSING;
        for (int k = 0; k < m; ++k) {
            const double w = md->W.empty() ? 0 : md->W[j * p + k];
            const double a = md->theta.empty() ? 0 : sqrt_excess_one(md->theta[k]);
            L[j * m + k] = double_is_missing(s) ? MISSING : w * a * s;
        }
    }
    double *var = st->work;
    for (int k = 0; k < p; ++k) {
        if (k >= m) {
            var[k] = MISSING;
            continue;
        }
        double t = 0;
        for (int j = 0; j < p; ++j) t += L[j * m + k] * L[j * m + k];
        var[k] = t;
    }
    if (int rc2 = store_mat("Ld", MAT_FULL, L.data(), m, p, m)) return rc2;
    if (int rc2 = store_mat("Ev", MAT_FULL, var, p, 1, p)) return rc2;
    if (int rc2 = store_mat("Psi", MAT_FULL, psi, p, 1, p)) return rc2;
    if (st->protect > 0) ret_set_scalar("protect_multiple", differing >= 2 ? 1 : 0, RESULT_VISIBLE);
    return 0;
}

// The independence log likelihood N/2 ln det R; "." when det R <= 0.
int ml_null_loglik(factor_results *st)
{
    const int p = st->nvars;
    std::vector<double> E(static_cast<size_t>(p) * p), ev(static_cast<size_t>(p));
    matst.matrix_class = MAT_CLASS_EST;
    if (mat_copy_out("Co", E.data(), p)) return store_failed();
    if (int rc = mat_symeigen_stride(p, E.data(), p, ev.data())) return rc;
    double det = 1.0;
    for (int j = 0; j < p; ++j) det *= ev[j];
    st->ll_0 = det > 0 ? static_cast<double>(st->N) * std::log(det) * 0.5 : MISSING;
    return 0;
}

// The loading tables in groups of six factor columns; the uniqueness
// column once, with the last group when it has room, else alone.
int loading_tables(const factor_results *st)
{
    const int m = st->k_f;
    const int u = st->method != FACTOR_PC ? 1 : 0;
    if (m == 0 && u == 0) return 0;
    for (int i = 0;; i += 6) {
        if (i + 6 >= m + u) {
            if (int rc = factor_display_loadings(st, 0, i, m, u != 0)) return rc == 950 ? store_failed() : rc;
            break;
        }
        if (int rc = factor_display_loadings(st, 0, i, i + 6, false)) return rc == 950 ? store_failed() : rc;
    }
    if (interp.by_phase == 1) disp_text_at(LEVEL_TEXT, "\n");
    win_pump_pending(winpoll.pollrate[0]);
    return interp.break_flag;
}

int factor_fit(factor_results *st, mlk_context *ctx, fit_storage *fs, bool notable, bool *setup_ran)
{
    if (int rc = factor_prepare(st, fs, setup_ran)) return rc;
    if (st->nvars == 0) {
        disp_text_at(LEVEL_ERROR, "all variables dropped because of zero variance\n");
        return 498;
    }
    factor_ml_model md;
    if (st->method == FACTOR_ML) {
        if (int rc = fit_ml(st, ctx, fs, &md)) return rc;
    } else if (int rc = fit_principal(st, fs)) {
        return rc;
    }
    if (!notable)
        if (int rc = factor_eigen_table(st)) return rc;
    if (st->method == FACTOR_ML) {
        if (int rc = ml_null_loglik(st)) return rc;
        mlk_context kept = *ctx;
        kept.model_data = nullptr;
        if (int rc = store_object("facml", &kept, sizeof kept)) return rc;
        if (int rc = factor_lr_tests(st, ctx, notable)) return rc;
        ret_set_scalar("ll_0", st->ll_0, RESULT_VISIBLE);
        ret_set_scalar("ll", ctx->ll, RESULT_VISIBLE);
    }
    if (!notable)
        if (int rc = loading_tables(st)) return rc;
    if (factor_results_write(*st)) return store_failed();
    est.est_state = EST_STATE_FACTOR;
    return interp_poll_break(winpoll.pollrate[0]);
}

int factor_fit_alloc(factor_results *st, mlk_context *ctx, bool notable, bool *setup_ran)
{
    const size_t ms = static_cast<size_t>(ksettings.matsize);
    fit_storage fs;
    try {
        fs.R.assign((ms + 1) * (ms + 1), 0.0);
        fs.ev.assign(ms + 1, 0.0);
        fs.psi.assign(ms + 1, 0.0);
        fs.work.assign(ms + 1, 0.0);
        fs.names.assign((ms + 1) * FACTOR_NAME_BYTES, 0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    const int rc = factor_fit(st, ctx, &fs, notable, setup_ran);
    st->work = nullptr;
    return rc;
}

int replay(parse_ctx *tok, syntax_ctx *sc)
{
    // No option is looked up: any option is refused as not allowed.
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    factor_results st;
    if (est.est_state != EST_STATE_FACTOR || !factor_results_read(&st)) return err_report(301);
    disp_text_at(LEVEL_TEXT, "(obs=" + std::to_string(st.N) + ")\n");
    if (int rc = factor_eigen_table(&st)) return rc;
    if (st.method == FACTOR_ML) {
        const void *p = nobj_find_payload("facml", MAT_CLASS_EST);
        if (!p) return err_report(301);
        mlk_context ctx;
        std::memcpy(&ctx, p, sizeof ctx);
        if (int rc = factor_lr_tests(&st, &ctx, false)) return rc;
    }
    return loading_tables(&st);
}

}  // namespace

int cmd_factor8(int)
{
    result_clear_all();
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    if (int rc = esample_ensure()) return rc;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->fv_setting = 3;
    sc->tsops_setting = 0;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(&interp.parse, sc)) return rc;
    const bool fit = sc->has_varlist && sc->var_count > 0;
    if (interp.by_phase != 0) {
        if (!fit) return err_report(190);
        for (int i = 0; i < sc->option_count; ++i) sc->option_flags[i] = 0;
    }
    parse_ctx tok{};
    if (!fit) return replay(&tok, sc);
    if (sc->var_count < 2) return err_report(102);

    factor_results st{};
    mlk_context ctx{};
    st.citerate = -1;
    st.constant = 1;
    if (opt_find(&tok, sc, "pf", 2, false)) st.method = FACTOR_PF;
    else if (opt_find(&tok, sc, "ml", 2, false)) st.method = FACTOR_ML;
    else if (opt_find(&tok, sc, "ipf", 2, false)) st.method = FACTOR_IPF;
    else if (opt_find(&tok, sc, "pc", 2, false)) st.method = FACTOR_PC;
    else if (opt_find(&tok, sc, "pcf", 3, false)) st.method = FACTOR_PCF;
    else st.method = FACTOR_PF;
    if (st.method == FACTOR_IPF) {
        st.citerate = opt_int_arg(&tok, sc, "citerate", 3, -1);
        if (st.citerate < -1) {
            disp_text_at(LEVEL_ERROR, "ipfiterate() must be nonnegative\n");
            return 198;
        }
    }
    if (st.method == FACTOR_PC) {
        st.constant = static_cast<uint8_t>(opt_switch(&tok, sc, "constant", 3, 1));
        st.covariance = opt_find(&tok, sc, "covariance", 3, false) ? 1 : 0;
    }
    const int nf = opt_int_arg(&tok, sc, "factors", 2, 0);
    if (nf == 0) {
        st.auto_factors = 1;
        st.k_f = sc->var_count;
    } else {
        if (int rc = int_range_check("factors", nf, 1, sc->var_count)) return rc;
        st.k_f = nf;
    }
    st.mineigen = st.method == FACTOR_PCF ? 1 : MINEIGEN_FLOOR;
    double v[1];
    if (opt_number_args(&tok, sc, "mineigen", 4, v, 1, false) == 1 && v[0] >= MINEIGEN_FLOOR) st.mineigen = v[0];
    if (st.method == FACTOR_ML) {
        if (sc->var_count < 3) return err_report(102);
        st.protect = opt_int_arg(&tok, sc, "protect", 2, 0);
        if (opt_find(&tok, sc, "random", 1, false)) st.protect = -1;
        ctx.k_aux = 0;
        ctx.log = 1;
        ctx.est_flag2 = 1;
        if (int rc = mlopt_parse(&tok, sc, &ctx, 0)) return rc;
    }
    st.format = static_cast<uint8_t>(opt_switch(&tok, sc, "format", 1, 1));
    st.means = opt_find(&tok, sc, "means", 2, false) ? 1 : 0;
    const bool notable = opt_find(&tok, sc, "notableout", 10, false) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    bool setup_ran = false;
    int rc = factor_fit_alloc(&st, &ctx, notable, &setup_ran);
    if (setup_ran) {
        ret_set_scalar("N", static_cast<double>(st.N), RESULT_VISIBLE);
        ret_set_scalar("k_f", st.k_f, RESULT_VISIBLE);
        legacy_result_set(1, static_cast<double>(st.N));
        legacy_result_set(2, st.k_f);
    }
    if (rc < 0) rc = 2000;
    if (interp.by_phase != 0 && (rc == 2000 || rc == 2001)) rc = 0;
    return rc;
}
