// The frame, the quadrature families through the plain Gauss-Hermite
// evaluators, and the closed-form linear family.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/random_effects/re_eval.h"

#include <cmath>
#include <vector>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/xtre/xtre_eval.h"
#include "kernel/estimation/xtre/xtre_intreg.h"
#include "kernel/estimation/xtre/xtre_panel.h"
#include "kernel/estimation/xtre/xtre_plain.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Log likelihood totals are tested with >= M, so a value at or above this constant counts as
// missing.
constexpr double M = XTRE_MISSING;
// ln(1e-307 / sqrt(pi)): the floored panel's log likelihood.
const double LN_FLOOR = std::log(1e-307 / 1.7724538509055160273);

// One panel of a quadrature family: the plain evaluator adds the score
// to a panel gradient (subtracted here) and the negative Hessian straight
// into H. A panel it cannot take (an underflowed quadrature sum) is
// floored and counted; one with sigma_e = 0 makes the total missing.
int quad_panel(xtre_noadapt_fn plain, bool intreg, int64_t first, int64_t last, const double *b, int deriv,
               double *lnl, double *g, double *H)
{
    xtre_settings *st = xtre_current;
    // n counts the slopes and the constant, so b[n] is the first variance parameter. With three
    // covariates and a constant n is 4, and k is 5, or 6 for interval regression, which has a
    // second variance parameter.
    const int n = st->lnsig_index, k = n + (intreg ? 2 : 1);
    thread_local std::vector<double> gp;
    // The buffer keeps its storage between panels but must be zeroed for each one, because the
    // evaluator adds to it.
    gp.assign(static_cast<size_t>(k), 0.0);
    double part = 0;
    if (int rc = plain(first, last, b, deriv, &part, gp.data(), H)) return rc;
    if (part >= M || std::isnan(part)) {
        if (intreg && !(std::fabs(b[n + 1]) > 0)) {
            *lnl = M;
            return interp.break_flag;
        }
        ++st->n_cd;
        // The panel's weight is read at its first observation only. With w = 2 a floored probit
        // panel adds 2 * (-707.47) = -1414.93 and a Poisson one 2 * (-706.89) = -1413.79, since
        // the Poisson floor leaves out 1 / sqrt(pi).
        const double w = expr_cell_number(st->pweight_var, first);
        *lnl += w * (st->family == 4 ? std::log(1e-307) : LN_FLOOR);
        return interp.break_flag;
    }
    *lnl += part;
    if (deriv)
        for (int i = 0; i < k; ++i) g[i] -= gp[static_cast<size_t>(i)];
    return interp.break_flag;
}

}  // namespace

int re_eval_probit(int64_t first, int64_t last, const double *b, int deriv, double *lnl, double *g, double *H)
{
    return quad_panel(xtre_plain_probit, false, first, last, b, deriv, lnl, g, H);
}

int re_eval_logit(int64_t first, int64_t last, const double *b, int deriv, double *lnl, double *g, double *H)
{
    return quad_panel(xtre_plain_logit, false, first, last, b, deriv, lnl, g, H);
}

int re_eval_cloglog(int64_t first, int64_t last, const double *b, int deriv, double *lnl, double *g, double *H)
{
    return quad_panel(xtre_plain_cloglog, false, first, last, b, deriv, lnl, g, H);
}

int re_eval_poisson(int64_t first, int64_t last, const double *b, int deriv, double *lnl, double *g, double *H)
{
    return quad_panel(xtre_plain_poisson, false, first, last, b, deriv, lnl, g, H);
}

int re_eval_intreg(int64_t first, int64_t last, const double *b, int deriv, double *lnl, double *g, double *H)
{
    return quad_panel(xtre_plain_intreg, true, first, last, b, deriv, lnl, g, H);
}

