// _kalman1 predvar msevar llvar : yvar F M2 Q b H Xi M7 R P [if] [in]
//     [, stateonly p0 primeiter(#)]
// The Kalman filter of a state-space model with a scalar observation over
// a time-set dataset: state xi(t) = F xi(t-1) + noise (covariance Q),
// observation y(t) = x(t)'b + H'xi(t) + noise (variance R). For every used
// observation it stores the one-step prediction of y, its variance and
// the log-likelihood contribution, and at the end of a complete pass it
// writes the final state and its covariance back into Xi and P. The
// second and seventh matrices belong to the caller's model and are only
// required to exist.
#include "kernel/estimation/commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/smooth/smooth_common.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// A dense row-major copy of one of the named matrices.
struct kal_mat {
    std::string name;
    uint32_t storage = MAT_FULL;
    int32_t rows = 0, cols = 0;
    std::vector<double> a;
    double &at(int32_t i, int32_t j) { return a[static_cast<size_t>(i) * static_cast<size_t>(cols) + j]; }
};

enum { K_F = 0, K_M2, K_Q, K_B, K_H, K_XI, K_M7, K_R, K_P, K_COUNT };

// C = A B, with A n x m and B m x p.
void kal_mul(const double *A, const double *B, double *C, int n, int m, int p)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) {
            double s = 0.0;
            for (int l = 0; l < m; ++l) s += A[i * m + l] * B[l * p + j];
            C[i * p + j] = s;
        }
}
// C = A' B, with A m x n and B m x p.
void kal_mul_at(const double *A, const double *B, double *C, int n, int m, int p)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) {
            double s = 0.0;
            for (int l = 0; l < m; ++l) s += A[l * n + i] * B[l * p + j];
            C[i * p + j] = s;
        }
}
// C = A B', with A n x m and B p x m.
void kal_mul_bt(const double *A, const double *B, double *C, int n, int m, int p)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) {
            double s = 0.0;
            for (int l = 0; l < m; ++l) s += A[i * m + l] * B[j * m + l];
            C[i * p + j] = s;
        }
}
void kal_symmetrize(double *A, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) {
            const double v = (A[i * n + j] + A[j * n + i]) / 2.0;
            A[i * n + j] = A[j * n + i] = v;
        }
}

