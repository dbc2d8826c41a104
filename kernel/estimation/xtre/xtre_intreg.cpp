// The interval-regression evaluators of the random-effects likelihood
// engine, plain and adaptive. An observation is a point (code 1), at most
// y2 (code 2), at least y1 (code 3) or an interval [y1, y2] (every other
// code, in the value and in every derivative pass, so that the negative
// Hessian is the derivative of the log likelihood). The scales enter as
// sigma_u = |b[K]| and sigma_e = |b[K+1]|; the derivatives in b[K] and
// b[K+1] carry their signs. A zero sigma_e (or, for the adaptive rule, a
// zero sigma_u) and a likelihood that is not a positive number make lnf
// missing and add no derivatives.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/xtre/xtre_intreg.h"

#include <climits>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/xtre/xtre_cmds.h"
#include "kernel/estimation/xtre/xtre_eval.h"
#include "kernel/estimation/xtre/xtre_panel.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/estimation/xtre/xtre_thread.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/core/break_poll.h"

// Truncates toward zero, so 1.9 counts as code 1 and 2.5 as code 2. A missing, NaN or out-of-range
// value becomes INT32_MIN, which matches no named case and so takes the interval branch in both
// functions below.
int32_t xtre_intreg_code(double c)
{
    // Written as negated comparisons because a NaN fails each of them and so lands here too. The
    // range test must precede the cast, since converting a double outside the int32 range is
    // undefined.
    if (!(c < XTRE_MISSING) || !(std::trunc(c) >= -2147483648.0 && std::trunc(c) <= 2147483647.0))
        return INT32_MIN;
    return static_cast<int32_t>(std::trunc(c));
}

// Log-likelihood contribution of one observation, where index is the linear predictor plus the
// random effect. The caller guarantees se > 0, as every branch divides by it. Only the limits that
// the code names matter: y2 has no effect for codes 1 and 3, nor y1 for code 2.
double xtre_intreg_ell(int32_t code, double y1, double y2, double index, double se)
{
    constexpr double TWO_PI = 6.283185307179586;
    const double r1 = y1 - index, r2 = y2 - index;
    switch (code) {
    case 1: {
        const double z = r1 / se;
        return -0.5 * (z * z + xtre_glog(TWO_PI * se * se));
    }
    case 2: return lnnormal_cdf(r2 / se);
    // Uses 1 - Phi(z) = Phi(-z), so the upper tail keeps its precision when r1 / se is large,
    // where 1 minus the cdf would round to 0.
    case 3: return lnnormal_cdf(-r1 / se);
    default: return xtre_glog(normal_cdf(r2 / se) - normal_cdf(r1 / se));
    }
}

