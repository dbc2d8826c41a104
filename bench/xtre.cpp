// Benchmark of _GetAdap ... logit over 100,000 panels of 10 observations
// and 5 covariates at processors 1 and 8, against a hand-written loop over
// plain arrays (each observation's linear prediction and +-1 outcome)
// that makes the same number of value, first- and second-derivative passes
// over each panel as the command's mode search, counted in a run of the
// search with counting callbacks. A value pass forms the panel's log
// likelihood sum, a first-derivative pass its derivative sum, a
// second-derivative pass both derivative sums; the integrand's first
// derivative calls the value, the second both. Targets: at most 3 times
// the loop on one thread, and at least 5 times faster with 8 processors
// than with 1.
//
// Then _XTLLCalc logit over PANELS_LL panels of 10 observations (the first
// argument sets another panel count), 5 covariates and 12 points, todo 1,
// under noadapt and madapt, at processors 1 and 8, against a hand-written
// loop over plain arrays that forms the plain rule's node sums and
// derivative passes (value pass, the five per-observation sums, the
// coefficient block with its pair terms, the cross and the theta block) in
// the command's order, and for madapt a loop that runs the posterior-moment
// iteration and the adaptive rule's passes likewise. Targets: at most 2.5
// times the loop on one thread (noadapt and madapt), and at least 5 times
// faster with 8 processors than with 1.
// The seconds of the other four families follow.
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_newton.h"
#include "bench/bench_util.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/estimation/xtre/xtre_adapt.h"
#include "kernel/estimation/xtre/xtre_integrand.h"
#include "kernel/estimation/xtre/xtre_mode.h"
#include "kernel/estimation/xtre/xtre_quad.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/data/store/varname.h"