// Reads one variable name token: 198 for an empty token or a text that is
// no name, 110 when no variable has the name.
int kal_read_var(parse_ctx *tok, int32_t *out)
{
    const char *t = tok_next(tok, TOK_SEP_COMMAND);
    if (!t[0]) return err_report(198);
    if (std::strlen(t) > 32 || !(std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_'))
        return err_name_msg(1, t);
    for (const char *c = t; *c; ++c)
        if (!(std::isalnum(static_cast<unsigned char>(*c)) || *c == '_')) return err_name_msg(1, t);
    const int v = varname_lookup(t, 1, !interp.varabbrev, dsa_sys.mirror.nam, static_cast<int>(dsa_sys.mirror.K));
    if (v <= 0 || v > static_cast<int>(dsa_sys.mirror.K)) return 110;
    *out = v;
    return 0;
}

int kal_read_matrix(parse_ctx *tok, kal_mat *m)
{
    const char *t = tok_next(tok, TOK_SEP_COMMAND);
    m->name = t;
    matrix_handle h;
    if (int rc = mat_find_checked(t, &h)) return rc;
    m->storage = h.storage;
    m->rows = h.rows;
    m->cols = h.cols;
    try {
        m->a.resize(static_cast<size_t>(h.rows) * static_cast<size_t>(h.cols));
    } catch (...) {
        return 950;
    }
    for (int32_t i = 0; i < h.rows; ++i)
        for (int32_t j = 0; j < h.cols; ++j) m->at(i, j) = mat_el(&h, i, j);
    return 0;
}

bool kal_scalar(const kal_mat &m) { return m.rows == 1 && m.cols == 1; }

// A failed product check: the product line, then the scalar hint or the
// conformability error; 503.
int kal_conform(const char *product, const kal_mat &a, const kal_mat &b)
{
    disp_text_at(3, std::string(product) + "\n");
    if (kal_scalar(a)) {
        disp_text_at(3, "matrix 1 wants to be a scalar\n");
        return 503;
    }
    if (kal_scalar(b)) {
        disp_text_at(3, "matrix 2 wants to be a scalar\n");
        return 503;
    }
    return err_report(503);
}

// The regressors of b: each column name as a variable with its operator,
// or -1 for a name that is no variable (the constant), which reads 1.
struct kal_regs {
    std::vector<int32_t> vars;
    std::vector<ts_operator *> ops;
    bool has_ops = false;
};

int kal_regressors(const kal_mat &b, kal_regs *r)
{
    const int p = b.cols;
    r->vars.assign(static_cast<size_t>(p), 0);
    r->ops.assign(static_cast<size_t>(p), nullptr);
    if (p == 0) return 0;
    const ms_stripe *cs = ms_find_stripe(b.name.c_str(), mat_col_stripe_kind(MAT_CLASS_GLOBAL));
    if (!cs) {
        for (int32_t &v : r->vars) v = -1;
        return 0;
    }
    int count = 0, has_ops = 0;
    if (int rc = ms_to_varlist(cs, 0, p, 1, r->ops.data(), nullptr, r->vars.data(), p, &count, &has_ops)) return rc;
    r->has_ops = has_ops != 0;
    return 0;
}

double kal_reg_value(const kal_regs &r, int i, int64_t obs)
{
    const int32_t v = r.vars[static_cast<size_t>(i)];
    if (v <= 0) return 1.0;
    const ts_operator *op = r.ops[static_cast<size_t>(i)];
    return op && ts_op_is_active(op) ? ts_op_value_mt(op, v, obs) : smooth_value(v, obs);
}

}  // namespace

int cmd_kalman1(int)
{
    parse_ctx *tok = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    // 1.
    if (int rc = ts_load_tsset()) return rc;
    const int32_t tvar = tsset.tvar;
    // 2.
    int32_t pred = 0, msev = 0, llv = 0, yv = 0;
    if (int rc = kal_read_var(tok, &pred)) return rc;
    if (int rc = kal_read_var(tok, &msev)) return rc;
    if (int rc = kal_read_var(tok, &llv)) return rc;
    if (std::strcmp(tok_next(tok, TOK_SEP_COMMAND), ":") != 0) return err_report(198);
    if (int rc = kal_read_var(tok, &yv)) return rc;
    for (int32_t v : {pred, msev, llv, yv})
        if (int rc = smooth_require_numeric(v)) return rc;
    const int32_t saved_class = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    struct class_restore {
        int32_t c;
        ~class_restore() { matst.matrix_class = c; }
    } restore{saved_class};
    kal_mat M[K_COUNT];
    for (kal_mat &m : M)
        if (int rc = kal_read_matrix(tok, &m)) return rc;
    // 3.
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    const bool stateonly = opt_switch(tok, sc, "stateonly", 1, 0) == 1;
    const bool p0 = opt_switch(tok, sc, "p0", 1, 0) == 1;
    const int64_t primeiter = opt_long_arg(tok, sc, "primeiter", 5, 0);
    if (int rc = opt_report_leftover(tok, sc)) return rc;
    kal_mat &F = M[K_F], &Q = M[K_Q], &B = M[K_B], &H = M[K_H], &Xi = M[K_XI], &R = M[K_R], &P = M[K_P];
    // 4.
    if (H.rows != Xi.rows) return kal_conform("(H')(Xi)", H, Xi);
    if (P.cols != H.rows) return kal_conform("(P)(H)", P, H);
    if (H.rows != P.rows) return kal_conform("(P')(H)", P, H);
    if (F.cols != P.rows) return kal_conform("(F)(P)", F, P);
    if (F.cols != Xi.rows) return kal_conform("(F)(Xi)", F, Xi);
    const int m = F.cols, k = H.cols;
    // The transition is used as m x m and the state as m x 1: other shapes
    // would be read outside their copies.
    if (F.rows != m) return kal_conform("(F)(Xi)", F, Xi);
    if (Xi.cols != 1) return kal_conform("(F)(Xi)", F, Xi);
    // 5.
    if (R.rows != k || R.cols != k || Q.rows != m || Q.cols != m) {
        disp_text_at(3, "H + R\n");
        return 503;
    }
    if (m < 1 || k < 1) return err_report(503);
    // 6.
    if (B.rows != 1) return err_report(503);
    const int p = B.cols;
    if (p > setting_matsize()) return err_report(908);
    kal_regs regs;
    if (int rc = kal_regressors(B, &regs)) return rc;
    // 7. Scratch.
    const int mk = m > k ? m : k;
    std::vector<double> xi(Xi.a), Pm(P.a), FP(static_cast<size_t>(mk * mk)), T2(static_cast<size_t>(mk * mk)),
        Sig(static_cast<size_t>(k * k)), HtP(static_cast<size_t>(k * m)), PH(static_cast<size_t>(m * k)),
        Kg(static_cast<size_t>(m * k)), KHt(static_cast<size_t>(m * m)), tmpv(static_cast<size_t>(m));
    const double ln2pi = std::log(6.283185307179586);
    double a = 0.0;
    bool started = false;
    for (int64_t j = sc->first; j <= sc->last; ++j) {
        // 1. and 2.
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        if (sc->has_if && expr_eval_obs(sc, sc->if_expr, j) == 0.0) continue;
        const double t = smooth_value(tvar, j);
        if (!(t < SMOOTH_MISSING)) return err_report(451);
        // 3.
        if (!started) {
            a = p0 ? t - static_cast<double>(primeiter) : t - 1.0 - static_cast<double>(primeiter);
            started = true;
        }
        // 4. One prediction step per unit of time.
        double prev = a - 1.0;
        while (a < t) {
            if (a == prev) return err_report(451);
            prev = a;
            kal_mul(F.a.data(), xi.data(), tmpv.data(), m, m, 1);
            xi.assign(tmpv.begin(), tmpv.end());
            kal_mul(F.a.data(), Pm.data(), FP.data(), m, m, m);
            kal_mul_bt(FP.data(), F.a.data(), Pm.data(), m, m, m);
            for (size_t i = 0; i < Pm.size(); ++i) Pm[i] += Q.a[i];
            if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
            a = a + 1.0;
        }
        a = t;
        // 5. and 6.
        double xb = 0.0;
        for (int i = 0; i < p; ++i) {
            const double v = kal_reg_value(regs, i, j);
            if (!(v < SMOOTH_MISSING)) {
                xb = SMOOTH_MISSING;
                break;
            }
            xb += B.a[static_cast<size_t>(i)] * v;
        }
        double hx = 0.0;
        for (int i = 0; i < m; ++i) hx += H.a[static_cast<size_t>(i * k)] * xi[static_cast<size_t>(i)];
        double yhat = xb < SMOOTH_MISSING ? xb + hx : SMOOTH_MISSING;
        if (!(yhat < SMOOTH_MISSING)) yhat = SMOOTH_MISSING;
        smooth_store(pred, j, yhat);
        // 7.
        kal_mul_at(H.a.data(), Pm.data(), HtP.data(), k, m, m);
        kal_mul(HtP.data(), H.a.data(), Sig.data(), k, m, k);
        for (size_t i = 0; i < Sig.size(); ++i) Sig[i] += R.a[i];
        smooth_store(msev, j, Sig[0]);
        // 8. A missing prediction or a missing observation contributes
        // nothing and leaves the state alone.
        const double y = smooth_value(yv, j);
        if (!(yhat < SMOOTH_MISSING) || !(y < SMOOTH_MISSING)) {
            smooth_store(llv, j, 0.0);
            continue;
        }
        // 9.
        const double e = y - yhat;
        const double s0 = Sig[0];
        const double ll = s0 > 0.0 ? -0.5 * (e * e / s0 + (std::log(s0) + ln2pi)) : SMOOTH_MISSING;
        smooth_store(llv, j, ll);
        // 10.
        if (stateonly) continue;
        // 11.
        kal_symmetrize(Sig.data(), k);
        if (int rc = mat_invsym_sweep_stride(Sig.data(), k, 0, k - 1, nullptr, -1)) return rc;
        kal_mul(Pm.data(), H.a.data(), PH.data(), m, m, k);
        kal_mul(PH.data(), Sig.data(), Kg.data(), m, k, k);
        for (int i = 0; i < m; ++i) xi[static_cast<size_t>(i)] += Kg[static_cast<size_t>(i)] * e;
        kal_mul_bt(Kg.data(), H.a.data(), KHt.data(), m, k, m);
        kal_mul(KHt.data(), Pm.data(), T2.data(), m, m, m);
        for (size_t i = 0; i < Pm.size(); ++i) Pm[i] -= T2[i];
    }
    // Write-back, keeping each matrix's storage.
    const uint32_t xs = Xi.storage == MAT_SYMMETRIC ? MAT_SYMMETRIC : MAT_FULL;
    const uint32_t ps = P.storage == MAT_SYMMETRIC ? MAT_SYMMETRIC : MAT_FULL;
    if (!mat_store(Xi.name.c_str(), xs, xi.data(), 1, 0, m - 1, 0, 0)) return 950;
    if (!mat_store(P.name.c_str(), ps, Pm.data(), m, 0, m - 1, 0, m - 1)) return 950;
    return 0;
}