// Derivatives of xtre_intreg_ell: s is the first and h minus the second derivative in index, e and
// k are the first and second in se, and chi is the mixed one. Only h has its sign turned, and the
// evaluators' sums depend on that. The branches must stay in step with xtre_intreg_ell, or the
// gradient no longer belongs to the value.
xtre_intreg_blocks xtre_intreg_terms(int32_t code, double y1, double y2, double index, double se)
{
    constexpr double RT2PI = 2.5066282746310002;
    xtre_intreg_blocks o;
    const double r1 = y1 - index, r2 = y2 - index, se2 = se * se;
    // With r1 = 2 and se = 2, z is 1, giving s = 0.5, h = 0.25, e = 0, k = -0.5 and chi = -0.5.
    if (code == 1) {
        const double z = r1 / se;
        o.s = z / se;
        o.h = 1 / se2;
        o.e = (z * z - 1) / se;
        o.k = (1 - 3 * z * z) / se2;
        o.chi = -2 * z / se2;
        return o;
    }
    if (code == 2 || code == 3) {
        const double z = code == 2 ? r2 / se : r1 / se;
        // The formulas below take l as the slope of the log probability in z, positive for code 2
        // and negative for code 3, so one set serves both tails. For code 3 at z = 0, l is about
        // -0.798 and s is 0.798 / se: a higher index makes y >= y1 more likely.
        const double l = inv_mills_ratio(code == 2 ? 1.0 : -1.0, z);
        o.s = -l / se;
        o.h = (l * l + l * z) / se2;
        o.e = -l * z / se;
        o.k = (2 * l * z - l * z * z * z - l * l * z * z) / se2;
        o.chi = (l - l * z * z - l * l * z) / se2;
        return o;
    }
    const double zh = r2 / se, zl = r1 / se;
    const double P = normal_cdf(zh) - normal_cdf(zl);
    // Everything after this divides by P. An interval with practically no probability, reversed
    // limits or a NaN leaves here with the blocks as they were constructed.
    if (!(P > 1e-307)) return o;
    const double ph = xtre_gexp(-zh * zh / 2) / RT2PI, pl = xtre_gexp(-zl * zl / 2) / RT2PI;
    // Bq and Dq are the changes in the density and in z times the density across the interval,
    // relative to P. For limits -1 and 1 with index 0 and se 1, the densities cancel, so s = 0,
    // while Dq is about 0.709, giving h = 0.709 and e = -0.709.
    const double Bq = (ph - pl) / P, Dq = (zh * ph - zl * pl) / P;
    const double Aq = ((1 - zh * zh) * ph - (1 - zl * zl) * pl) / P;
    o.s = -Bq / se;
    o.h = (Bq * Bq + Dq) / se2;
    o.e = -Dq / se;
    // Second derivative of P over P, less the square of the first derivative of ln P, which is
    // o.e. Hence o.e must be set before this line and the next.
    o.k = -((zh * zh - 2) * zh * ph - (zl * zl - 2) * zl * pl) / (se2 * P) - o.e * o.e;
    o.chi = o.e * Bq / se + Aq / se2;
    return o;
}

namespace {

constexpr double M = XTRE_MISSING;
constexpr double PI = 3.141592653589793;
constexpr double SQRT_PI = 1.7724538509055160273;

bool check_break() { return xtre_poll_break(); }

// The cells an interval-regression evaluator reads.
struct intreg_cells {
    const xtre_settings *st = xtre_current;
    dsa_store *ds = dsa_sys.cur;
    const syntax_ctx *sc = &syntax_global;
    int K = 0;
    bool cons = false;
    int y2_var = 0;
    intreg_cells()
    {
        // K counts the regressors including any constant, so b[0] to b[K-1] are coefficients and
        // the two scales follow at K and K + 1.
        K = st->lnsig_index;
        cons = st->has_constant != 0;
        y2_var = xtre_column_data_var(sc, 1);
    }
    double cell(int v, int64_t obs) const { return expr_cell_number(v, obs); }
    double y1(int64_t t) const { return cell(st->depvar, t); }
    double y2(int64_t t) const { return cell(y2_var, t); }
    double xb(int64_t t) const { return xtre_xb_at(st, t); }
    int32_t code(int64_t t) const { return xtre_intreg_code(cell(st->cens_var, t)); }
    // Value of regressor k at observation t. The constant is the last one, K - 1, and is answered
    // without a data read; the others come from column k + 2, less their centre when centring is
    // on.
    double z(int k, int64_t t) const
    {
        if (cons && k == K - 1) return 1.0;
        return st->x_centre ? syn_value(sc, k + 2, t) - st->x_centre[k] : syn_value(sc, k + 2, t);
    }
    void put(int v, int64_t obs, double x) const
    {
        dsa_put_number(ds, v, static_cast<uint64_t>(obs), ds->typ[v - 1], x);
    }
    xtre_intreg_blocks terms(int64_t t, double u, double se) const
    {
        return xtre_intreg_terms(code(t), y1(t), y2(t), xb(t) + u, se);
    }
};

}  // namespace

