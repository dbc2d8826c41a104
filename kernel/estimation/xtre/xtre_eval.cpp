// The adaptive evaluators: one frame (likelihood stage over the nodes,
// the variance terms, the per-observation sums, the fixed-part gradient,
// Hessian and cross terms) and per family the observation's log density
// with its first derivative and minus its second derivative in eta.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/xtre/xtre_eval.h"

#include <cmath>
#include <vector>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/xtre/xtre_integrand.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/estimation/xtre/xtre_thread.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/core/break_poll.h"

// Phi(s x) and phi(x) both underflow far enough into the tail, which would leave 0/0, so past 30
// the ratio comes from the tail expansion instead. Nested in g = 1/x^2 it expands to |x| / (1 - g
// + 3g^2 - 15g^3 + 105g^4 - 945g^5). With s = 1 and x = -40, g is 0.000625, the divisor about
// 0.999376 and the result about 40.025, slightly above |x| as the true ratio is.
double inv_mills_ratio(double s, double x)
{
    if (s * x < -30) {
        const double g = 1 / (x * x);
        return s * std::fabs(x) / (1 - g * (1 - 3 * g * (1 - 5 * g * (1 - 7 * g * (1 - 9 * g)))));
    }
    // The divisor is sqrt(2 pi). The sign s leaves phi unchanged, since phi is even, but picks the
    // tail in Phi(s x) and gives the result its sign.
    const double phi = std::exp(-0.5 * x * x) / 2.5066282746310002;
    return s * phi / normal_cdf(s * x);
}

