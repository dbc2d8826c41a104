// The non-adaptive evaluators: the value pass over the nodes, the
// observation pass with its five per-observation sums, and the coefficient,
// cross and theta blocks of the derivatives, each sum formed in the order
// of observations or nodes and divided by the panel's likelihood term by
// term.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/xtre/xtre_plain.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/xtre/xtre_eval.h"
#include "kernel/estimation/xtre/xtre_integrand.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/estimation/xtre/xtre_thread.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr double M = XTRE_MISSING;
constexpr double PI = 3.141592653589793;

// y is the +-1 outcome code of sign_var, or for Poisson the count.
struct plain_logit_terms {
    static constexpr bool count = false;
    static double ell(double y, double z) { return xtre_glog(1 / (1 + xtre_gexp(-y * z))); }
    static double s(double y, double z) { return y / (xtre_gexp(y * z) + 1); }
    static double h(double y, double z)
    {
        const double sv = s(y, z), e = xtre_gexp(z);
        return sv * (sv + (e - 1) / (e + 1));
    }
};

struct plain_probit_terms {
    static constexpr bool count = false;
    static double ell(double y, double z) { return lnnormal_cdf(y * z); }
    static double s(double y, double z) { return inv_mills_ratio(y, z); }
    static double h(double y, double z)
    {
        const double sv = s(y, z);
        return sv * (sv + z);
    }
};

struct plain_cloglog_terms {
    static constexpr bool count = false;
    static double ell(double y, double z)
    {
        const double mu = xtre_gexp(z);
        if (y == 1) return xtre_glog(1 - xtre_gexp(-mu));
        return -mu;
    }
    // A success where 1 - exp(-mu) is 0 in double precision takes the
    // score at its limit 1 as mu goes to 0 (and so h 0): the quotient
    // would be x/0 there, and the node's likelihood is 0 anyway.
    static double s(double y, double z)
    {
        const double mu = xtre_gexp(z);
        if (y == 1) {
            const double d = 1 - xtre_gexp(-mu);
            return d == 0 ? 1 : xtre_gexp(z - mu) / d;
        }
        return -mu;
    }
    static double h(double y, double z)
    {
        const double sv = s(y, z), mu = xtre_gexp(z);
        if (y == 1 && 1 - xtre_gexp(-mu) == 0) return 0;
        return sv * (sv + (mu - 1));
    }
};

struct plain_poisson_terms {
    static constexpr bool count = true;
    static double ell(double y, double z) { return y * z - xtre_gexp(z) - xtre_lnfact(y); }
    static double s(double y, double z) { return y - xtre_gexp(z); }
    static double h(double, double z) { return xtre_gexp(z); }
};

bool check_break() { return xtre_poll_break(); }