// Fixed Gauss-Hermite rule over one panel, observations first to last inclusive. It adds to lnf, g
// and negH, so the caller sets their starting values. A value pass stores each node's likelihood,
// then one pass sums over nodes per observation and another over observations per node; the
// Hessian blocks combine the two sets. A break during the derivative blocks returns with g and
// negH partly filled.
int xtre_plain_intreg(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH)
{
    const intreg_cells c;
    const xtre_settings *st = c.st;
    // A count of points below 1 is no point (the sizes below take Q + 1).
    const int K = c.K, Q = std::max(st->n_quad, 0);
    const int64_t ms = setting_matsize();
    // The row stride is the matrix size setting, not K + 2. Only entries with row <= column are
    // written, here and in the adaptive evaluator.
    auto H = [&](int r, int col) -> double & { return negH[static_cast<int64_t>(r) * ms + col]; };
    const double omega = c.cell(st->pweight_var, first);
    // O is a log scale taken out before exponentiating and added back to the log. With S = -800
    // the exponential underflows to 0, but with O = -790 it is exp(-10), about 4.5e-5.
    const double O = st->logf_var >= 1 ? c.cell(st->logf_var, first) : 0;
    const double su = std::fabs(b[K]), se = std::fabs(b[K + 1]);
    // Chain rule for sigma = |b|: gradient and cross terms take the sign once per scale, and the
    // diagonal scale terms take it squared, so it drops out there.
    const double sgn_u = b[K] >= 0 ? 1 : -1, sgn_e = b[K + 1] >= 0 ? 1 : -1;
    const double rt2 = xtre_gsqrt(2.0);
    if (!(se > 0)) {
        *lnf = M;
        return interp.break_flag;
    }
    // Value pass: node q at x_q sigma_u sqrt(2).
    double C = 0;
    for (int q = 1; q <= Q; ++q) {
        if (check_break()) return interp.break_flag;
        const double wq = c.cell(st->weight_var, q), aq = c.cell(st->node_var, q) * (su * rt2);
        double S = 0;
        for (int64_t t = first; t <= last; ++t) S += xtre_intreg_ell(c.code(t), c.y1(t), c.y2(t), c.xb(t) + aq, se);
        // A missing sum gives this node likelihood 0 and leaves the other nodes in play, while an
        // overflowing exponential makes the whole panel missing.
        const double L = S >= M ? 0 : xtre_gexp(S - O);
        if (L >= M) {
            *lnf = M;
            return 0;
        }
        // Stored without its quadrature weight; vq multiplies the weight in later. The adaptive
        // evaluator stores the weighted term instead, so the two uses of this store are not
        // interchangeable.
        xtre_node_put(st, q, L);
        C += L * wq;
    }
    // C is a divisor throughout the derivatives. The negated test also catches a NaN, and Q = 0,
    // where C is still 0.
    if (!(C > 1e-307)) {
        *lnf = M;
        return 0;
    }
    const double add = (xtre_glog(C / xtre_gsqrt(PI)) + O) * omega;
    if (std::isnan(add)) {
        *lnf = M;
        return 0;
    }
    *lnf += add;
    if (todo == 0) return 0;
    auto node = [&](int q) { return c.cell(st->node_var, q) * (su * rt2); };
    // The node is sigma_u times this value, so rq is the derivative of the random effect in
    // sigma_u. It multiplies s once for the gradient and h twice for the second derivative.
    auto rq = [&](int q) { return rt2 * c.cell(st->node_var, q); };
    auto vq = [&](int q) { return c.cell(st->weight_var, q) * xtre_node_get(st, q); };
    // Observation pass: the nine per-observation sums.
    for (int64_t t = first; t <= last; ++t) {
        double S[9] = {};
        for (int q = 1; q <= Q; ++q) {
            const double v = vq(q), r = rq(q);
            const xtre_intreg_blocks o = c.terms(t, node(q), se);
            S[0] += v * o.s;
            S[1] += v * r * o.s;
            S[2] += v * o.e;
            S[3] += v * o.h;
            S[4] += v * r * o.h;
            // The chi and k sums are subtracted because they are plain second derivatives, while h
            // is already negated. Slots 3 to 8 therefore all enter the negative Hessian with a
            // plus sign.
            S[5] -= v * o.chi;
            S[6] += v * r * r * o.h;
            S[7] -= v * r * o.chi;
            S[8] -= v * o.k;
        }
        for (int i = 0; i < 9; ++i) xtre_obs_put(st, i, t, S[i]);
    }
    auto W = [&](int i, int64_t t) { return xtre_obs_get(st, i, t); };
    // Node sums P_qk, U_q and E_q, formed once per node in observation
    // order from one evaluation of the building blocks per observation.
    thread_local std::vector<double> node_sums;
    const size_t stride = static_cast<size_t>(K + 2);
    // The buffer stays with the thread and only grows, so it may hold values of an earlier panel.
    // Rows start at q = 1 and each is overwritten in full before it is read.
    if (node_sums.size() < static_cast<size_t>(Q + 1) * stride) node_sums.resize(static_cast<size_t>(Q + 1) * stride);
    for (int q = 1; q <= Q; ++q) {
        if (check_break()) return interp.break_flag;
        double *ns = node_sums.data() + static_cast<size_t>(q) * stride;
        const double a = node(q);
        double u = 0, e = 0;
        for (int k = 0; k < K; ++k) ns[k] = 0;
        for (int64_t t = first; t <= last; ++t) {
            const xtre_intreg_blocks o = c.terms(t, a, se);
            for (int k = 0; k < K; ++k) ns[k] += c.z(k, t) * o.s;
            u += o.s;
            e += o.e;
        }
        // Row layout: K coefficient scores, then the sigma_u score, then the sigma_e score of the
        // whole panel at this node. These cannot be rebuilt from the per-observation sums, since
        // the Hessian needs products of panel scores within one node.
        ns[K] = rq(q) * u;
        ns[K + 1] = e;
    }
    auto P_k = [&](int q, int k) { return node_sums[static_cast<size_t>(q) * stride + static_cast<size_t>(k)]; };
    auto U_E = [&](int q, double *U, double *E) {
        const double *ns = node_sums.data() + static_cast<size_t>(q) * stride;
        *U = ns[K];
        *E = ns[K + 1];
    };
    // Coefficient block.
    for (int j = 0; j < K; ++j) {
        double Gj = 0;
        // k must start at j: that first pass fills Gj, which the later columns of the row use.
        for (int k = j; k < K; ++k) {
            double U = 0, V = 0, G = 0;
            for (int64_t t = first; t <= last; ++t) {
                if (check_break()) return interp.break_flag;
                const double s0 = W(0, t), zj = c.z(j, t), zk = c.z(k, t);
                if (k == j) G += zj * s0 / C;
                U += zk * s0 / C;
                V += zj * zk * W(3, t) / C;
            }
            if (k == j) Gj = G;
            // The negative Hessian of ln C is the product of the gradients, plus the averaged
            // curvature, less the average over nodes of the products of scores. U * Gj + V gives
            // the first two parts and X the third.
            H(j, k) += (U * Gj + V) * omega;
            double X = 0;
            for (int q = 1; q <= Q; ++q) {
                if (check_break()) return interp.break_flag;
                X += vq(q) * P_k(q, j) * P_k(q, k) / C;
            }
            H(j, k) -= X * omega;
        }
        g[j] += omega * Gj;
    }
    // Derivatives of the panel's log likelihood in sigma_u and sigma_e, before sign and weight.
    // Both the cross and the scale block need them complete.
    double Ru = 0, Re = 0;
    for (int64_t t = first; t <= last; ++t) {
        Ru += W(1, t) / C;
        Re += W(2, t) / C;
    }
    // Cross block.
    for (int k = 0; k < K; ++k) {
        double U = 0, Vu = 0, Ve = 0;
        for (int64_t t = first; t <= last; ++t) {
            if (check_break()) return interp.break_flag;
            const double zk = c.z(k, t);
            U += zk * W(0, t) / C;
            Vu += zk * W(4, t) / C;
            Ve += zk * W(5, t) / C;
        }
        H(k, K) += (U * Ru + Vu) * sgn_u * omega;
        H(k, K + 1) += (U * Re + Ve) * sgn_e * omega;
        double Xu = 0, Xe = 0;
        for (int q = 1; q <= Q; ++q) {
            if (check_break()) return interp.break_flag;
            double Uq, Eq;
            U_E(q, &Uq, &Eq);
            const double P = P_k(q, k);
            Xu += vq(q) * P * Uq / C;
            Xe += vq(q) * P * Eq / C;
        }
        H(k, K) -= sgn_u * omega * Xu;
        H(k, K + 1) -= sgn_e * omega * Xe;
    }
    g[K] += omega * Ru * sgn_u;
    g[K + 1] += omega * Re * sgn_e;
    // Scale block.
    double Duu = Ru * Ru, Dee = Re * Re, Due = Re * Ru;
    for (int64_t t = first; t <= last; ++t) {
        if (check_break()) return interp.break_flag;
        Duu += W(6, t) / C;
        Dee += W(8, t) / C;
        Due += W(7, t) / C;
    }
    for (int q = 1; q <= Q; ++q) {
        if (check_break()) return interp.break_flag;
        double Uq, Eq;
        U_E(q, &Uq, &Eq);
        const double wq = c.cell(st->weight_var, q), Lq = xtre_node_get(st, q);
        Due -= Uq * wq * Eq * Lq / C;
        Duu -= Uq * wq * Uq * Lq / C;
        Dee -= Eq * wq * Eq * Lq / C;
    }
    H(K, K) += Duu * omega;
    H(K, K + 1) += sgn_e * sgn_u * Due * omega;
    H(K + 1, K + 1) += Dee * omega;
    return interp.break_flag;
}

