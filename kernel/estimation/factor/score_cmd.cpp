// Factor and principal-component scores: score_cmd8 computes scoring
// coefficients from the current factor results (regression scoring, or
// Bartlett scoring for the principal-factor, maximum-likelihood and
// iterated principal-factor methods), prints them and fills new variables
// with the scores.
#include "kernel/estimation/commands.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/factor/factor_dense.h"
#include "kernel/estimation/factor/factor_record.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Computes a p x m matrix of scoring coefficients B and, when variables were named, multiplies
// each observation's p values by it. The record and the matrices of the fit come from the
// estimation class, and the options decide whether the rotated or unrotated loadings are used. B
// then comes from one of three formulas: Bartlett, regression with oblique promax factors, or
// plain regression. Intermediate matrices are stored under fixed names as they are made, and B
// must be stored before the table is printed because the display reads it from there.
constexpr uint8_t LEVEL_TEXT = 1;
constexpr double MISSING = 0x1p1023;
using mat = factor_mat;

// Reads an estimation-class matrix as a full row-major array.
bool read_est(const char *name, mat *out, int *rows, int *cols)
{
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle h;
    // On failure the output arguments stay as they were, so a matrix that does not exist leaves
    // its array empty; later code tests the size of Psi for that reason.
    if (!mat_lookup(name, &h)) return false;
    *rows = h.rows;
    *cols = h.cols;
    out->assign(static_cast<size_t>(h.rows) * h.cols, 0.0);
    for (int i = 0; i < h.rows; ++i)
        for (int j = 0; j < h.cols; ++j) (*out)[static_cast<size_t>(i) * h.cols + j] = mat_el(&h, i, j);
    return true;
}

int store_est(const char *name, const mat &m, int rows, int cols, uint32_t storage = MAT_FULL)
{
    matst.matrix_class = MAT_CLASS_EST;
    // An empty shape counts as success and stores nothing.
    if (rows < 1 || cols < 1) return 0;
    return mat_store(name, storage, m.data(), cols, 0, rows - 1, 0, cols - 1) ? 0 : 950;
}




int text(const std::string &t) { return disp_text_at(LEVEL_TEXT, t); }

}  // namespace