namespace {

constexpr int64_t PANELS = 100000, T = 10, N = PANELS * T, T_MAX = 10;
constexpr int KX = 5;
const double B[KX + 2] = {0.3, -0.2, 0.1, 0.25, -0.15, 0.1, -0.5};

struct counts {
    int64_t value = 0, d1 = 0, d2 = 0;
};
std::vector<counts> per_panel;

int count_value(double x, double *out, xtre_panel *p)
{
    ++per_panel[static_cast<size_t>((p->first_obs - 1) / T)].value;
    return xtre_integrand_logit(x, out, p);
}
int count_d1(double x, double *out, xtre_panel *p)
{
    ++per_panel[static_cast<size_t>((p->first_obs - 1) / T)].d1;
    return xtre_integrand_logit_d1(x, out, p);
}
int count_d2(double x, double *out, xtre_panel *p)
{
    ++per_panel[static_cast<size_t>((p->first_obs - 1) / T)].d2;
    return xtre_integrand_logit_d2(x, out, p);
}

// y (1), x1..x5 (2..6), id (7); the hand loop's linear predictions and
// signs.
bool make_data(dsa_store *s, std::vector<double> *xb, std::vector<double> *sg)
{
    if (!bench_add_y_x(s, KX)) return false;
    if (dsa_add_var(s, ST_LONG, "id", "%12.0g")) return false;
    if (dsa_add_var(s, ST_DOUBLE, "hh", "%10.0g") || dsa_add_var(s, ST_DOUBLE, "sh", "%10.0g")) return false;
    dsa_mirror_load(s);
    bench_re_rows(s, N, T, KX, B, xb, sg, nullptr, [](int64_t, double, double, bench_uniform &) {});
    interp.committed_vars = static_cast<int32_t>(s->K);
    return true;
}

// The hand loop: per panel the counted passes, each over its T plain
// values at a point that moves from pass to pass.
double hand_loop(const std::vector<double> &xb, const std::vector<double> &sg, double *sink)
{
    const double sigma = std::exp(B[KX + 1] / 2);
    return best_time(3, [&]() {
        double acc = 0;
        for (int64_t p = 0; p < PANELS; ++p) {
            const counts &c = per_panel[static_cast<size_t>(p)];
            const int64_t nv = c.value + c.d1 + 2 * c.d2, n1 = c.d1 + c.d2, n2 = c.d2;
            const double *z = xb.data() + p * T, *s = sg.data() + p * T;
            double x = -1;
            for (int64_t k = 0; k < nv; ++k, x += 0.01) {
                double S = 0;
                for (int t = 0; t < T; ++t) S += -std::log1p(std::exp(-s[t] * (z[t] + x)));
                acc += std::exp(S - x * x / (2 * sigma * sigma));
            }
            for (int64_t k = 0; k < n1; ++k, x += 0.01) {
                double S1 = 0;
                for (int t = 0; t < T; ++t) {
                    const double e = std::exp(-s[t] * (z[t] + x));
                    S1 += s[t] * e / (1 + e);
                }
                acc += S1;
            }
            for (int64_t k = 0; k < n2; ++k, x += 0.01) {
                double S1 = 0, S2 = 0;
                for (int t = 0; t < T; ++t) {
                    const double e = std::exp(-s[t] * (z[t] + x)), h = 1 / (1 + e);
                    S1 += s[t] * h * e;
                    S2 += -e * h * h;
                }
                acc += S1 + S2;
            }
        }
        *sink = acc;
    });
}

constexpr int64_t PANELS_LL = 1000000;
constexpr int QL = 12;

// The plain-rule passes of one logit panel over arrays: x holds KX
// covariate columns of n observations each, then the constant.
double hand_plain(const double *xb, const double *sg, const double *x, int64_t n, int64_t f, int64_t T,
                  const double *node, const double *wt, double theta, double *g, double *H)
{
    const int K = KX + 1;
    auto xv = [&](int j, int64_t t) { return j == K - 1 ? 1.0 : x[j * n + t]; };
    auto ell = [](double y, double z) { return std::log(1 / (1 + std::exp(-y * z))); };
    auto sc = [](double y, double z) { return y / (std::exp(y * z) + 1); };
    auto hc = [&](double y, double z) {
        const double sv = sc(y, z), e = std::exp(z);
        return sv * (sv + (e - 1) / (e + 1));
    };
    const double E = std::exp(theta), rho = E / (E + 1), A = std::sqrt(2 * rho / (1 - rho));
    double L[QL], C = 0;
    for (int q = 0; q < QL; ++q) {
        double S = 0;
        for (int64_t t = f; t < f + T; ++t) S += ell(sg[t], xb[t] + A * node[q]);
        L[q] = std::exp(S);
        C += L[q] * wt[q];
    }
    const double lnf = std::log(C / std::sqrt(M_PI));
    const double rho1 = rho / (E + 1), rho2 = (E - E * E) / ((E + 1) * (E + 1) * (E + 1));
    const double A1 = 1 / std::sqrt(2 * rho * (1 - rho) * (1 - rho) * (1 - rho));
    const double A2 = (4 * rho - 1) / std::sqrt(8 * rho * rho * rho * std::pow(1 - rho, 5));
    double S1[T_MAX], S2[T_MAX], S3[T_MAX], S4[T_MAX], S5[T_MAX];
    for (int64_t t = 0; t < T; ++t) {
        double a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0;
        for (int q = 0; q < QL; ++q) {
            const double z = xb[f + t] + A * node[q], v = wt[q] * L[q], r = A1 * node[q];
            const double sv = sc(sg[f + t], z), hv = hc(sg[f + t], z);
            a1 += v * sv;
            a2 += v * hv;
            a3 += v * r * sv;
            a4 += v * r * hv;
            a5 += v * (r * r * hv - A2 * node[q] * sv);
        }
        S1[t] = a1, S2[t] = a2, S3[t] = a3, S4[t] = a4, S5[t] = a5;
    }
    // Each node's cross sums once: P[q][k] of x_k s and Pt[q] of r_q s.
    double Pq[QL][KX + 1], Pt[QL];
    for (int q = 0; q < QL; ++q) {
        for (int k = 0; k < K; ++k) Pq[q][k] = 0;
        Pt[q] = 0;
        for (int64_t t = f; t < f + T; ++t) {
            const double sv = sc(sg[t], xb[t] + A * node[q]);
            for (int k = 0; k < K; ++k) Pq[q][k] += xv(k, t) * sv;
            Pt[q] += A1 * node[q] * sv;
        }
    }
    auto P = [&](int q, int k) { return Pq[q][k]; };
    auto Pth = [&](int q) { return Pt[q]; };
    for (int j = 0; j < K; ++j) {
        double Gj = 0;
        for (int k = j; k < K; ++k) {
            double U = 0, V = 0, G = 0;
            for (int64_t t = 0; t < T; ++t) {
                if (k == j) G += xv(j, f + t) * S1[t] / C;
                U += xv(k, f + t) * S1[t] / C;
                V += xv(j, f + t) * xv(k, f + t) * S2[t] / C;
            }
            if (k == j) Gj = G;
            H[j * K + k] += U * Gj + V;
            double X = 0;
            for (int q = 0; q < QL; ++q) X += wt[q] * L[q] * P(q, j) * P(q, k) / C;
            H[j * K + k] -= X;
        }
        g[j] += Gj;
    }
    double R = 0;
    for (int64_t t = 0; t < T; ++t) R += S3[t] / C;
    for (int k = 0; k < K; ++k) {
        double U = 0, V = 0;
        for (int64_t t = 0; t < T; ++t) {
            U += xv(k, f + t) * S1[t] / C;
            V += xv(k, f + t) * S4[t] / C;
        }
        H[k * K + K] += (U * R + V) * rho1;
        double X = 0;
        for (int q = 0; q < QL; ++q) X += wt[q] * L[q] * P(q, k) * Pth(q) / C;
        H[k * K + K] -= rho1 * X;
    }
    g[K] += R * rho1;
    double S5s = 0;
    for (int64_t t = 0; t < T; ++t) S5s += S5[t] / C;
    double D = -(R * R + S5s);
    for (int q = 0; q < QL; ++q) {
        const double p = Pth(q);
        D += wt[q] * L[q] * p * p / C;
    }
    H[K * K + K] -= rho1 * rho1 * D + R * rho2;
    return lnf;
}

// The madapt passes of one logit panel over arrays: the posterior-moment
// iteration from mean 0 and standard deviation 1 until both settle
// (relative change at most 2^-17, as the kernel's), then the adaptive
// rule's value pass and derivative passes at that mean and standard
// deviation, each node's cross sums formed once.
double hand_madapt(const double *xb, const double *sg, const double *x, int64_t n, int64_t f, int64_t T,
                   const double *node, const double *wt, double theta, double *g, double *H)
{
    const int K = KX + 1;
    auto xv = [&](int j, int64_t t) { return j == K - 1 ? 1.0 : x[j * n + t]; };
    auto ell = [](double y, double z) { return std::log(1 / (1 + std::exp(-y * z))); };
    auto fp = [](double y, double z) {
        const double e = std::exp(-y * z);
        return y * e / (1 + e);
    };
    auto rr = [](double y, double z) {
        const double e = std::exp(-y * z);
        return e / ((1 + e) * (1 + e));
    };
    const double s2 = std::exp(theta), sigma = std::sqrt(s2), r2 = std::sqrt(2.0);
    const double tol = std::ldexp(1.0, -17);
    double mu = 0, sd = 1, mu_old = -1, sd_old = 0;
    for (int pass = 0; pass < 1000; ++pass) {
        if (!(std::fabs((mu - mu_old) / mu) > tol) && !(std::fabs((sd - sd_old) / sd) > tol)) break;
        mu_old = mu;
        sd_old = sd;
        double S0 = 0, S1 = 0, S2 = 0;
        for (int q = 0; q < QL; ++q) {
            const double u = mu + r2 * sd * node[q];
            double S = 0;
            for (int64_t t = f; t < f + T; ++t) S += ell(sg[t], xb[t] + u);
            const double v = std::exp(S) * std::exp(-u * u / (2 * s2)) / (std::sqrt(2 * M_PI) * sigma);
            const double om = r2 * sd * wt[q] * std::exp(node[q] * node[q]) * v;
            S0 += om;
            S1 += om * u;
            S2 += om * u * u;
        }
        mu = S1 / S0;
        sd = std::sqrt(S2 / S0 - mu * mu);
    }
    double a[QL], C[QL], h = 0, Y = 0, Kk = 0;
    auto Dk = [&](double v) { return v * v / (sigma * sigma * sigma) - 1 / sigma; };
    for (int q = 0; q < QL; ++q) {
        a[q] = r2 * sd * node[q] + mu;
        double S = 0;
        for (int64_t t = f; t < f + T; ++t) S += ell(sg[t], xb[t] + a[q]);
        C[q] = std::exp(node[q] * node[q]) * wt[q] * sd * std::exp(-(a[q] * a[q]) / (2 * s2)) * std::exp(S) /
               (std::sqrt(M_PI) * sigma);
        const double D = Dk(a[q]);
        h += C[q];
        Y += C[q] * D;
        Kk += C[q] * (1 / s2 - 3 * a[q] * a[q] / (s2 * s2) + D * D);
    }
    const double lnf = std::log(h);
    g[K] += (sigma / 2) * Y / h;
    H[K * (K + 1) + K] += (sigma / 2) * (sigma / 2) * ((Y / h) * (Y / h) - Kk / h) - (sigma / 4) * Y / h;
    double U[T_MAX], R[T_MAX], V[T_MAX];
    for (int64_t t = 0; t < T; ++t) {
        double u = 0, r = 0, v = 0;
        for (int q = 0; q < QL; ++q) {
            const double z = xb[f + t] + a[q], fv = fp(sg[f + t], z);
            u += C[q] * fv;
            r += C[q] * rr(sg[f + t], z);
            v += C[q] * Dk(a[q]) * fv;
        }
        U[t] = u, R[t] = r, V[t] = v;
    }
    double G[KX + 1];
    for (int j = 0; j < K; ++j) {
        double sum = 0;
        for (int64_t t = 0; t < T; ++t) sum += xv(j, f + t) * U[t];
        G[j] = sum / h;
        g[j] += G[j];
    }
    double P[QL][KX + 1];
    for (int q = 0; q < QL; ++q) {
        for (int j = 0; j < K; ++j) P[q][j] = 0;
        for (int64_t t = f; t < f + T; ++t) {
            const double fv = fp(sg[t], xb[t] + a[q]);
            for (int j = 0; j < K; ++j) P[q][j] += xv(j, t) * fv;
        }
    }
    for (int j = 0; j < K; ++j)
        for (int l = j; l < K; ++l) {
            double xr = 0, ca = 0;
            for (int64_t t = 0; t < T; ++t) xr += xv(j, f + t) * xv(l, f + t) * R[t];
            for (int q = 0; q < QL; ++q) ca += C[q] * P[q][j] * P[q][l];
            H[j * (K + 1) + l] += G[j] * G[l] + xr / h - ca / h;
        }
    for (int j = 0; j < K; ++j) {
        double xw = 0;
        for (int64_t t = 0; t < T; ++t) xw += xv(j, f + t) * V[t];
        H[j * (K + 1) + K] += (sigma / 2) * ((Y / h) * G[j] - xw / h);
    }
    return lnf;
}

// The likelihood section: grows the dataset to the panel count, adds the
// outcomes of the other families, and times the command.
int lnf_section(dsa_store *s, int64_t panels)
{
    const int64_t NL = panels * T;
    if (static_cast<int64_t>(dsa_nobs(s)) < NL && dsa_add_obs(s, NL - static_cast<int64_t>(dsa_nobs(s)), 1)) return 1;
    for (const char *v : {"xl", "one", "ll", "hl", "sl", "yc", "ya", "yz", "cv", "xi"})
        if (dsa_add_var(s, ST_DOUBLE, v, "%10.0g")) return 1;
    dsa_mirror_load(s);
    auto vi = [](const char *n) { return varname_find_exact(n); };
    const int vxl = vi("xl"), vone = vi("one"), vyc = vi("yc"), vya = vi("ya"), vyz = vi("yz"), vcv = vi("cv"),
              vxi = vi("xi"), vhl = vi("hl"), vsl = vi("sl");
    std::vector<double> xb, sg, X;
    bench_re_rows(s, NL, T, KX, B, &xb, &sg, &X, [&](int64_t o, double z, double re, bench_uniform &u) {
        dsa_put_double(s, vxl, static_cast<uint64_t>(o), z);
        dsa_put_double(s, vone, static_cast<uint64_t>(o), 1);
        dsa_put_double(s, vyc, static_cast<uint64_t>(o), std::floor(std::exp(0.3 * z + re) * (u() + 1)));
        const double lat = z + re + u();
        dsa_put_double(s, vya, static_cast<uint64_t>(o), std::floor(lat * 2) / 2);
        dsa_put_double(s, vyz, static_cast<uint64_t>(o), std::floor(lat * 2) / 2 + 0.5);
        dsa_put_double(s, vcv, static_cast<uint64_t>(o), 1 + static_cast<double>(o % 4));
        dsa_put_double(s, vxi, static_cast<uint64_t>(o), z);
        dsa_put_double(s, vhl, static_cast<uint64_t>(o), 0);
        dsa_put_double(s, vsl, static_cast<uint64_t>(o), 1);
    });
    interp.committed_vars = static_cast<int32_t>(s->K);
    std::string bm = "matrix bl = (";
    for (int j = 0; j < KX + 2; ++j) bm += (j ? ", " : "") + std::to_string(B[j]);
    if (timed(bm + ")") < 0) return 1;
    std::string bi = "matrix bi = (";
    for (int j = 0; j < KX + 1; ++j) bi += std::to_string(B[j]) + ", ";
    if (timed(bi + ".8, .7)") < 0) return 1;
    // The hand loop, one thread, on the kernel's 12-point rule.
    double gx[QL], gw[QL];
    {
        if (dsa_add_var(s, ST_DOUBLE, "gq", "%10.0g") || dsa_add_var(s, ST_DOUBLE, "gv", "%10.0g")) return 1;
        dsa_mirror_load(s);
        xtre_settings rule;
        rule.n_quad = QL;
        rule.node_var = vi("gq");
        rule.weight_var = vi("gv");
        xtre_current = &rule;
        const int rc = xtre_gauss_hermite_vars();
        xtre_current = nullptr;
        if (rc) return 1;
        for (int q = 0; q < QL; ++q) {
            gx[q] = expr_cell_number(rule.node_var, q + 1);
            gw[q] = expr_cell_number(rule.weight_var, q + 1);
        }
        interp.committed_vars = static_cast<int32_t>(s->K);
    }
    double sink = 0;
    const double base = best_time(1, [&]() {
        std::vector<double> g(KX + 2, 0.0), H((KX + 2) * (KX + 2), 0.0);
        double total = 0;
        for (int64_t p = 0; p < panels; ++p)
            total += hand_plain(xb.data(), sg.data(), X.data(), NL, p * T, T, gx, gw, B[KX + 1], g.data(), H.data());
        sink = total + g[0] + H[0];
    });
    const double base_m = best_time(1, [&]() {
        std::vector<double> g(KX + 2, 0.0), H((KX + 2) * (KX + 2), 0.0);
        double total = 0;
        for (int64_t p = 0; p < panels; ++p)
            total += hand_madapt(xb.data(), sg.data(), X.data(), NL, p * T, T, gx, gw, B[KX + 1], g.data(), H.data());
        sink += total + g[0] + H[0];
    });
    std::printf("hand loop, 1 thread: noadapt %.3f s, madapt %.3f s\n", base, base_m);
    std::printf("_XTLLCalc: %lld panels of %lld observations, %d points, todo 1\n", static_cast<long long>(panels),
                static_cast<long long>(T), QL);
    const uint32_t k0 = s->K;
    const std::string common = " x1-x5 in 1/" + std::to_string(NL) + ", w(one) lnf(ll) g(G) negH(NH) ivar(id) ";
    for (const char *rule : {"noadapt", "shat(sl) hh(hl) madapt"}) {
        const std::string cmd = "_XTLLCalc y" + common + "xbeta(xl) b(bl) " + rule + " logit";
        double t[2] = {};
        const int procs[2] = {1, 8};
        for (int c = 0; c < 2; ++c) {
            set_processors(procs[c]);
            t[c] = timed(cmd);
            dsa_drop_vars_after(s, k0, 0);
            dsa_mirror_load(s);
            interp.committed_vars = static_cast<int32_t>(s->K);
            if (t[c] < 0) return 1;
            char what[64];
            std::snprintf(what, sizeof what, "logit %s, processors %d", rule[0] == 'n' ? "noadapt" : "madapt",
                          procs[c]);
            print_ratio(what, t[c], rule[0] == 'n' ? base : base_m, "hand loop, 1 thread");
        }
        char what[64];
        std::snprintf(what, sizeof what, "logit %s, processors 1 / 8", rule[0] == 'n' ? "noadapt" : "madapt");
        print_speedup(what, t[0], t[1]);
    }
    // The other families: seconds at processors 1 and 8 (noadapt).
    struct fam {
        const char *name, *dep, *xb, *b, *word;
    } fams[] = {{"probit", "y", "xl", "bl", "probit"},
                {"cloglog", "y", "xl", "bl", "cloglog"},
                {"poisson", "yc", "xl", "bl", "poisson"},
                {"intreg", "ya yz", "xi", "bi", "intreg cvar(cv)"}};
    for (const fam &f : fams) {
        const std::string cmd = std::string("_XTLLCalc ") + f.dep + common + "xbeta(" + f.xb + ") b(" + f.b +
                                ") noadapt " + f.word;
        for (int P : {1, 8}) {
            set_processors(P);
            const double t = timed(cmd);
            dsa_drop_vars_after(s, k0, 0);
            dsa_mirror_load(s);
            interp.committed_vars = static_cast<int32_t>(s->K);
            if (t < 0) return 1;
            std::printf("%-10s noadapt, processors %d %8.3f s\n", f.name, P, t);
        }
    }
    std::printf("(hand loop checksum %.6g)\n", sink);
    set_processors(1);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ksettings.matsize = 400;
    std::vector<double> xb, sg;
    if (!make_data(s, &xb, &sg)) return 1;
    std::string bm = "matrix b = (";
    for (int j = 0; j < KX + 2; ++j) bm += (j ? ", " : "") + std::to_string(B[j]);
    if (timed(bm + ")") < 0) return 1;
    const std::string cmd = "_GetAdap y x1-x5, shat(sh) hh(hh) ivar(id) b(b) logit";
    std::printf("%s: %lld panels of %lld observations\n", cmd.c_str(), static_cast<long long>(PANELS),
                static_cast<long long>(T));
    // The passes the search makes, counted panel by panel on the serial
    // path with the command's own linear predictions.
    set_processors(1);
    if (dsa_add_var(s, ST_DOUBLE, "zb", "%10.0g") || dsa_add_var(s, ST_LONG, "sg", "%12.0g")) return 1;
    dsa_mirror_load(s);
    const int zb = varname_find_exact("zb"), sv = varname_find_exact("sg");
    for (int64_t o = 1; o <= N; ++o) {
        dsa_put_double(s, zb, static_cast<uint64_t>(o), xb[static_cast<size_t>(o - 1)]);
        dsa_put_long(s, sv, static_cast<uint64_t>(o), static_cast<int32_t>(sg[static_cast<size_t>(o - 1)]));
    }
    per_panel.assign(static_cast<size_t>(PANELS), counts{});
    std::vector<xtre_span> table;
    for (int64_t p = 0; p < PANELS; ++p) table.push_back({p * T + 1, p * T + T});
    xtre_panel rec;
    rec.xb_var = zb;
    rec.sign_var = sv;
    rec.sigma_u = std::exp(B[KX + 1] / 2);
    rec.value_fn = count_value;
    rec.d1_fn = count_d1;
    rec.d2_fn = count_d2;
    if (xtre_adapt_run(table, rec, xtre_panel_mode_search, varname_find_exact("hh"), varname_find_exact("sh"), true))
        return 1;
    counts total;
    for (const counts &c : per_panel) total.value += c.value, total.d1 += c.d1, total.d2 += c.d2;
    std::printf("callback calls: %lld value, %lld first derivative, %lld second derivative\n",
                static_cast<long long>(total.value), static_cast<long long>(total.d1), static_cast<long long>(total.d2));
    const uint32_t k0 = s->K;
    double sink = 0;
    const double base = hand_loop(xb, sg, &sink);
    double t[2] = {};
    const int procs[2] = {1, 8};
    for (int c = 0; c < 2; ++c) {
        set_processors(procs[c]);
        t[c] = best_of(cmd, s, k0);
        if (t[c] < 0) return 1;
        char what[64];
        std::snprintf(what, sizeof what, "_GetAdap logit, processors %d", procs[c]);
        print_ratio(what, t[c], base, "hand loop, 1 thread");
    }
    print_speedup("_GetAdap logit, processors 1 / 8", t[0], t[1]);
    std::printf("(hand loop checksum %.6g)\n", sink);
    set_processors(1);
    const int64_t panels_ll = argc > 1 ? std::atoll(argv[1]) : PANELS_LL;
    if (panels_ll < 1) return 1;
    return lnf_section(s, panels_ll);
}
