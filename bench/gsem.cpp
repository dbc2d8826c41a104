// Benchmark of the generalized SEM per-observation built-ins, each against
// a hand-written loop of the same formulas over double arrays (serial for
// 1 processor, an OpenMP loop of 8 threads for 8), at processors 1 and 8,
// and against the same contributions and derivatives formed by Kavu
// elementwise code (processors 1):
//   __gsem_eval_noaux() bernoulli logit with both derivatives (k = 2);
//   __gsem_eval_scale() gaussian (code 11) with interval responses, its
//     two gradient and three Hessian columns;
//   __gsem_predict_dens() poisson densities.
// An argument sets another observation count (default 2,000,000; the
// figures quoted for the built-ins are at 10,000,000).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

int64_t N = 2000000;

KavuValue *named(const char *name, int64_t r, int64_t c)
{
    return kv_new_named(name, KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
}

constexpr double SQRT_2PI = 2.5066282746310007;

// Runs body(first, end) over [0, N) serially or on `threads` threads.
template <typename F>
void hand_rows(int threads, F body)
{
    if (threads <= 1) {
        body(int64_t{0}, N);
        return;
    }
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int t = 0; t < threads; ++t) {
        const int64_t c = (N + threads - 1) / threads, lo = t * c, hi = std::min(N, lo + c);
        if (lo < hi) body(lo, hi);
    }
}

// The logit contribution with its bound rule and both derivatives.
void hand_logit(const double *sel, const double *y, const double *xb, const double *off, double *ll, double *d1,
                double *d2, int64_t lo, int64_t hi)
{
    for (int64_t i = lo; i < hi; ++i) {
        if (sel[i] == 0) {
            ll[i] = d1[i] = d2[i] = 0;
            continue;
        }
        double eta = xb[i] + off[i];
        const bool s = y[i] != 0;
        if (eta > 18 || eta < -18) {
            if ((eta >= 0) == s) {
                ll[i] = d1[i] = d2[i] = 0;
                continue;
            }
            eta = eta >= 0 ? 18 : -18;
        }
        const double e = std::exp(eta), p = e / (1 + e), q = 1 / (1 + e), l = std::log1p(e);
        ll[i] = s ? eta - l : -l;
        d1[i] = s ? q : -p;
        d2[i] = -p * q;
    }
}

// One end of a gaussian interval: Phi and its derivative pieces.
struct hand_end {
    double a, b, a2, ab, b2;
};

hand_end hand_gauss_end(double z, double sigma, double s2)
{
    const double f = std::exp(-z * z / 2) / SQRT_2PI, t = z / (2 * s2);
    return {-f / sigma, -f * t, -z * f / s2, (-z * f) * (-1 / sigma) * (-t) + f / (2 * sigma * s2),
            f * 3 * z / (4 * s2 * s2) + (-z * f) * t * t};
}

// The interval probability Phi(z_hi) - Phi(z_lo) (upper tails beyond z_lo
// = 6), ln of it and its derivatives in mu and the variance s2.
void hand_interval(const double *y, const double *xb, const double *off, double s2, double *ll, double *g,
                   double *H, int64_t lo, int64_t hi)
{
    const double sigma = std::sqrt(s2);
    for (int64_t i = lo; i < hi; ++i) {
        const double mu = xb[i] + off[i], zh = (y[4 * i + 1] - mu) / sigma, zl = (y[4 * i] - mu) / sigma;
        const double K = zl > 6 ? normal_cdf(-zl) - normal_cdf(-zh) : normal_cdf(zh) - normal_cdf(zl);
        hand_end p = hand_gauss_end(zh, sigma, s2);
        const hand_end q = hand_gauss_end(zl, sigma, s2);
        p.a -= q.a, p.b -= q.b, p.a2 -= q.a2, p.ab -= q.ab, p.b2 -= q.b2;
        const double ga = p.a / K, gb = p.b / K;
        ll[i] = std::log(K);
        g[2 * i] = ga, g[2 * i + 1] = gb;
        H[3 * i] = p.a2 / K - ga * ga, H[3 * i + 1] = p.ab / K - gb * ga, H[3 * i + 2] = p.b2 / K - gb * gb;
    }
}

void hand_poisson(const double *sel, const double *y, const double *xb, const double *off, double *out, int64_t lo,
                  int64_t hi)
{
    for (int64_t i = lo; i < hi; ++i) {
        out[i] = 0;
        if (sel[i] == 0) continue;
        const double z = xb[i] + off[i];
        int sign;  // lgamma_r: std::lgamma's shared sign word slows threads down
        out[i] = std::exp(y[i] * z - std::exp(z) - lgamma_r(y[i] + 1, &sign));
    }
}

