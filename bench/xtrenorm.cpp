// Benchmark of _XTRENORM probit and logit over 20,000 panels of 10
// observations, 5 covariates and the default 8 points: seconds per fit
// (with the rho grid, nolog), seconds per evaluation (a fit with
// norefine iterate(0) makes exactly one evaluation with derivatives, plus
// the set-up), and the evaluation against a hand-written loop over plain
// arrays that makes the same node products and derivative sums (value
// pass, the five per-observation sums, each node's cross sums once, the
// coefficient, cross and theta blocks). Target: at most 3 times the loop.
// The command is serial by design.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_newton.h"
#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/estimation/xtre/xtre_quad.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/data/store/varname.h"

namespace {

// N is 200,000 rows. The panels are equal in length and stored one after another, so panel p
// covers rows p * T to p * T + T - 1.
constexpr int64_t PANELS = 20000, T = 10, N = PANELS * T;
// Q has to equal the command's default number of points, because the command lines built in main
// never pass one.
constexpr int KX = 5, Q = 8;
// Parameter order is the KX slopes, the constant, then theta, so B[KX + 1] = -0.5 is the theta
// given to the hand loop.
const double B[KX + 2] = {0.3, -0.2, 0.1, 0.25, -0.15, 0.1, -0.5};

// The outcome y must be coded +1 or -1. s is the first derivative of ell in z and h is minus the
// second; at y = 1, z = 0 they are 0.5 and 0.25.
struct logit_f {
    static double ell(double y, double z) { return std::log(1 / (1 + std::exp(-y * z))); }
    static double s(double y, double z) { return y / (std::exp(y * z) + 1); }
    static double h(double y, double z)
    {
        const double sv = s(y, z), e = std::exp(z);
        return sv * (sv + (e - 1) / (e + 1));
    }
};

// Same contract as logit_f, so hand_panel can take either type: h is again minus the second
// derivative, here s * (s + z).
struct probit_f {
    static double cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
    static double ell(double y, double z) { return std::log(cdf(y * z)); }
    static double s(double y, double z) { return y * std::exp(-0.5 * z * z) / 2.5066282746310002 / cdf(y * z); }
    static double h(double y, double z)
    {
        const double sv = s(y, z);
        return sv * (sv + z);
    }
};

// One panel's plain-rule passes over arrays: x holds KX covariate columns
// of n observations each, then the constant; g and H of K + 1.
template <typename F>
double hand_panel(const double *xb, const double *sg, const double *x, int64_t n, int64_t f, const double *node,
                  const double *wt, double theta, double *g, double *H)
{
    // K counts the coefficients with the constant, and S adds theta; S is also the row stride of
    // H.
    const int K = KX + 1, S = K + 1;
    auto xv = [&](int j, int64_t t) { return j == K - 1 ? 1.0 : x[j * n + t]; };
    // theta is the logit of rho, which keeps rho between 0 and 1. At theta = -0.5, E is 0.6065,
    // rho 0.3775 and A, the factor that scales the nodes, 1.1014.
    const double E = std::exp(theta), rho = E / (E + 1), A = std::sqrt(2 * rho / (1 - rho));
    double L[Q], C = 0;
    for (int q = 0; q < Q; ++q) {
        double sum = 0;
        for (int64_t t = f; t < f + T; ++t) sum += F::ell(sg[t], xb[t] + A * node[q]);
        // Logs are summed over the panel before exponentiating. Ten observations of probability
        // 0.5 give exp(-6.93), about 0.00098.
        L[q] = std::exp(sum);
        C += L[q] * wt[q];
    }
    const double lnf = std::log(C / std::sqrt(M_PI));
    // rho1 and rho2 are the first and second derivatives of rho in theta; A1 and A2 below are
    // those of A in rho. The theta blocks chain the two pairs together.
    const double rho1 = rho / (E + 1), rho2 = (E - E * E) / ((E + 1) * (E + 1) * (E + 1));
    const double A1 = 1 / std::sqrt(2 * rho * (1 - rho) * (1 - rho) * (1 - rho));
    const double A2 = (4 * rho - 1) / std::sqrt(8 * rho * rho * rho * std::pow(1 - rho, 5));
    double S1[T], S2[T], S3[T], S4[T], S5[T];
    // These sums run over the nodes for one observation, weighted by wt * L and not yet divided by
    // C; the division comes where they are used. S1 and S2 serve the coefficients, S3 to S5 the
    // derivatives in rho.
    for (int64_t t = 0; t < T; ++t) {
        double a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0;
        for (int q = 0; q < Q; ++q) {
            const double z = xb[f + t] + A * node[q], v = wt[q] * L[q], r = A1 * node[q];
            const double sv = F::s(sg[f + t], z), hv = F::h(sg[f + t], z);
            a1 += v * sv;
            a2 += v * hv;
            a3 += v * r * sv;
            a4 += v * r * hv;
            a5 += v * (r * r * hv - A2 * node[q] * sv);
        }
        S1[t] = a1, S2[t] = a2, S3[t] = a3, S4[t] = a4, S5[t] = a5;
    }
    // Here the sum runs over observations within one node: P is that node's score for each
    // coefficient, Pt its score for rho. Their products need whole-panel totals, which the
    // per-observation sums cannot supply.
    double P[Q][KX + 1], Pt[Q];
    for (int q = 0; q < Q; ++q) {
        for (int k = 0; k < K; ++k) P[q][k] = 0;
        Pt[q] = 0;
        for (int64_t t = f; t < f + T; ++t) {
            const double sv = F::s(sg[t], xb[t] + A * node[q]);
            for (int k = 0; k < K; ++k) P[q][k] += xv(k, t) * sv;
            Pt[q] += A1 * node[q] * sv;
        }
    }
    for (int j = 0; j < K; ++j) {
        double Gj = 0;
        // Starting at k = j fills only the upper triangle of H, and it makes Gj ready before any
        // later k uses it.
        for (int k = j; k < K; ++k) {
            double U = 0, V = 0, G = 0;
            for (int64_t t = 0; t < T; ++t) {
                if (k == j) G += xv(j, f + t) * S1[t] / C;
                U += xv(k, f + t) * S1[t] / C;
                V += xv(j, f + t) * xv(k, f + t) * S2[t] / C;
            }
            if (k == j) Gj = G;
            double X = 0;
            for (int q = 0; q < Q; ++q) X += wt[q] * L[q] * P[q][j] * P[q][k] / C;
            // Minus the second derivative of the log of a weighted sum: the product of the two
            // scores, plus the mean curvature, less the mean product of node scores.
            H[j * S + k] += U * Gj + V - X;
        }
        // g and H accumulate over panels for minus the log likelihood, so the score is subtracted.
        // The caller must zero both first.
        g[j] -= Gj;
    }
    double R = 0, S5s = 0;
    for (int64_t t = 0; t < T; ++t) R += S3[t] / C, S5s += S5[t] / C;
    for (int k = 0; k < K; ++k) {
        double U = 0, V = 0, X = 0;
        for (int64_t t = 0; t < T; ++t) {
            U += xv(k, f + t) * S1[t] / C;
            V += xv(k, f + t) * S4[t] / C;
        }
        for (int q = 0; q < Q; ++q) X += wt[q] * L[q] * P[q][k] * Pt[q] / C;
        H[k * S + K] += (U * R + V) * rho1 - rho1 * X;
    }
    g[K] -= R * rho1;
    // D is the second derivative of the panel's log likelihood in rho. The change to theta
    // multiplies it by rho1 squared and adds R * rho2.
    double D = -(R * R + S5s);
    for (int q = 0; q < Q; ++q) D += wt[q] * L[q] * Pt[q] * Pt[q] / C;
    H[K * S + K] -= rho1 * rho1 * D + R * rho2;
    return lnf;
}

template <typename F>
double hand_eval(const std::vector<double> &xb, const std::vector<double> &sg, const std::vector<double> &X,
                 const double *gx, const double *gw, double *sink)
{
    return best_time(3, [&]() {
        // Fresh zeroed totals for each timed pass, since hand_panel only adds to them.
        std::vector<double> g(KX + 2, 0.0), H((KX + 2) * (KX + 2), 0.0);
        double total = 0;
        for (int64_t p = 0; p < PANELS; ++p)
            total += hand_panel<F>(xb.data(), sg.data(), X.data(), N, p * T, gx, gw, B[KX + 1], g.data(), H.data());
        *sink += total + g[0] + H[0];
    });
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ksettings.matsize = 400;
    if (!bench_add_y_x(s, KX)) return 1;
    if (dsa_add_var(s, ST_LONG, "id", "%12.0g") || dsa_add_var(s, ST_DOUBLE, "one", "%10.0g") ||
        dsa_add_var(s, ST_DOUBLE, "gq", "%10.0g") || dsa_add_var(s, ST_DOUBLE, "gv", "%10.0g"))
        return 1;
    dsa_mirror_load(s);
    std::vector<double> xb, sg, X;
    // The literal 8 depends on the order in which the variables were added: after y, x1 to x5 and
    // id, one is the eighth.
    bench_re_rows(s, N, T, KX, B, &xb, &sg, &X, [s](int64_t o, double, double, bench_uniform &) {
        dsa_put_double(s, 8, static_cast<uint64_t>(o), 1);
    });
    interp.committed_vars = static_cast<int32_t>(s->K);
    // The rule the command builds, for the hand loop.
    double gx[Q], gw[Q];
    {
        xtre_settings rule;
        rule.n_quad = Q;
        rule.node_var = varname_find_exact("gq");
        rule.weight_var = varname_find_exact("gv");
        // The rule is a local object, so the global pointer is set just for this call and cleared
        // before the return code is tested.
        xtre_current = &rule;
        const int rc = xtre_gauss_hermite_vars();
        xtre_current = nullptr;
        if (rc) return 1;
        for (int q = 0; q < Q; ++q) {
            // Observations count from 1, so node q sits in row q + 1 of gq, and its weight in the
            // same row of gv.
            gx[q] = expr_cell_number(rule.node_var, q + 1);
            gw[q] = expr_cell_number(rule.weight_var, q + 1);
        }
    }
    std::string bm = "matrix b = (";
    // to_string writes six decimals, which holds these two-decimal values in full, so the command
    // and the hand loop evaluate at the same point.
    for (int j = 0; j < KX + 2; ++j) bm += (j ? ", " : "") + std::to_string(B[j]);
    // The 7 is KX + 2 written out and must change with KX.
    if (timed(bm + ")") < 0 || timed("matrix b0 = J(1, 7, 0)") < 0) return 1;
    set_processors(1);
    std::printf("_XTRENORM: %lld panels of %lld observations, %d covariates, %d points\n",
                static_cast<long long>(PANELS), static_cast<long long>(T), KX, Q);
    const uint32_t k0 = s->K;
    double sink = 0;
    for (const char *fam : {"probit", "logit"}) {
        const std::string common = std::string("_XTRENORM y x1-x5, i(id) w(one) ") + fam + " nolog";
        const double fit = best_of(common + " b(b0)", s, k0);
        if (fit < 0) return 1;
        const int iters = bench_last_iterations();
        // This run starts at b, where the hand loop also evaluates; the full fit above starts from
        // zeros.
        const double one = best_of(common + " b(b) norefine iterate(0)", s, k0);
        if (one < 0) return 1;
        const double base = fam[0] == 'p' ? hand_eval<probit_f>(xb, sg, X, gx, gw, &sink)
                                          : hand_eval<logit_f>(xb, sg, X, gx, gw, &sink);
        std::printf("%-8s fit %8.3f s (%d iterations)\n", fam, fit, iters);
        char what[64];
        std::snprintf(what, sizeof what, "%s, one evaluation", fam);
        print_ratio(what, one, base, "hand loop");
    }
    std::printf("(hand loop checksum %.6g)\n", sink);
    return 0;
}