int xtre_eval_intreg(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH,
                     double tau, double mu)
{
    // The exact pair tau = 1, mu = 0 selects the plain rule, whose nodes scale with sigma_u. It is
    // a marker and not a limiting case: the formula below would put the nodes at sqrt(2) times a,
    // without sigma_u.
    if (tau == 1.0 && mu == 0.0) {
        const int rc = xtre_plain_intreg(first, last, b, todo, lnf, g, negH);
        return rc ? rc : interp.break_flag;
    }
    const intreg_cells c;
    const xtre_settings *st = c.st;
    // A count of points below 1 is no point (the sizes below take Q + 1).
    const int K = c.K, Q = std::max(st->n_quad, 0);
    const int64_t ms = setting_matsize();
    auto H = [&](int r, int col) -> double & { return negH[static_cast<int64_t>(r) * ms + col]; };
    const double Wt = c.cell(st->pweight_var, first);
    const double F = st->logf_var >= 1 ? c.cell(st->logf_var, first) : 0;
    const double su = std::fabs(b[K]), se = std::fabs(b[K + 1]);
    const double sgn_u = b[K] >= 0 ? 1 : -1, sgn_e = b[K + 1] >= 0 ? 1 : -1;
    const double rt2 = std::sqrt(2.0);
    // Unlike the plain rule, this one divides by sigma_u in the normal density and in d_at, so a
    // zero is refused here as well.
    if (!(su > 0) || !(se > 0)) {
        *lnf = M;
        return interp.break_flag;
    }
    // The panel's inputs, read once.
    const int64_t T = last - first + 1;
    thread_local std::vector<double> in;  // y1, y2, xb, then the K regressors, each T long
    thread_local std::vector<int32_t> codes;
    // Stored column by column with stride T, which changes from panel to panel. With K = 2 and T =
    // 4, regressor 1 at the second observation is entry (3 + 1) * 4 + 1 = 17 of 20.
    if (in.size() < static_cast<size_t>((K + 3) * T)) in.resize(static_cast<size_t>((K + 3) * T));
    if (codes.size() < static_cast<size_t>(T)) codes.resize(static_cast<size_t>(T));
    for (int64_t t = 0; t < T; ++t) {
        codes[static_cast<size_t>(t)] = c.code(first + t);
        in[static_cast<size_t>(t)] = c.y1(first + t);
        in[static_cast<size_t>(T + t)] = c.y2(first + t);
        in[static_cast<size_t>(2 * T + t)] = c.xb(first + t);
    }
    auto ix = [&](int col, int64_t t) { return in[static_cast<size_t>(col * T + (t - first))]; };
    auto terms_at = [&](int64_t t, double u) {
        return xtre_intreg_terms(codes[static_cast<size_t>(t - first)], ix(0, t), ix(1, t), ix(2, t) + u, se);
    };
    auto Z = [&](int k, int64_t t) { return ix(3 + k, t); };
    auto u_at = [&](int m) { return rt2 * tau * c.cell(st->node_var, m) + mu; };
    // Derivative in sigma_u of the log of the normal density at u. The nodes here depend on tau
    // and mu but not on sigma_u, so that scale acts through the density alone and the observation
    // terms stay fixed.
    auto d_at = [&](double u) { return u * u / (su * su * su) - 1 / su; };
    // Value pass.
    double L = 0, A = 0, B = 0;
    for (int m = 1; m <= Q; ++m) {
        if (check_break()) return interp.break_flag;
        const double wm = c.cell(st->weight_var, m), am = c.cell(st->node_var, m);
        const double u = rt2 * tau * am + mu;
        double S = 0;
        for (int64_t t = first; t <= last; ++t)
            S += xtre_intreg_ell(codes[static_cast<size_t>(t - first)], ix(0, t), ix(1, t), ix(2, t) + u, se);
        const double Lm = S >= M ? 0 : xtre_gexp(S - F);
        if (Lm >= M) {
            *lnf = M;
            return 0;
        }
        // The exp(am * am) undoes the weight function built into the Hermite weights, and tau
        // comes from the change of variable. Check: mu = 0 and tau = su = 2 with am = 1 give u * u
        // / 8 = 1, the exponentials cancel, and fm = wm * Lm / sqrt(pi), the plain rule's term.
        const double fm = xtre_gexp(-u * u / (2 * su * su)) * tau * wm * xtre_gexp(am * am) / (SQRT_PI * su) * Lm;
        xtre_node_put(st, m, fm);
        const double dm = d_at(u);
        L += fm;
        A += fm * dm;
        // The bracket is the second derivative of the density in sigma_u over the density: the
        // derivative of dm plus its square. So A / L and B / L are the first and second
        // derivatives of the likelihood relative to itself.
        B += fm * (1 / (su * su) - 3 * u * u / (su * su * su * su) + dm * dm);
    }
    if (!(L > 1e-307)) {
        *lnf = M;
        return 0;
    }
    // No division by sqrt(pi) is needed, as each fm already contains it.
    const double add = Wt * (xtre_glog(L) + F);
    if (std::isnan(add)) {
        *lnf = M;
        return 0;
    }
    *lnf += add;
    if (todo == 0) return interp.break_flag;
    // The regressors are read only now, so a call for the value alone skips them. Z must not be
    // used before this point.
    for (int k = 0; k < K; ++k)
        for (int64_t t = 0; t < T; ++t) in[static_cast<size_t>((3 + k) * T + t)] = c.z(k, first + t);
    auto f_at = [&](int m) { return xtre_node_get(st, m); };
    auto Cv = [&](int i, int64_t t) { return xtre_obs_get(st, i, t); };
    // 1. sigma_u terms.
    g[K] += Wt * sgn_u * A / L;
    H(K, K) += Wt * ((A / L) * (A / L) - B / L);
    // 2. Observation pass: C1..C6.
    for (int64_t t = first; t <= last; ++t) {
        double C1 = 0, C2 = 0, C3 = 0, C4 = 0, C5 = 0, C6 = 0;
        for (int m = 1; m <= Q; ++m) {
            const double fm = f_at(m), u = u_at(m), dm = d_at(u);
            const xtre_intreg_blocks o = terms_at(t, u);
            C1 += fm * o.s;
            C2 += fm * o.h;
            C3 += fm * dm * o.s;
            C4 += fm * o.e;
            C5 += fm * o.chi;
            C6 += fm * o.k;
        }
        // Sum Cn goes to slot n - 1. C5 and C6 keep the sign of plain second derivatives, unlike
        // the plain rule's slots, so the blocks below subtract them.
        xtre_obs_put(st, 0, t, C1);
        xtre_obs_put(st, 1, t, C2);
        xtre_obs_put(st, 2, t, C3);
        xtre_obs_put(st, 3, t, C4);
        xtre_obs_put(st, 4, t, C5);
        xtre_obs_put(st, 5, t, C6);
    }
    // Node sums S_k(m) = sum_t x_tk s_tm and E(m) = sum_t e_tm, formed
    // once per node in observation order for every block below.
    thread_local std::vector<double> node_sums;
    const size_t stride = static_cast<size_t>(K + 1);
    if (node_sums.size() < static_cast<size_t>(Q + 1) * stride) node_sums.resize(static_cast<size_t>(Q + 1) * stride);
    for (int m = 1; m <= Q; ++m) {
        if (check_break()) return interp.break_flag;
        double *ns = node_sums.data() + static_cast<size_t>(m) * stride;
        const double u = u_at(m);
        double E = 0;
        for (int k = 0; k < K; ++k) ns[k] = 0;
        for (int64_t t = first; t <= last; ++t) {
            const xtre_intreg_blocks o = terms_at(t, u);
            E += o.e;
            for (int k = 0; k < K; ++k) ns[k] += Z(k, t) * o.s;
        }
        ns[K] = E;
    }
    auto S_k = [&](int m, int k) { return node_sums[static_cast<size_t>(m) * stride + static_cast<size_t>(k)]; };
    auto E_m = [&](int m) { return node_sums[static_cast<size_t>(m) * stride + static_cast<size_t>(K)]; };
    // 3. Coefficient pairs.
    for (int r = 0; r < K; ++r) {
        double Gr = 0;
        // As in the plain rule, i starts at r so that Gr is complete before the other columns use
        // it.
        for (int i = r; i < K; ++i) {
            double Ui = 0, V = 0, X = 0;
            for (int64_t t = first; t <= last; ++t) {
                if (check_break()) return interp.break_flag;
                const double c1 = Cv(0, t), xi = Z(i, t), xr = Z(r, t);
                Ui += xi * c1 / L;
                if (i == r) Gr += xr * c1 / L;
                V += xi * xr * Cv(1, t) / L;
            }
            H(r, i) += Wt * (Ui * Gr + V);
            for (int m = 1; m <= Q; ++m) X += S_k(m, i) * S_k(m, r) * f_at(m) / L;
            H(r, i) -= Wt * X;
        }
        g[r] += Wt * Gr;
    }
    // 4. Coefficients by sigma.
    for (int j = 0; j < K; ++j) {
        double Gj = 0, Ge = 0, Tj = 0, Rj = 0, Y = 0;
        for (int64_t t = first; t <= last; ++t) {
            if (check_break()) return interp.break_flag;
            const double xj = Z(j, t);
            Gj += xj * Cv(0, t) / L;
            Ge += Cv(3, t) / L;
            Tj += xj * Cv(2, t) / L;
            Rj += xj * Cv(4, t) / L;
        }
        // Tj needs no node sums: dm is the same for all observations of a node, so summing dm
        // times s per observation first gives the same total.
        H(j, K) -= Wt * sgn_u * (Tj - (A / L) * Gj);
        H(j, K + 1) -= Wt * sgn_e * (Rj - Gj * Ge);
        for (int m = 1; m <= Q; ++m) Y += E_m(m) * S_k(m, j) * f_at(m) / L;
        // The sigma_e entry also needs the products of panel scores within a node, which the
        // per-observation sums in Rj lack.
        H(j, K + 1) -= Wt * sgn_e * Y;
    }
    // 5. sigma_e terms.
    double Ge = 0, Ke = 0;
    for (int64_t t = first; t <= last; ++t) {
        if (check_break()) return interp.break_flag;
        Ge += Cv(3, t) / L;
        Ke += Cv(5, t) / L;
    }
    H(K + 1, K + 1) += Wt * (Ge * Ge - Ke);
    g[K + 1] += Wt * sgn_e * Ge;
    // Only the gradient product of the two scales is added here; the node part follows as M1.
    // Likewise M2 completes the sigma_e diagonal begun two statements above.
    H(K, K + 1) += Wt * sgn_u * sgn_e * (A / L) * Ge;
    // 6. sigma cross terms.
    double M1 = 0, M2 = 0;
    for (int m = 1; m <= Q; ++m) {
        if (check_break()) return interp.break_flag;
        const double fm = f_at(m), u = u_at(m), dm = d_at(u), E = E_m(m);
        // No curvature term joins M1, because sigma_u enters only the density and sigma_e only the
        // observation terms.
        M1 -= E * dm * fm / L;
        M2 -= E * E * fm / L;
    }
    H(K, K + 1) += Wt * sgn_u * sgn_e * M1;
    H(K + 1, K + 1) += Wt * M2;
    return interp.break_flag;
}
