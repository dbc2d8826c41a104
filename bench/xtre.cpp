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
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_newton.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/estimation/xtre/xtre_adapt.h"
#include "kernel/estimation/xtre/xtre_integrand.h"
#include "kernel/estimation/xtre/xtre_mode.h"
#include "kernel/interp/parse/varname.h"

namespace {

constexpr int64_t PANELS = 100000, T = 10, N = PANELS * T;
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
    xb->assign(static_cast<size_t>(N), 0.0);
    sg->assign(static_cast<size_t>(N), 0.0);
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        const int64_t panel = (o - 1) / T;
        double z = B[KX];
        for (int j = 1; j <= KX; ++j) {
            const double x = 2 * u();
            dsa_put_double(s, j + 1, static_cast<uint64_t>(o), x);
            z += B[j - 1] * x;
        }
        const double re = 0.8 * (u() + u());
        const double y = z + re + 3 * u() > 0 ? 1 : 0;
        dsa_put_double(s, 1, static_cast<uint64_t>(o), y);
        dsa_put_long(s, 7, static_cast<uint64_t>(o), static_cast<int32_t>(panel + 1));
        (*xb)[static_cast<size_t>(o - 1)] = z;
        (*sg)[static_cast<size_t>(o - 1)] = y == 0 ? -1 : 1;
    }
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

}  // namespace

int main()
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
    return 0;
}
