// Benchmark of _KDE (gaussian kernel) and _LOWESS at processors 1 and 8,
// each against a hand-written C++ loop over plain arrays in the same run:
// for the density, the kernel sum over all observations at every
// evaluation point; for lowess, the sort of the sample by x (ties by
// observation) and the tricube-weighted local line at every position. At 8
// threads the hand loops share the points or positions among the threads in
// contiguous blocks. Targets: at most 1.5 times the loop on one thread, and
// at least 6 times faster with 8 processors than with 1.
//
//   bench_smooth [kde_points kde_obs lowess_obs lowess_bwidth [counts]]
//
// The defaults are 100,000 points over 100,000 observations and 10,000,000
// observations at bandwidth 0.01 (about 10^12 window terms per pass for
// lowess; smaller sizes keep the run short). counts are the processors
// settings to run, "18" (the default) for 1 and 8, "8" for 8 alone (the
// one-processor run of the largest sizes takes an hour). A line "bits"
// gives a hash of each result's bytes, to compare builds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

namespace {

double hand_kde(const std::vector<double> &x, const std::vector<double> &at, double h, int T,
                std::vector<double> *out)
{
    const int64_t n = static_cast<int64_t>(x.size()), m = static_cast<int64_t>(at.size());
    out->assign(static_cast<size_t>(m), 0.0);
    const auto t0 = std::chrono::steady_clock::now();
    const double scale = static_cast<double>(n) * h;
#if KORVA_PARALLEL
#pragma omp parallel for num_threads(T) schedule(static)
#endif
    for (int64_t p = 0; p < m; ++p) {
        const double a = at[static_cast<size_t>(p)];
        double S = 0.0;
        for (int64_t i = 0; i < n; ++i) {
            const double u = (x[static_cast<size_t>(i)] - a) / h;
            S += std::exp(-0.5 * (u * u)) / 2.5066282746310002;
        }
        (*out)[static_cast<size_t>(p)] = S / scale;
    }
    (void)T;
    return seconds_since(t0);
}

inline double tricube(double u)
{
    const double a = std::fabs(u);
    if (!(a < 1.0)) return 0.0;
    const double c = 1.0 - a * a * a;
    return ((c * 0.864197530864197) * c) * c;
}

double hand_lowess(const std::vector<double> &x, const std::vector<double> &y, double bw, int T,
                   std::vector<double> *out)
{
    const int64_t n = static_cast<int64_t>(x.size());
    out->assign(static_cast<size_t>(n), 0.0);
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<int64_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), int64_t{0});
    std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) { return x[a] < x[b]; });
    std::vector<double> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
    for (int64_t p = 0; p < n; ++p) {
        xs[static_cast<size_t>(p)] = x[static_cast<size_t>(order[p])];
        ys[static_cast<size_t>(p)] = y[static_cast<size_t>(order[p])];
    }
    const int64_t k = static_cast<int64_t>((static_cast<double>(n) * bw - 0.5) * 0.5);
#if KORVA_PARALLEL
#pragma omp parallel for num_threads(T) schedule(static)
#endif
    for (int64_t p = 0; p < n; ++p) {
        const int64_t lo = std::max<int64_t>(0, p - k), hi = std::min<int64_t>(n - 1, p + k);
        const double x0 = xs[static_cast<size_t>(p)];
        const double D = 1.0001 * std::max(xs[static_cast<size_t>(hi)] - x0, x0 - xs[static_cast<size_t>(lo)]);
        double S = 0, Sd = 0, Sy = 0, Sdy = 0, Sdd = 0;
        for (int64_t q = lo; q <= hi; ++q) {
            const double d = xs[static_cast<size_t>(q)] - x0, w = tricube(d / D), wd = w * d;
            S += w;
            Sd += wd;
            Sy += w * ys[static_cast<size_t>(q)];
            Sdy += wd * ys[static_cast<size_t>(q)];
            Sdd += wd * d;
        }
        const double den = Sdd * S - Sd * Sd;
        (*out)[static_cast<size_t>(order[p])] = den != 0 ? (Sy * Sdd - Sdy * Sd) / den : 0x1p1023;
    }
    (void)T;
    return seconds_since(t0);
}

// The largest relative difference between the variable v and ref.
double max_reldif(dsa_store *s, int v, const std::vector<double> &ref)
{
    double m = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        const double a = dsa_get_double(s, v, i + 1), b = ref[i];
        if (a >= 0x1p1023 && b >= 0x1p1023) continue;
        m = std::max(m, std::fabs(a - b) / (std::fabs(b) + 1));
    }
    return m;
}

// FNV-1a over the bytes of variable v's values at observations 1..n.
unsigned long long bits_hash(dsa_store *s, int v, int64_t n)
{
    uint64_t h = 1469598103934665603ull;
    for (int64_t o = 1; o <= n; ++o) {
        const double a = dsa_get_double(s, v, static_cast<uint64_t>(o));
        unsigned char b[8];
        std::memcpy(b, &a, 8);
        for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
    }
    return static_cast<unsigned long long>(h);
}

}  // namespace

