// The hand-written reference loops of the estimation benchmarks: per-thread
// slots of f, g and H added in thread order, a threaded evaluation over
// contiguous chunks of rows, the Cholesky solve of the upper triangle, the
// Newton loop run against the command's iterations, the variables y and
// x1..xk, and the results of the last fit.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/nobj_store.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

// One thread's sums: f, g and H (row stride NP), on cache lines of their own.
template <int NP>
struct alignas(64) bench_slot {
    double f;
    double g[NP];
    double H[NP * NP];
};

// The thread count as asked, never fewer.
inline void bench_threads_fixed()
{
#if KORVA_PARALLEL
    omp_set_dynamic(0);
#endif
}

// body(t) for t = 0..T-1: on T threads when the build is parallel and T > 1,
// else one after the other.
template <typename F>
void bench_run_threads(int T, F body)
{
#if KORVA_PARALLEL
    if (T > 1) {
#pragma omp parallel num_threads(T)
        body(omp_get_thread_num());
    } else {
        body(0);
    }
#else
    for (int t = 0; t < T; ++t) body(t);
#endif
}

// total = the slots added in thread order: f, g and the upper triangle of H
// (upper) or all of H.
template <int NP>
void bench_slots_add(const std::vector<bench_slot<NP>> &slots, bench_slot<NP> *total, bool upper)
{
    std::memset(total, 0, sizeof *total);
    for (const bench_slot<NP> &s : slots) {
        total->f += s.f;
        for (int i = 0; i < NP; ++i) total->g[i] += s.g[i];
        for (int i = 0; i < NP; ++i)
            for (int j = upper ? i : 0; j < NP; ++j) total->H[i * NP + j] += s.H[i * NP + j];
    }
}

// f, g and H (upper triangle) at b over rows 0..n-1 on T threads, where
// sum(b, lo, hi, out) sums rows lo..hi-1 into *out: with one thread straight
// into total, else each thread its contiguous chunk into its own slot.
template <int NP, typename S>
void bench_evaluate(int64_t n, const double *b, int T, std::vector<bench_slot<NP>> *slots, bench_slot<NP> *total,
                    S sum)
{
    if (T == 1) {
        sum(b, 0, n, total);
        return;
    }
    bench_run_threads(T, [&](int t) { sum(b, n * t / T, n * (t + 1) / T, &(*slots)[static_cast<size_t>(t)]); });
    bench_slots_add(*slots, total, true);
}

// Solves H d = g by the Cholesky factor of the upper triangle (H is
// overwritten); false when H is not positive definite.
template <int NP>
bool bench_chol_solve(double *H, const double *g, double *d)
{
    for (int i = 0; i < NP; ++i) {
        for (int j = i; j < NP; ++j) {
            double v = H[i * NP + j];
            for (int l = 0; l < i; ++l) v -= H[l * NP + i] * H[l * NP + j];
            if (j == i) {
                if (!(v > 0)) return false;
                H[i * NP + i] = std::sqrt(v);
            } else {
                H[i * NP + j] = v / H[i * NP + i];
            }
        }
    }
    for (int i = 0; i < NP; ++i) {  // U' w = g
        double v = g[i];
        for (int l = 0; l < i; ++l) v -= H[l * NP + i] * d[l];
        d[i] = v / H[i * NP + i];
    }
    for (int i = NP - 1; i >= 0; --i) {  // U d = w
        double v = d[i];
        for (int l = i + 1; l < NP; ++l) v -= H[i * NP + l] * d[l];
        d[i] = v / H[i * NP + i];
    }
    return true;
}