template <typename Fam>
int plain_panel(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH)
{
    const xtre_settings *st = xtre_current;
    const syntax_ctx *sc = &syntax_global;
    // A count of points below 1 is no point (the buffer takes Q + 1 nodes).
    const int K = st->lnsig_index, Q = std::max(st->n_quad, 0);
    const bool cons = st->has_constant != 0;
    const int64_t ms = setting_matsize();
    auto y_at = [&](int64_t t) {
        if (Fam::count) return expr_cell_number(st->depvar, t);
        return xtre_sign_at(st, t);
    };
    auto xb_at = [&](int64_t t) { return xtre_xb_at(st, t); };
    const double *centre = st->x_centre;
    auto z_at = [&](int k, int64_t t) {
        if (cons && k == K - 1) return 1.0;
        return centre ? syn_value(sc, k + 1, t) - centre[k] : syn_value(sc, k + 1, t);
    };
    auto cell = [&](int v, int64_t obs) { return expr_cell_number(v, obs); };
    auto H = [&](int r, int c) -> double & { return negH[static_cast<int64_t>(r) * ms + c]; };
    // Variance transform: A = sqrt(2) sigma_u.
    const double theta = b[K], E = xtre_gexp(theta), rho = E / (E + 1);
    const double A = xtre_gsqrt(2 * rho / (1 - rho));
    // The passes read each input once per panel: the rule and the node
    // terms by node, the outcome, the linear prediction and the
    // regressors by observation, and the node sums P_k(q) of z_k s and
    // P_theta(q) of r_q s, each formed in observation order as before.
    const int64_t T = last - first + 1;
    thread_local std::vector<double> buf;
    const size_t need = static_cast<size_t>(5 * (Q + 1) + (Q + 1) * (K + 1) + T * (K + 7));
    if (buf.size() < need) buf.resize(need);
    double *xq = buf.data(), *wq = xq + (Q + 1), *Lq = wq + (Q + 1), *aq_ = Lq + (Q + 1);
    double *rq_ = aq_ + (Q + 1), *P = rq_ + (Q + 1);  // P[q (K + 1) + k], k = K for theta
    double *yv = P + static_cast<int64_t>(Q + 1) * (K + 1), *xbv = yv + T, *Z = xbv + T;  // Z[k T + t]
    double *W = Z + static_cast<int64_t>(K) * T;  // the five sums, W[i T + t]
    for (int64_t t = 0; t < T; ++t) {
        yv[t] = y_at(first + t);
        xbv[t] = xb_at(first + t);
    }
    // Value pass.
    const double omega = cell(st->pweight_var, first);
    const double O = st->logf_var >= 1 ? cell(st->logf_var, first) : 0;
    double C = 0;
    for (int q = 1; q <= Q; ++q) {
        if (check_break()) return interp.break_flag;
        const double wt = cell(st->weight_var, q), aq = A * cell(st->node_var, q);
        double S = 0;
        for (int64_t t = 0; t < T; ++t) S += Fam::ell(yv[t], xbv[t] + aq);
        const double L = S >= M ? 0 : xtre_gexp(S - O);
        if (L >= M) {
            *lnf = M;
            return interp.break_flag;
        }
        xtre_node_put(st, q, L);
        C += L * wt;
    }
    if (C <= 1e-307) {
        *lnf = M;
        return interp.break_flag;
    }
    *lnf += (xtre_glog(C / xtre_gsqrt(PI)) + O) * omega;
    if (todo == 0) return interp.break_flag;
    for (int64_t t = 0; t < T; ++t)
        for (int k = 0; k < K; ++k) Z[k * T + t] = z_at(k, first + t);
    // Derivative constants.
    const double rho1 = rho / (E + 1);
    const double rho2 = (xtre_gexp(theta) - xtre_gexp(2 * theta)) / ((E + 1) * (E + 1) * (E + 1));
    const double A1 = 1 / xtre_gsqrt(2 * rho * (1 - rho) * (1 - rho) * (1 - rho));
    const double A2 = (4 * rho - 1) / xtre_gsqrt(8 * rho * rho * rho * std::pow(1 - rho, 5));
    for (int q = 1; q <= Q; ++q) {
        xq[q] = cell(st->node_var, q);
        wq[q] = cell(st->weight_var, q);
        Lq[q] = xtre_node_get(st, q);
        aq_[q] = A * xq[q];
        rq_[q] = A1 * xq[q];
    }
    // Observation pass: S1, S2, S5, S3, S4 into work variables 0..4.
    const int w_s1 = 0, w_s2 = 1, w_s5 = 2, w_s3 = 3, w_s4 = 4;
    for (int64_t t = 0; t < T; ++t) {
        const double y = yv[t], xb = xbv[t];
        double S1 = 0, S2 = 0, S3 = 0, S4 = 0, S5 = 0;
        for (int q = 1; q <= Q; ++q) {
            const double z = xb + aq_[q], v = wq[q] * Lq[q], r = rq_[q], x = xq[q];
            const double s = Fam::s(y, z), h = Fam::h(y, z);
            S1 += v * s;
            S2 += v * h;
            S3 += v * r * s;
            S4 += v * r * h;
            S5 += v * (r * r * h - A2 * x * s);
        }
        const double sums[5] = {S1, S2, S5, S3, S4};
        for (int i = 0; i < 5; ++i) {
            xtre_obs_put(st, i, first + t, sums[i]);
            W[i * T + t] = xtre_obs_get(st, i, first + t);
        }
    }
    // Node cross sums, family terms computed once per node and observation.
    for (int q = 1; q <= Q; ++q) {
        if (check_break()) return interp.break_flag;
        double *Pq = P + static_cast<int64_t>(q) * (K + 1);
        for (int k = 0; k <= K; ++k) Pq[k] = 0;
        const double a = aq_[q], r = rq_[q];
        for (int64_t t = 0; t < T; ++t) {
            const double sv = Fam::s(yv[t], xbv[t] + a);
            for (int k = 0; k < K; ++k) Pq[k] += Z[k * T + t] * sv;
            Pq[K] += r * sv;
        }
    }
    auto P_k = [&](int q, int k) { return P[static_cast<int64_t>(q) * (K + 1) + k]; };
    auto P_theta = [&](int q) { return P[static_cast<int64_t>(q) * (K + 1) + K]; };
    const double *W1 = W + w_s1 * T, *W2 = W + w_s2 * T, *W3 = W + w_s3 * T, *W4 = W + w_s4 * T, *W5 = W + w_s5 * T;
    // Coefficient block.
    for (int j = 0; j < K; ++j) {
        if (check_break()) return interp.break_flag;
        const double *zj_ = Z + j * T;
        double Gj = 0;
        for (int k = j; k < K; ++k) {
            const double *zk_ = Z + k * T;
            double U = 0, V = 0, G = 0;
            for (int64_t t = 0; t < T; ++t) {
                const double s1 = W1[t], zj = zj_[t], zk = zk_[t];
                if (k == j) G += zj * s1 / C;
                U += zk * s1 / C;
                V += zj * zk * W2[t] / C;
            }
            if (k == j) Gj = G;
            H(j, k) += (U * Gj + V) * omega;
            double X = 0;
            for (int q = 1; q <= Q; ++q) X += wq[q] * Lq[q] * P_k(q, j) * P_k(q, k) / C;
            H(j, k) -= X * omega;
        }
        g[j] += omega * Gj;
    }
    double R = 0;
    for (int64_t t = 0; t < T; ++t) R += W3[t] / C;
    // Cross block.
    for (int k = 0; k < K; ++k) {
        if (check_break()) return interp.break_flag;
        const double *zk_ = Z + k * T;
        double U = 0, V = 0;
        for (int64_t t = 0; t < T; ++t) {
            const double zk = zk_[t];
            U += zk * W1[t] / C;
            V += zk * W4[t] / C;
        }
        H(k, K) += (U * R + V) * rho1 * omega;
        double X = 0;
        for (int q = 1; q <= Q; ++q) X += wq[q] * Lq[q] * P_k(q, k) * P_theta(q) / C;
        H(k, K) -= rho1 * omega * X;
    }
    g[K] += omega * R * rho1;
    // Theta block.
    if (check_break()) return interp.break_flag;
    double S5 = 0;
    for (int64_t t = 0; t < T; ++t) S5 += W5[t] / C;
    double D = -(R * R + S5);
    for (int q = 1; q <= Q; ++q) {
        const double Pt = P_theta(q);
        D += wq[q] * Lq[q] * Pt * Pt / C;
    }
    H(K, K) -= (rho1 * rho1 * D + R * rho2) * omega;
    return interp.break_flag;
}

}  // namespace

int xtre_plain_logit(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return plain_panel<plain_logit_terms>(first, last, b, todo, lnf, g, negH);
}

int xtre_plain_probit(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return plain_panel<plain_probit_terms>(first, last, b, todo, lnf, g, negH);
}

int xtre_plain_cloglog(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return plain_panel<plain_cloglog_terms>(first, last, b, todo, lnf, g, negH);
}

int xtre_plain_poisson(int64_t first, int64_t last, const double *b, int todo, double *lnf, double *g, double *negH)
{
    return plain_panel<plain_poisson_terms>(first, last, b, todo, lnf, g, negH);
}