int main(int argc, char **argv)
{
    const int64_t kde_points = argc > 1 ? std::atoll(argv[1]) : 100000;
    const int64_t kde_obs = argc > 2 ? std::atoll(argv[2]) : 100000;
    const int64_t lw_obs = argc > 3 ? std::atoll(argv[3]) : 10000000;
    const double lw_bw = argc > 4 ? std::atof(argv[4]) : 0.01;
    std::vector<int> counts;
    for (const char *c = argc > 5 ? argv[5] : "18"; *c; ++c) counts.push_back(*c == '8' ? 8 : 1);
    bench_print_load();
    const int64_t N = std::max({kde_points, kde_obs, lw_obs});
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    for (const char *name : {"x", "at", "d", "ly", "lx", "ls"})
        if (dsa_add_var(s, ST_DOUBLE, name, "%10.0g")) return 1;
    dsa_mirror_load(s);
    // Variables 1 to 6: x, at, d, ly, lx, ls.
    std::vector<double> x(static_cast<size_t>(kde_obs)), at(static_cast<size_t>(kde_points)),
        ly(static_cast<size_t>(lw_obs)), lx(static_cast<size_t>(lw_obs));
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        const double xv = o <= kde_obs ? 4 * u() : 0x1p1023;
        const double av = o <= kde_points ? -2.5 + 5.0 * static_cast<double>(o - 1) / static_cast<double>(kde_points) : 0x1p1023;
        dsa_put_double(s, 1, static_cast<uint64_t>(o), xv);
        dsa_put_double(s, 2, static_cast<uint64_t>(o), av);
        if (o <= kde_obs) x[static_cast<size_t>(o - 1)] = xv;
        if (o <= kde_points) at[static_cast<size_t>(o - 1)] = av;
        const double lxv = o <= lw_obs ? 10 * u() : 0x1p1023;
        const double lyv = o <= lw_obs ? std::sin(lxv) + u() : 0x1p1023;
        dsa_put_double(s, 4, static_cast<uint64_t>(o), lyv);
        dsa_put_double(s, 5, static_cast<uint64_t>(o), lxv);
        if (o <= lw_obs) {
            ly[static_cast<size_t>(o - 1)] = lyv;
            lx[static_cast<size_t>(o - 1)] = lxv;
        }
    }
    interp.committed_vars = static_cast<int32_t>(s->K);
    const uint32_t k0 = s->K;
    const double h = 0.1;
    char line[200];
    std::printf("_KDE gaussian: %lld points x %lld observations, width %g\n", static_cast<long long>(kde_points),
                static_cast<long long>(kde_obs), h);
    std::snprintf(line, sizeof line, "quietly _KDE x in 1/%lld, at(at) kde(d) width(%g) gaussian",
                  static_cast<long long>(kde_obs), h);
    double t_kde[2] = {}, t_lw[2] = {};
    std::vector<double> ref;
    for (size_t c = 0; c < counts.size(); ++c) {
        const int T = counts[c];
        set_processors(T);
        const double ours = timed(line);
        if (ours < 0) return 1;
        std::printf("bits _KDE processors %d: %016llx\n", T, bits_hash(s, 3, N));
        dsa_drop_vars_after(s, k0, 0);
        dsa_mirror_load(s);
        t_kde[T == 8] = ours;
        const double base = hand_kde(x, at, h, T, &ref);
        char what[64];
        std::snprintf(what, sizeof what, "_KDE, processors %d", T);
        print_ratio(what, ours, base, "hand loop");
        std::printf("  largest relative difference from the hand loop %.3g\n", max_reldif(s, 3, ref));
    }
    if (t_kde[0] > 0 && t_kde[1] > 0)
        std::printf("%-34s %8.2f   (targets: ratio <= 1.5 at 1 processor, speed-up >= 6)\n",
                    "_KDE speed-up, processors 1 / 8", t_kde[0] / t_kde[1]);
    std::printf("_LOWESS: %lld observations, bwidth %g\n", static_cast<long long>(lw_obs), lw_bw);
    std::snprintf(line, sizeof line, "quietly _LOWESS ly lx in 1/%lld, lowess(ls) bwidth(%g)",
                  static_cast<long long>(lw_obs), lw_bw);
    for (size_t c = 0; c < counts.size(); ++c) {
        const int T = counts[c];
        set_processors(T);
        const double ours = timed(line);
        if (ours < 0) return 1;
        std::printf("bits _LOWESS processors %d: %016llx\n", T, bits_hash(s, 6, N));
        dsa_drop_vars_after(s, k0, 0);
        dsa_mirror_load(s);
        t_lw[T == 8] = ours;
        const double base = hand_lowess(lx, ly, lw_bw, T, &ref);
        char what[64];
        std::snprintf(what, sizeof what, "_LOWESS, processors %d", T);
        print_ratio(what, ours, base, "hand loop");
        std::printf("  largest relative difference from the hand loop %.3g\n", max_reldif(s, 6, ref));
    }
    if (t_lw[0] > 0 && t_lw[1] > 0)
        std::printf("%-34s %8.2f   (targets: ratio <= 1.5 at 1 processor, speed-up >= 6)\n",
                    "_LOWESS speed-up, processors 1 / 8", t_lw[0] / t_lw[1]);
    set_processors(1);
    return 0;
}