// The Newton loop over rows 0..n-1 (sum as for bench_evaluate): at most
// steps Newton steps from the start values b0, each step's point evaluated
// unless the step already meets the command's coefficient and
// scaled-gradient tolerances (1e-4, 1e-5), as the command's maximiser does.
// Its best time of three; *ll the log likelihood at the last evaluated
// point, *taken the steps and *evals the evaluations.
template <int NP, typename S>
double bench_newton(int64_t n, const double *b0, int steps, int T, S sum, double *ll, int *taken, int *evals)
{
    bench_threads_fixed();
    std::vector<bench_slot<NP>> slots(static_cast<size_t>(T));
    bench_slot<NP> total{};
    return best_time(3, [&] {
        double b[NP];
        std::memcpy(b, b0, sizeof b);
        *taken = 0;
        *evals = 1;
        bench_evaluate(n, b, T, &slots, &total, sum);
        while (*taken < steps) {
            double d[NP];
            if (!bench_chol_solve<NP>(total.H, total.g, d)) break;
            ++*taken;
            bool small = true;
            double q = 0;
            for (int i = 0; i < NP; ++i) {
                b[i] -= d[i];
                q += d[i] * total.g[i];
                if (!(std::fabs(d[i]) / (std::fabs(b[i]) + 0.001) <= 1e-4)) small = false;
            }
            if (small && q <= 1e-5) break;
            bench_evaluate(n, b, T, &slots, &total, sum);
            ++*evals;
        }
        *ll = -total.f;
    });
}

// Random-effects panel rows o = 1..n (y variable 1, x1..xk variables
// 2..k+1, the panel number variable k+2, all present): uniform x on
// [-1, 1), z = B[k] + sum of B[j-1] x_j, a panel effect re and y = 1 when
// z + re plus noise is positive; panels of t rows. For the hand loops z in
// *xb, the sign of y in *sg and, when X is given, the x column by column.
// extra(o, z, re, u) then puts the row's further values, drawing on the
// same generator u.
template <typename Extra>
void bench_re_rows(dsa_store *s, int64_t n, int64_t t, int k, const double *B, std::vector<double> *xb,
                   std::vector<double> *sg, std::vector<double> *X, Extra extra)
{
    xb->assign(static_cast<size_t>(n), 0.0);
    sg->assign(static_cast<size_t>(n), 0.0);
    if (X) X->assign(static_cast<size_t>(n * k), 0.0);
    bench_uniform u;
    for (int64_t o = 1; o <= n; ++o) {
        const size_t i = static_cast<size_t>(o - 1);
        double z = B[k];
        for (int j = 1; j <= k; ++j) {
            const double x = 2 * u();
            dsa_put_double(s, j + 1, static_cast<uint64_t>(o), x);
            if (X) (*X)[static_cast<size_t>(j - 1) * static_cast<size_t>(n) + i] = x;
            z += B[j - 1] * x;
        }
        const double re = 0.8 * (u() + u());
        const double y = z + re + 3 * u() > 0 ? 1 : 0;
        dsa_put_double(s, 1, static_cast<uint64_t>(o), y);
        dsa_put_long(s, k + 2, static_cast<uint64_t>(o), static_cast<int32_t>((o - 1) / t + 1));
        extra(o, z, re, u);
        (*xb)[i] = z;
        (*sg)[i] = y == 0 ? -1 : 1;
    }
}

// A numeric e() result, -1 when there is none.
inline double bench_e_scalar(const char *name)
{
    return eret_lookup(name) == RESULT_NUMERIC ? result_found_value() : -1;
}

// The iterations of the last fit, from its saved context.
inline int bench_last_iterations()
{
    const auto *ctx = static_cast<const mlk_context *>(nobj_find_payload("probit", 5));
    return ctx ? ctx->iterations : -1;
}

// The line comparing a command's times at processors 1 and 8.
inline void print_speedup(const char *what, double t1, double t8)
{
    std::printf("%-34s %8.3f s   %-22s %8.3f s   speed-up %5.2f\n", what, t1, "processors 8", t8, t1 / t8);
}