int cmd_score8(int)
{
    result_clear_all();
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    // These settings describe the accepted syntax and must be in place before syntax_parse reads
    // them: a variable list and options, but no weight, expression or using.
    sc->varlist_existing = 0;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    if (est.est_state != EST_STATE_FACTOR) return err_report(301);
    factor_results rec;
    if (!factor_results_read(&rec)) return err_report(301);
    const int p = rec.nvars;
    std::vector<int> vars(static_cast<size_t>(p));
    for (int j = 0; j < p; ++j) {
        const int v = varname_find_checked(factor_var_name(j), true);
        // A negative result is the error code with its sign turned, so every variable of the fit
        // must still be found in the data.
        if (v < 0) return -v;
        vars[j] = v;
    }

    parse_ctx tok{};
    // Depends on the numeric order of the method codes. For the methods up to FACTOR_PCF the
    // option is not even looked up, so the leftover check gets to see it.
    rec.bartlett = rec.method > FACTOR_PCF && opt_find(&tok, sc, "bartlett", 1, false) ? 1 : 0;
    const bool rot = opt_find(&tok, sc, "rotate", 1, false) != 0;
    // norotate is looked up only without rotate, so giving both leaves it for the leftover check.
    const bool norot = !rot && opt_find(&tok, sc, "norotate", 3, false) != 0;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    // Without either option the scores follow the state of the results: rotated if a rotation was
    // stored, otherwise unrotated.
    rec.userotated = rot ? 1 : norot ? 0 : rec.rotated;
    if (!rot && !norot) {
        std::string line = "            (based on ";
        if (!rec.userotated) line += "un";
        line += "rotated ";
        line += rec.method == FACTOR_PC ? "principal components" : "factors";
        line += ")\n";
        if (int rc = text(line)) return rc;
    }

    int n = sc->var_count;
    const int e = rec.userotated ? rec.nrotate : rec.k_f;
    // e counts the available factors, m the coefficient columns computed and n the variables to
    // fill. Five names for three factors drop two variables and give n = m = 3; two names give n =
    // m = 2; no names give m = 3 with nothing to fill.
    int m = e;
    rec.scorevars = n > 0;
    if (n != e && n > 0) {
        if (int rc = text("\n            ")) return rc;
        if (n > e) {
            text("(excess variables dropped)\n");
            dsa_store *s = dsa_sys.cur;
            for (int i = n - 1; i >= e; --i) dsa_drop_var(s, sc->varlist[i]);
            n = e;
            sc->var_count = e;
        } else {
            char buf[64];
            std::snprintf(buf, sizeof buf, "(%d scoring%s not used)\n", e - n, e - n == 1 ? "" : "s");
            text(buf);
            m = n;
        }
    }

    // The inverse of the analysed matrix, kept for later scorings.
    mat Co, Ev, Psi, Mean, SD, src;
    int cr = 0, cc = 0, r1, c1, sr = 0, scn = 0;
    if (!read_est("Co", &Co, &cr, &cc) || cr != p || cc != p) return err_report(301);
    // Co is overwritten by its own inverse, and the flag records that. Without it the next scoring
    // would invert the inverse and work with the original matrix again.
    if (!rec.coinverted) {
        if (int rc = factor_invsym(&Co, p)) return rc;
        if (int rc = store_est("Co", Co, p, p, MAT_SYMMETRIC)) return rc;
        rec.coinverted = 1;
    }
    // Written straight after the store so that the saved flag and the saved Co agree, even if a
    // later step fails.
    if (int rc = factor_results_write(rec)) return rc;
    read_est("Mean", &Mean, &r1, &c1);
    read_est("SD", &SD, &r1, &c1);
    read_est("Psi", &Psi, &r1, &c1);
    // src keeps its own width scn as row stride, since it may hold more columns than the m in use.
    if (!read_est(rec.userotated ? "L" : "Ld", &src, &sr, &scn) || sr != p || scn < m) return err_report(301);

    // The loadings used, p x m (principal components: scaled by the eigenvalues).
    mat sL(static_cast<size_t>(p) * m);
    if (rec.method == FACTOR_PC && !read_est("Ev", &Ev, &r1, &c1)) return err_report(301);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < m; ++j)
            sL[i * m + j] = src[i * scn + j] * (rec.method == FACTOR_PC ? (j < static_cast<int>(Ev.size()) ? Ev[j] : MISSING) : 1);
    if (int rc = store_est("sL", sL, p, m)) return rc;

    mat B;
    if (rec.bartlett) {
        // B = Psi^-1 L (L' Psi^-1 L)^-1, Psi^-1 the sweep inverse of the
        // diagonal: a uniqueness at or below 0 (a Heywood case) drops its
        // pivot, so that variable gets no weight.
        if (Psi.size() < static_cast<size_t>(p)) return err_report(301);
        mat Pi(static_cast<size_t>(p) * p, 0.0);
        for (int i = 0; i < p; ++i) Pi[i * p + i] = Psi[i];
        if (int rc = factor_invsym(&Pi, p)) return rc;
        mat PiL(static_cast<size_t>(p) * m);
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < m; ++j) PiL[i * m + j] = Pi[i * p + i] * sL[i * m + j];
        // A starts as L' Psi^-1 L, of size m x m, and is inverted in place before B = PiL A is
        // formed.
        mat A = factor_tmul(sL, PiL, p, m, m);
        if (int rc = factor_invsym(&A, m)) return rc;
        if (int rc = store_est("A", A, m, m)) return rc;
        B = factor_mul(PiL, A, p, m, m);
    } else {
        // A promax record scored on its unrotated loadings takes the plain branch: those factors
        // are uncorrelated and need no adjustment.
        if (rec.rotation == ROTATE_PROMAX && rec.userotated) {
            // Oblique factors are correlated: each score draws on the
            // loadings of every rotated factor through (T2'T2)^-1, so the
            // product is formed with all e factors and its first m columns
            // kept; a score is the same however many of them are asked for.
            mat M2;
            int mr = 0, mc = 0;
            if (!read_est("M2", &M2, &mr, &mc) || mr < e || mc < e || scn < e) return err_report(301);
            mat T2(static_cast<size_t>(e) * e), Le(static_cast<size_t>(p) * e);
            // M2 may be wider than e, so its leading e x e part is copied out with stride mc.
            for (int i = 0; i < e; ++i)
                for (int j = 0; j < e; ++j) T2[i * e + j] = M2[i * mc + j];
            for (int i = 0; i < p; ++i)
                for (int j = 0; j < e; ++j) Le[i * e + j] = src[i * scn + j];
            mat A = factor_tmul(T2, T2, e, e, e);
            if (int rc = factor_invsym(&A, e)) return rc;
            if (int rc = store_est("A", A, e, e)) return rc;
            const mat Be = factor_mul(factor_mul(Co, Le, p, p, e), A, p, e, e);
            B.assign(static_cast<size_t>(p) * m, 0.0);
            for (int i = 0; i < p; ++i)
                for (int j = 0; j < m; ++j) B[i * m + j] = Be[i * e + j];
        } else {
            // For principal components sL is each eigenvector v times its eigenvalue, and R^-1 (R
            // v) = v, so the coefficients come back as the eigenvectors themselves.
            B = factor_mul(Co, sL, p, p, m);
        }
    }
    // Replaces the B that a rotation stored under the same name; the table below shows this one.
    if (int rc = store_est("B", B, p, m)) return rc;

    if (rec.method != FACTOR_PC) {
        mat AB(static_cast<size_t>(p) * m);
        for (int i = 0; i < p; ++i) {
            const double psi = i < static_cast<int>(Psi.size()) ? Psi[i] : 0;
            // A psi of 0.6 gives 0.8. Values beyond 1 in size give 0, which keeps the root real.
            const double g = psi * psi <= 1 ? std::sqrt(1 - psi * psi) : 0;
            for (int j = 0; j < m; ++j) AB[i * m + j] = g * B[i * m + j];
        }
        mat scov = factor_tmul(B, AB, p, m, m);
        if (int rc = store_est("scov", scov, m, m)) return rc;
        // Diagonal elements go to legacy slots 3 to 15, so at most 13 factors are reported this
        // way.
        for (int j = 0; j < m && j < 13; ++j) legacy_result_set(3 + j, scov[j * m + j]);
    }

    // Blocks of six as in the rotated table: eight columns print as 1 to 6 and then 7 and 8.
    for (int first = 0; first < m; first += 6) {
        const int end = first + 6 < m ? first + 6 : m;
        if (int rc = factor_display_loadings(&rec, 2, first, end, false)) return rc;
    }
    if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;

    if (rec.scorevars) {
        dsa_store *s = dsa_sys.cur;
        const int64_t N = static_cast<int64_t>(dsa_nobs(s));
        std::vector<double> z(static_cast<size_t>(p));
        for (int64_t obs = 1; obs <= N; ++obs) {
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            bool counts = obs >= sc->first && obs <= sc->last;
            // The condition is evaluated only for observations already inside the range.
            if (counts && sc->has_if && expr_eval_obs(sc, sc->if_expr, obs) == 0) counts = false;
            for (int j = 0; counts && j < p; ++j) {
                const double x = expr_cell_number(vars[j], obs);
                // One missing value among the p variables makes all the scores of that observation
                // missing.
                if (double_is_missing(x)) {
                    counts = false;
                    break;
                }
                // The data must be on the scale of the analysed matrix: as they stand for a
                // covariance matrix, otherwise divided by the SD, and centred too if constant is
                // set. For x = 12, mean 10 and SD 4 that is 12, 0.5 with constant, or 3 without.
                if (rec.covariance) z[j] = x;
                else if (rec.constant) z[j] = (x - Mean[j]) / SD[j];
                else z[j] = x / SD[j];
            }
            for (int j = 0; j < n; ++j) {
                // Observations left out are written as missing rather than passed over, so every
                // row of the new variables receives a value.
                double v = MISSING;
                if (counts) {
                    v = 0;
                    for (int t = 0; t < p; ++t) v += z[t] * B[t * m + j];
                }
                // Variable numbers start at 1 while the typ array starts at 0, hence the - 1.
                dsa_put_number(s, sc->varlist[j], static_cast<uint64_t>(obs), s->typ[sc->varlist[j] - 1], v);
            }
        }
        // Reached only when every observation has been filled; a Break in the loop returns before
        // this and leaves the count as it was.
        interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    }
    return 0;
}