int re_eval_regress(int64_t first, int64_t last, const double *b, int deriv, double *lnl, double *g, double *H)
{
    const xtre_settings *st = xtre_current;
    const syntax_ctx *sc = &syntax_global;
    const int n = st->lnsig_index;
    const bool cons = st->has_constant != 0;
    const int64_t ms = setting_matsize();
    // Rows are matsize apart, not k, so H must be indexed with the same stride here, in the frame
    // and in the posting code.
    auto Hr = [&](int r, int c) -> double & { return H[static_cast<int64_t>(r) * ms + c]; };
    const double *centre = st->x_centre;
    // Column 0 holds the outcome, so covariate j sits in column j + 1. The constant comes last and
    // is never centred.
    auto x = [&](int j, int64_t t) {
        if (cons && j == n - 1) return 1.0;
        return centre ? syn_value(sc, j + 1, t) - centre[j] : syn_value(sc, j + 1, t);
    };
    const double w = expr_cell_number(st->pweight_var, first);
    // Both parameters enter as standard deviations, not logs, and may be negative during the
    // search. The likelihood uses their absolute values, and s_u and s_e carry the sign into the
    // first derivatives and cross terms.
    const double su = std::fabs(b[n]), se = std::fabs(b[n + 1]);
    const double s_u = b[n] >= 0 ? 1 : -1, s_e = b[n + 1] >= 0 ? 1 : -1;
    // sigma_e = 0 divides by zero: the panel, and with it the total, is
    // missing, so that the maximiser sees a missing likelihood.
    if (!(se > 0)) {
        *lnl = M;
        // All panels share sigma_e, so each later panel stores M again and the total stays
        // missing.
        return interp.break_flag;
    }
    const double T = static_cast<double>(last - first + 1);
    // The panel covariance is W on the diagonal plus V everywhere; its inverse is (I - delta 11')
    // / W and its determinant W^T (T V / W + 1), so sums over the panel suffice and no matrix is
    // inverted. With T = 4, V = 1 and W = 4, C is 8 and delta 0.125.
    const double V = su * su, W = se * se, C = T * V + W, delta = V / C;
    dsa_store *ds = dsa_sys.cur;
    const int e_var = st->work_var[0];
    double S1 = 0, S2 = 0;
    for (int64_t t = first; t <= last; ++t) {
        const double e = expr_cell_number(st->depvar, t) - expr_cell_number(st->xb_var, t);
        // The residuals are stored only when derivatives are wanted, because the covariate loop
        // below reads them back for R.
        if (deriv) dsa_put_number(ds, e_var, static_cast<uint64_t>(t), ds->typ[e_var - 1], e);
        S1 += e;
        S2 += e * e;
    }
    const double U = xtre_glog(V / W * T + 1), Lw = xtre_glog(2 * 3.141592653589793 * W);
    *lnl -= (S2 / W - S1 * S1 * delta / W + U + Lw * T) * (w * 0.5);
    if (!deriv) return interp.break_flag;
    for (int J = 0; J < n; ++J) {
        double I = 0, R = 0;
        for (int K = J; K < n; ++K) {
            double L = 0, Mk = 0;
            for (int64_t t = first; t <= last; ++t) {
                if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
                const double xj = x(J, t), xk = x(K, t);
                L += xj * xk;
                Mk += xk;
                if (K == J) {
                    I += xj;
                    R += xj * expr_cell_number(e_var, t);
                }
            }
            Hr(J, K) += w * (L - I * delta * Mk) / W;
        }
        g[J] -= w * (R - S1 * delta * I) / W;
        Hr(J, n) += w * 2 * su * s_u * S1 * I / (C * C);
        Hr(J, n + 1) += w * (2 * s_e / (se * W)) * (R - (C + W) * V * S1 * I / (C * C));
    }
    // This is the derivative of the panel's log likelihood by sigma_u. With T = 4, V = 1, W = 4
    // and S1 = 4 it is (16 / 8 - 4) * 1 / 8 = -0.25, so g[n] rises by 0.25 w. At sigma_u = 0 it is
    // zero whatever the residuals are.
    const double Gu = (S1 * S1 / C - T) * su / C;
    g[n] -= w * s_u * Gu;
    const double Ge = (S2 - (2 * W + T * V) * V * S1 * S1 / (C * C) + (delta - 1) * T * W) / (W * se);
    g[n + 1] -= w * s_e * Ge;
    Hr(n, n) += w * (S1 * S1 * (3 * T * V - W) / C + (W - T * V) * T) / (C * C);
    Hr(n, n + 1) += w * s_u * s_e * (2 * S1 * S1 / C - T) * 2 * su * se / (C * C);
    Hr(n + 1, n + 1) += w * (3 * (T * S2 - S1 * S1) / (T * W * W) - (T - 1) / W - 4 * S1 * S1 * V / (C * C * C) +
                             (2 * T * T * V + 3 * S1 * S1) / (T * C * C) - 1 / C);
    return interp.break_flag;
}