// The line of a figure against its target: the time, the target and
// whether it is met.
inline void print_target(const char *what, double t, double target, const char *unit)
{
    std::printf("%-34s %8.3f %-3s target <= %.2f %s: %s\n", what, t, unit, target, unit, t <= target ? "met" : "missed");
}

// One benchmark of a command fitted by Newton steps, at processors 1 and 8:
// "quietly cmd args" against bench_newton from b0 (sum as for
// bench_evaluate) for as many steps as the command took, with the ratio's
// target (2); then the command's iterate(0) line (once_prefix: the prefix
// it runs under) and its set-up: that line less one hand evaluation at the
// same thread count (the sample marking, the rules check, the reading of
// the data and the posting; target 0.2 s); its robust fit and the sister
// command on the same arguments; last the speed-up. 0, or 1 when the
// command fails.
template <int NP, typename S>
int bench_newton_rounds(const std::string &cmd, const std::string &sister, const std::string &once_prefix,
                        const std::string &args, int64_t n, const double *b0, dsa_store *s, uint32_t k0, S sum)
{
    double t_cmd[2] = {};
    const int counts[2] = {1, 8};
    for (int c = 0; c < 2; ++c) {
        const int T = counts[c];
        set_processors(T);
        bench_print_load();
        const double ours = best_of("quietly " + cmd + " " + args, s, k0);
        if (ours < 0) return 1;
        t_cmd[c] = ours;
        const int ic = bench_last_iterations();
        const double ll = bench_e_scalar("ll");
        double ll_hand = 0;
        int taken = 0, evals = 0;
        const double base = bench_newton<NP>(n, b0, ic, T, sum, &ll_hand, &taken, &evals);
        std::printf("processors %d: %d iterations, ll %.10f; hand loop %d steps, %d evaluations, ll %.10f\n", T, ic,
                    ll, taken, evals, ll_hand);
        char what[64];
        std::snprintf(what, sizeof what, "%s, processors %d", cmd.c_str(), T);
        print_ratio(what, ours, base, "hand Newton loop");
        std::snprintf(what, sizeof what, "%s / hand loop, processors %d", cmd.c_str(), T);
        print_target(what, ours / base, 2.0, "x");
        const double once = best_of(once_prefix + " " + cmd + " " + args + ", iterate(0)", s, k0);
        double ll_one = 0;
        int taken_one = 0, evals_one = 0;
        const double one = bench_newton<NP>(n, b0, 0, T, sum, &ll_one, &taken_one, &evals_one);
        std::snprintf(what, sizeof what, "%s iterate(0), processors %d", cmd.c_str(), T);
        std::printf("%-34s %8.3f s   one hand evaluation %8.3f s\n", what, once, one);
        std::snprintf(what, sizeof what, "%s set-up, processors %d", cmd.c_str(), T);
        print_target(what, once - one, 0.2, "s");
        const double rob = best_of("quietly " + cmd + " " + args + ", robust", s, k0);
        std::snprintf(what, sizeof what, "%s robust, processors %d", cmd.c_str(), T);
        std::printf("%-34s %8.3f s\n", what, rob);
        const double prob = best_of("quietly " + sister + " " + args, s, k0);
        std::snprintf(what, sizeof what, "%s, processors %d", sister.c_str(), T);
        std::printf("%-34s %8.3f s   %d iterations\n", what, prob, bench_last_iterations());
    }
    print_speedup((cmd + ", processors 1 / 8").c_str(), t_cmd[0], t_cmd[1]);
    bench_print_load();
    set_processors(1);
    return 0;
}

// y (variable 1) and x1..xkx (variables 2..kx+1), doubles; false on failure.
inline bool bench_add_y_x(dsa_store *s, int kx)
{
    for (int j = 0; j <= kx; ++j) {
        const std::string name = j == 0 ? "y" : "x" + std::to_string(j);
        if (dsa_add_var(s, ST_DOUBLE, name.c_str(), "%10.0g")) return false;
    }
    dsa_mirror_load(s);
    return true;
}