namespace {

// Serves both as the value stored for a failed panel and as a threshold: a sum or exponential at
// or above it counts as missing.
constexpr double M = XTRE_MISSING;
constexpr double SQRT_PI = 1.7724538509055160273;

// One observation's values at the current point.
struct obs_vals {
    // xb is the linear prediction without the random effect, q the outcome's sign and y the
    // outcome itself. The binary families use q and ignore y, while Poisson uses y and ignores q.
    double xb, q, y;
};

// Both outcomes share one formula because the logistic distribution is symmetric: E = exp(-q eta),
// and the outcome's probability is 1/(1 + E). With q = 1 and eta = 0, E is 1, so ell is ln 0.5, fp
// is 0.5 and r is 0.25. r needs no sign of its own because q squared is 1.
struct logit_terms {
    static double ell(const obs_vals &o, double a)
    {
        const double E = xtre_gexp(-o.q * (o.xb + a));
        return std::log(1 / (1 + E));
    }
    static double fp(const obs_vals &o, double a)
    {
        const double E = xtre_gexp(-o.q * (o.xb + a));
        return o.q * E / (1 + E);
    }
    static double r(const obs_vals &o, double a)
    {
        const double E = xtre_gexp(-o.q * (o.xb + a));
        return E / ((1 + E) * (1 + E));
    }
};

struct probit_terms {
    static double ell(const obs_vals &o, double a) { return lnnormal_cdf(o.q * (o.xb + a)); }
    static double fp(const obs_vals &o, double a) { return inv_mills_ratio(o.q, o.xb + a); }
    static double r(const obs_vals &o, double a)
    {
        const double eta = o.xb + a, l = inv_mills_ratio(o.q, eta);
        // The score l has derivative -l (l + eta) for either sign, so this is minus the second
        // derivative. At eta = 0 with q = 1, l is about 0.798 and r about 0.637.
        return l * (l + eta);
    }
};

// Not symmetric in the outcome, so the two cases are separate: a success has probability 1 -
// exp(-exp(eta)), and any q other than 1 is treated as a failure with log probability -exp(eta).
struct cloglog_terms {
    static double ell(const obs_vals &o, double a)
    {
        const double eta = o.xb + a;
        if (o.q == 1) {
            const double P = 1 - xtre_gexp(-xtre_gexp(eta));
            // Missing stands for ln 0 here. The likelihood stage turns a panel sum at or above
            // missing into a likelihood of 0 for that node.
            return P <= 0 ? M : std::log(P);
        }
        return -xtre_gexp(eta);
    }
    static double fp(const obs_vals &o, double a)
    {
        const double eta = o.xb + a;
        // A success whose probability is 0 in double precision takes the
        // score at its limit 1 (and r at 0): the quotient would be x/0
        // there, and the node adds nothing to the likelihood anyway.
        if (o.q == 1) {
            const double d = 1 - xtre_gexp(-xtre_gexp(eta));
            return d == 0 ? 1 : xtre_gexp(eta - xtre_gexp(eta)) / d;
        }
        return -xtre_gexp(eta);
    }
    static double r(const obs_vals &o, double a)
    {
        if (o.q == 1 && 1 - xtre_gexp(-xtre_gexp(o.xb + a)) == 0) return 0;
        const double f = fp(o, a);
        // One expression covers both outcomes. For a failure f is -exp(eta), so the bracket
        // shrinks to -1 and the result is exp(eta); for a success it is minus the derivative of
        // the quotient in fp.
        return f * (xtre_gexp(o.xb + a) - 1 + f);
    }
};

struct poisson_terms {
    static double ell(const obs_vals &o, double a)
    {
        const double eta = o.xb + a;
        // The factorial term does not depend on a, so it drops out of fp and r, but the reported
        // log likelihood needs it.
        return o.y * eta - xtre_gexp(eta) - xtre_lnfact(o.y);
    }
    static double fp(const obs_vals &o, double a) { return o.y - xtre_gexp(o.xb + a); }
    static double r(const obs_vals &o, double a) { return xtre_gexp(o.xb + a); }
};

// Per-call views of the record's variables.
struct frame {
    // n is both the number of fixed-part coefficients and the index of ln sigma^2 in b, g and
    // negH. When cons is set, the constant is the last fixed-part coefficient, n - 1.
    const xtre_settings *st;
    dsa_store *s;
    const syntax_ctx *sc;
    int n;
    bool cons;
    obs_vals at(int64_t t) const
    {
        obs_vals o;
        o.xb = xtre_xb_at(st, t);
        // The conditional applies to the whole || expression: with neither source of a sign, q is
        // 1.
        o.q = xtre_tio || st->sign_var >= 1 ? xtre_sign_at(st, t) : 1;
        o.y = st->depvar >= 1 ? expr_cell_number(st->depvar, t) : 0;
        return o;
    }
    double x(int j, int64_t t) const
    {
        // The constant has no column in the varlist, so it is answered before syn_value is asked.
        // Columns there count from 1: with n = 3 and a constant, j = 0 and 1 read columns 1 and 2,
        // and j = 2 gives 1.
        if (cons && j == n - 1) return 1;
        return syn_value(sc, j + 1, t);
    }
    void put(int v, int64_t obs, double val) const
    {
        dsa_put_number(s, v, static_cast<uint64_t>(obs), s->typ[v - 1], val);
    }
};

bool polled_break() { return xtre_poll_break(); }

// Writes the panel's integral as h = sum of C_k over nodes a_k, then obtains every derivative of
// ln h from sums weighted by the same C_k. The likelihood stage must run first because it stores
// the C_k that later stages read back. lnf, g and negH are added to as the stages finish, so a
// Break in a late stage leaves them partly updated and the caller must discard them on a nonzero
// return.
template <typename Fam>
int eval_panel(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH,
               double shat, double hh, xtre_noadapt_fn noadapt, bool probit, bool poll_obs_points)
{
    // 1. Hand-off of an unadapted panel.
    if (shat == 1 && hh == 0) {
        if (int rc = noadapt(first, last, b, todo, lnf, g, negH)) return rc;
        return interp.break_flag;
    }
    // 2. Panel constants.
    const xtre_settings *st = xtre_current;
    frame fr{st, dsa_sys.cur, &syntax_global, st->lnsig_index, st->has_constant != 0};
    const int n = fr.n;
    const int64_t ms = setting_matsize();
    const double wp = expr_cell_number(st->pweight_var, first);
    // Fp is a log scale taken off before exponentiating and added back to ln h, so it cancels from
    // the result. With S = -800, exp(S) is 0 in double precision; with Fp = -795 the node gets
    // exp(-5) and ln h + Fp restores the level.
    const double Fp = st->logf_var >= 1 ? expr_cell_number(st->logf_var, first) : 0;
    const double theta = b[n], s2 = xtre_gexp(theta), sigma = std::sqrt(s2);
    const int Q = st->n_quad;
    // Nodes and weights are read from cells 1..Q of dataset variables, so Q cannot exceed the
    // number of observations. Testing Q < 1 first keeps the unsigned cast from seeing a negative
    // value.
    if (Q < 1 || static_cast<uint64_t>(Q) > dsa_nobs(fr.s)) {
        *lnf = M;
        return interp.break_flag;
    }
    const double r2 = std::sqrt(2.0);
    auto node = [&](int k) { return r2 * shat * expr_cell_number(st->node_var, k) + hh; };
    // The derivative in sigma of the log of the normal density at a. With sigma = 1 and a = 2 it
    // is 4 - 1 = 3.
    auto Dk = [&](double a) { return a * a / (sigma * sigma * sigma) - 1 / sigma; };
    // The panel's inputs are read once: the outcome and linear prediction
    // here, the regressors before the derivative stages.
    const int64_t T = last - first + 1;
    thread_local std::vector<obs_vals> ov;
    thread_local std::vector<double> Z;  // Z[j T + t]
    // The buffers outlive the call and only grow, so entries past this panel's length may belong
    // to an earlier panel; index them only through the accessors below, which subtract first.
    if (ov.size() < static_cast<size_t>(T)) ov.resize(static_cast<size_t>(T));
    for (int64_t t = 0; t < T; ++t) ov[static_cast<size_t>(t)] = fr.at(first + t);
    auto O = [&](int64_t t) -> const obs_vals & { return ov[static_cast<size_t>(t - first)]; };
    auto X = [&](int j, int64_t t) { return Z[static_cast<size_t>(j) * static_cast<size_t>(T) + static_cast<size_t>(t - first)]; };
    // 3. Likelihood stage.
    double h = 0, Y = 0, K = 0;
    // The three sums are the integral h, its first derivative in sigma (Y) and its second
    // derivative in sigma (K).
    for (int k = 1; k <= Q; ++k) {
        if (polled_break()) return interp.break_flag;
        const double xk = expr_cell_number(st->node_var, k), wk = expr_cell_number(st->weight_var, k);
        const double a = r2 * shat * xk + hh;
        double S = 0;
        for (int64_t t = first; t <= last; ++t) S += Fam::ell(O(t), a);
        const double L = S >= M ? 0 : xtre_gexp(S - Fp);
        // An overflowing node makes the whole running total missing and returns at once, before
        // any derivative of this panel is added.
        if (L >= M) {
            *lnf = M;
            return interp.break_flag;
        }
        // The change of variable to a = sqrt(2) shat x + hh contributes sqrt(2) shat and exp(x^2),
        // the latter undoing the weight function built into Gauss-Hermite weights. The sqrt(2)
        // cancels against the normal density's 1/(sqrt(2 pi) sigma), leaving sqrt(pi) sigma below.
        const double C = xtre_gexp(xk * xk) * wk * shat * xtre_gexp(-(a * a) / (2 * s2)) * L / (SQRT_PI * sigma);
        const double D = Dk(a);
        // The density's second derivative in sigma divided by the density: D squared plus the
        // derivative of D, which is 1/s2 - 3 a^2 / s2^2.
        const double E = 1 / s2 - 3 * a * a / (s2 * s2) + D * D;
        xtre_node_put(st, k, C);
        h += C;
        Y += C * D;
        K += C * E;
    }
    // 4. The panel's log likelihood.
    if (h <= 1e-307) {
        *lnf = M;
        return interp.break_flag;
    }
    *lnf += wp * (std::log(h) + Fp);
    // 5. The variance terms (probit adds them also when todo is 0).
    auto variance_terms = [&]() {
        // Chain rule from sigma to theta = ln sigma^2, where d sigma / d theta is sigma / 2. The
        // second derivative of sigma in theta, sigma / 4, gives the last term below. With sigma =
        // 2, Y/h = 0.5 and K/h = 1, a panel of weight 1 adds 0.5 to g and -0.75 - 0.25 = -1 to
        // negH.
        g[n] += wp * (sigma / 2) * Y / h;
        negH[static_cast<int64_t>(n) * ms + n] +=
            wp * ((sigma / 2) * (sigma / 2) * ((Y / h) * (Y / h) - K / h) - (sigma / 4) * Y / h);
    };
    if (probit) variance_terms();
    if (todo == 0) return interp.break_flag;
    if (!probit) variance_terms();
    if (Z.size() < static_cast<size_t>(n) * static_cast<size_t>(T)) Z.resize(static_cast<size_t>(n) * static_cast<size_t>(T));
    for (int j = 0; j < n; ++j)
        for (int64_t t = 0; t < T; ++t) Z[static_cast<size_t>(j) * static_cast<size_t>(T) + static_cast<size_t>(t)] = fr.x(j, first + t);
    thread_local std::vector<double> Wv;
    if (Wv.size() < static_cast<size_t>(3 * T)) Wv.resize(static_cast<size_t>(3 * T));
    // 6. Per-observation sums over the nodes.
    const int wu = 0, wr = probit || !poll_obs_points ? 1 : 2, wv = probit || !poll_obs_points ? 2 : 4;
    for (int64_t t = first; t <= last; ++t) {
        const obs_vals &o = O(t);
        double U = 0, R = 0, V = 0;
        for (int k = 1; k <= Q; ++k) {
            if (poll_obs_points && polled_break()) return interp.break_flag;
            const double a = node(k), C = xtre_node_get(st, k), D = Dk(a);
            const double f = Fam::fp(o, a);
            // U, R and V are still unnormalised; the later stages divide by h, which turns them
            // into averages over the nodes.
            U += C * f;
            R += C * Fam::r(o, a);
            V += C * D * f;
        }
        xtre_obs_put(st, wu, t, U);
        xtre_obs_put(st, wr, t, R);
        xtre_obs_put(st, wv, t, V);
        // Read back as stored, for the passes below.
        Wv[static_cast<size_t>(t - first)] = xtre_obs_get(st, wu, t);
        Wv[static_cast<size_t>(T + (t - first))] = xtre_obs_get(st, wr, t);
        Wv[static_cast<size_t>(2 * T + (t - first))] = xtre_obs_get(st, wv, t);
    }
    auto Wu = [&](int64_t t) { return Wv[static_cast<size_t>(t - first)]; };
    auto Wr = [&](int64_t t) { return Wv[static_cast<size_t>(T + (t - first))]; };
    auto Wvv = [&](int64_t t) { return Wv[static_cast<size_t>(2 * T + (t - first))]; };
    // 7. The fixed-part gradient.
    thread_local std::vector<double> G;
    // Must be cleared on each call, since the buffer still holds the previous panel's gradient.
    G.assign(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
        double sum = 0;
        for (int64_t t = first; t <= last; ++t) {
            if (polled_break()) return interp.break_flag;
            sum += X(j, t) * Wu(t);
        }
        // Kept without the panel weight because the Hessian and cross terms need the plain
        // derivative of ln h; wp is applied once, as each term is added.
        G[static_cast<size_t>(j)] = (1 / h) * sum;
        g[j] += wp * G[static_cast<size_t>(j)];
    }
    // 8. The fixed-part negative Hessian, upper triangle. The node sums
    // P_j(k) = sum_t x_tj f_tk are formed once per node, in observation
    // order, so each pair reads them instead of recomputing them.
    thread_local std::vector<double> P;
    // One spare row lets the node number k, which starts at 1, index rows directly: with n = 3,
    // node 5 starts at element 15.
    P.assign(static_cast<size_t>(Q + 1) * static_cast<size_t>(n), 0.0);
    for (int k = 1; k <= Q; ++k) {
        if (polled_break()) return interp.break_flag;
        const double a = node(k);
        double *Pk = P.data() + static_cast<size_t>(k) * static_cast<size_t>(n);
        for (int64_t t = first; t <= last; ++t) {
            const double f = Fam::fp(O(t), a);
            for (int j = 0; j < n; ++j) Pk[j] += X(j, t) * f;
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int l = j; l < n; ++l) {
            double xr = 0;
            for (int64_t t = first; t <= last; ++t) {
                if (polled_break()) return interp.break_flag;
                // The curvature part: Wr already holds the node-weighted sum of r for the
                // observation, so no node loop is needed here.
                xr += X(j, t) * X(l, t) * Wr(t);
            }
            double ca = 0;
            for (int k = 1; k <= Q; ++k) {
                const double *Pk = P.data() + static_cast<size_t>(k) * static_cast<size_t>(n);
                ca += xtre_node_get(st, k) * Pk[j] * Pk[l];
            }
            // Minus the second derivative of ln h is G_j G_l minus h's own second derivative over
            // h. The latter is the node sum of C P_j P_l, which is ca, less the curvature sum xr,
            // hence the opposite signs.
            negH[static_cast<int64_t>(j) * ms + l] +=
                wp * (G[static_cast<size_t>(j)] * G[static_cast<size_t>(l)] + (1 / h) * xr - (1 / h) * ca);
        }
    }
    // 9. The cross terms with ln sigma^2.
    for (int j = 0; j < n; ++j) {
        double xv = 0;
        for (int64_t t = first; t <= last; ++t) {
            if (polled_break()) return interp.break_flag;
            xv += X(j, t) * Wvv(t);
        }
        // Lands in column n of row j, which keeps to the upper triangle. The factor sigma / 2
        // again converts a derivative in sigma into one in ln sigma^2.
        negH[static_cast<int64_t>(j) * ms + n] +=
            wp * (sigma / 2) * ((Y / h) * G[static_cast<size_t>(j)] - (1 / h) * xv);
    }
    return interp.break_flag;
}

}  // namespace

int xtre_eval_probit(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH,
                     double shat, double hh)
{
    return eval_panel<probit_terms>(first, last, b, todo, lnf, g, negH, shat, hh, xtre_eval_probit_noadapt, true,
                                    false);
}

int xtre_eval_logit(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH,
                    double shat, double hh)
{
    // The last flag makes logit poll for a Break at each node of the per-observation sums, and
    // also moves its R and V sums to work variables 2 and 4 instead of 1 and 2.
    return eval_panel<logit_terms>(first, last, b, todo, lnf, g, negH, shat, hh, xtre_eval_logit_noadapt, false,
                                   true);
}

int xtre_eval_cloglog(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH,
                      double shat, double hh)
{
    return eval_panel<cloglog_terms>(first, last, b, todo, lnf, g, negH, shat, hh, xtre_eval_cloglog_noadapt, false,
                                     false);
}

int xtre_eval_poisson(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH,
                      double shat, double hh)
{
    return eval_panel<poisson_terms>(first, last, b, todo, lnf, g, negH, shat, hh, xtre_eval_poisson_noadapt, false,
                                     false);
}