void re_fill_xb(const double *b, bool signs)
{
    const xtre_settings *st = xtre_current;
    const syntax_ctx *sc = &syntax_global;
    dsa_store *ds = dsa_sys.cur;
    // Interval regression has two outcome columns, so its covariates start at column 2.
    const int p = st->n_coef, first_col = st->family == 6 ? 2 : 1;
    const bool cons = st->has_constant != 0;
    for (int64_t t = sc->first; t <= sc->last; ++t) {
        double xb = st->offset_var ? expr_cell_number(st->offset_var, t) : 0;
        for (int j = 0; j < p; ++j)
            xb += (st->x_centre ? syn_value(sc, first_col + j, t) - st->x_centre[j] : syn_value(sc, first_col + j, t)) *
                  b[j];
        if (cons) xb += b[p];
        dsa_put_number(ds, st->xb_var, static_cast<uint64_t>(t), ds->typ[st->xb_var - 1], xb);
        // The sign variable is created for families 1 to 4 only, so signs must be false for the
        // linear and interval models.
        if (signs)
            dsa_put_long(ds, st->sign_var, static_cast<uint64_t>(t), expr_cell_number(st->depvar, t) == 0 ? -1 : 1);
    }
}

double re_clamp_lnsig2u(double theta)
{
    // The bounds keep sigma_u between exp(-7), about 0.0009, and exp(7), about 1097; a theta of 20
    // becomes 14. A NaN fails both tests and passes through.
    if (theta <= -14) theta = -14;
    if (theta >= 14) theta = 14;
    return theta;
}

int re_lnf(mlk_context *ctx, const double *b, double *f, double *g, double *H, int deriv)
{
    xtre_settings *st = xtre_current;
    const syntax_ctx *sc = &syntax_global;
    const int k = ctx->k;
    const int64_t ms = setting_matsize();
    const bool two_eq = st->family <= 4;
    if (deriv && k > 0)
        for (int i = 0; i < k; ++i) {
            g[i] = 0;
            for (int j = 0; j < k; ++j) H[static_cast<int64_t>(i) * ms + j] = 0;
        }
    // The maximiser continues from the clamped value.
    if (two_eq && k > 0) const_cast<double *>(b)[k - 1] = re_clamp_lnsig2u(b[k - 1]);
    // A driver_flag of 0 says that the predictor already matches b, so the first evaluation after
    // the caller's own fill skips the work. The clamp does not disturb this, as the last element
    // is not part of the predictor.
    if (st->driver_flag || !two_eq) re_fill_xb(b, two_eq);
    double sum = 0;
    // The count restarts with each evaluation, so the posted N_cd belongs to the last one.
    st->n_cd = 0;
    const auto eval = reinterpret_cast<re_family_eval>(st->evaluator);
    for (int64_t first = sc->first; first <= sc->last;) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        // A panel is a run of equal identifiers: 1, 1, 2 gives observations 1-2 and 3. Unsorted
        // data would split one panel into several, each with its own intercept.
        const double id = expr_cell_number(st->panel_var, first);
        int64_t last = first;
        while (last < sc->last && expr_cell_number(st->panel_var, last + 1) == id) ++last;
        // An error or Break leaves *f unset and g and H partly summed, so the caller must not use
        // them after a non-zero return.
        if (int rc = eval(first, last, b, deriv, &sum, g, H)) return rc;
        first = last + 1;
    }
    // A missing panel makes the criterion missing, not minus missing.
    *f = sum >= M || !std::isfinite(sum) ? M : -sum;
    st->driver_flag = 1;
    if (!deriv) return interp.break_flag;
    // The family evaluators fill only the upper triangle; it is mirrored once, after all panels
    // are in.
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < i; ++j) H[static_cast<int64_t>(i) * ms + j] = H[static_cast<int64_t>(j) * ms + i];
    return interp.break_flag;
}