void report(const char *name, const char *stmt, std::initializer_list<const char *> kavu_code, double hand1,
            double hand8)
{
    set_processors(1);
    const double one = best_time(3, [&] { kavu_bench_statement(stmt); });
    set_processors(8);
    const double eight = best_time(3, [&] { kavu_bench_statement(stmt); });
    set_processors(1);
    const double elem = best_time(2, [&] {
        for (const char *line : kavu_code) kavu_bench_statement(line);
    });
    std::printf("%s, %lld obs: 1 proc %.3f s, 8 procs %.3f s\n", name, static_cast<long long>(N), one, eight);
    print_ratio("  1 proc against the hand loop", one, hand1, "hand loop");
    print_ratio("  8 procs against the hand loop", eight, hand8, "hand loop, 8 threads");
    print_ratio("  1 proc against Kavu elementwise", one, elem, "Kavu elementwise");
    std::printf("  speed-up 1 -> 8 processors: %.2f (target >= 5)\n", one / eight);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) N = std::atoll(argv[1]);
    if (N < 10000) N = 10000;
    if (!bench_store_start(1) || !kv_stack_init()) return 1;
    bench_uniform u;
    double *sel = kv_real(named("sel", N, 1)), *y = kv_real(named("y", N, 1)), *xb = kv_real(named("xb", N, 1));
    double *off = kv_real(named("off", N, 1)), *ll = kv_real(named("ll", N, 1));
    double *d1 = kv_real(named("d1", N, 1)), *d2 = kv_real(named("d2", N, 1));
    double *yc = kv_real(named("yc", N, 1)), *Y4 = kv_real(named("Y4", N, 4));
    double *g = kv_real(named("g", N, 2)), *H = kv_real(named("H", N, 3));
    for (int64_t i = 0; i < N; ++i) {
        sel[i] = 1;
        xb[i] = 4 * u();
        off[i] = 0.25;
        y[i] = u() > 0 ? 1 : 0;
        yc[i] = std::floor(6 * (u() + 0.5));
        const double lo = 3 * u();
        Y4[4 * i] = lo, Y4[4 * i + 1] = lo + 0.5 + u(), Y4[4 * i + 2] = Y4[4 * i + 3] = MATH_MISSING;
    }
    volatile double sink = 0;

    auto logit = [&](int threads) {
        return best_time(3, [&] {
            hand_rows(threads, [&](int64_t lo, int64_t hi) { hand_logit(sel, y, xb, off, ll, d1, d2, lo, hi); });
            sink = ll[0];
        });
    };
    // The Kavu code forms the same three columns (without the bound rule).
    report("__gsem_eval_noaux logit, k = 2", "__gsem_eval_noaux(2, 2, sel, y, xb, off, ll, d1, d2)",
           {"eta = xb + off", "ee = exp(eta)", "pp = ee :/ (1 :+ ee)", "le = y :* eta - ln(1 :+ ee)",
            "ld1 = y - pp", "ld2 = -pp :* (1 :- pp)"},
           logit(1), logit(8));

    auto interval = [&](int threads) {
        return best_time(3, [&] {
            hand_rows(threads, [&](int64_t lo, int64_t hi) { hand_interval(Y4, xb, off, 1.7, ll, g, H, lo, hi); });
            sink = ll[0];
        });
    };
    kavu_bench_statement("s = sqrt(1.7)");
    kavu_bench_statement("s2 = 1.7");
    // The Kavu code forms the log probability, its two first and three
    // second derivatives by the hand loop's formulas.
    report("__gsem_eval_scale gaussian intervals", "__gsem_eval_scale(11, 2, sel, Y4, xb, off, 1.7, ll, g, H)",
           {"mu = xb + off", "zh = (Y4[., 2] - mu) / s", "zl = (Y4[., 1] - mu) / s", "K = normal(zh) - normal(zl)",
            "fh = normalden(zh)", "fl = normalden(zl)", "le = ln(K)", "ga = (fl - fh) :/ (s * K)",
            "gb = (fl :* zl - fh :* zh) :/ (2 * s2 * K)",
            "ha = (fl :* zl - fh :* zh) :/ (s2 * K) - ga :* ga",
            "hb = ((fh - fl) + (fl :* zl :* zl - fh :* zh :* zh)) :/ (2 * s * s2 * K) - gb :* ga",
            "hc = (3 * (fh :* zh - fl :* zl) - (fh :* zh :^ 3 - fl :* zl :^ 3)) :/ (4 * s2 * s2 * K) - gb :* gb"},
           interval(1), interval(8));

    auto poisson = [&](int threads) {
        return best_time(3, [&] {
            hand_rows(threads, [&](int64_t lo, int64_t hi) { hand_poisson(sel, yc, xb, off, ll, lo, hi); });
            sink = ll[0];
        });
    };
    report("__gsem_predict_dens poisson", "__gsem_predict_dens(7, sel, yc, xb, 0, off, ll)",
           {"le = exp(yc :* (xb + off) - exp(xb + off) - lngamma(yc :+ 1))"}, poisson(1), poisson(8));
    (void)sink;
    return 0;
}
