// Benchmark of the survey-style variance built-ins, each against a hand
// loop in the same run:
//   _robust_work() over N observations of one equation with 10 covariates
//     and a constant, N / 100 clusters in 100 strata, two stages, against a
//     hand accumulation of the cluster score totals and their outer
//     products; and 8 processors against 1;
//   _svy() means of 5 variables over the same design, against a hand loop
//     forming the linearized unit totals and their outer products; 8
//     processors against 1;
//   _xtdpd_inmult4i() over 100,000 panels of 10 rows: seconds per panel
//     against a hand loop.
// An argument sets another observation count (default 2,000,000; the
// figures quoted for the built-ins are at 10,000,000).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

int64_t N = 2000000;

KavuValue *named(const char *name, int64_t r, int64_t c)
{
    return kv_new_named(name, KV_REAL, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1) N = std::atoll(argv[1]);
    if (N < 10000) N = 10000;
    if (!bench_store_start(1) || !kv_stack_init()) return 1;
    bench_uniform u;
    const int64_t P = 10, k = P + 1, per = 100;
    double *e = kv_real(named("e", N, 1));
    double *X = kv_real(named("X", N, P));
    double *one = kv_real(named("one", N, 1));
    double *st = kv_real(named("st", N, 1));
    double *un = kv_real(named("un", N, 2));
    double *fp = kv_real(named("fp", N, 2));
    double *xs = kv_real(named("xs", N, 5));
    for (int64_t i = 0; i < N; ++i) {
        e[i] = u() - .5;
        for (int64_t j = 0; j < P; ++j) X[i * P + j] = u();
        for (int64_t j = 0; j < 5; ++j) xs[i * 5 + j] = u();
        one[i] = 1;
        st[i] = static_cast<double>(i / (N / 100));   // 100 strata
        un[2 * i] = static_cast<double>(i / per);      // clusters of 100
        un[2 * i + 1] = static_cast<double>(i / 10);   // second-stage units of 10
        fp[2 * i] = .01;
        fp[2 * i + 1] = .1;
    }
    kavu_bench_statement("p = (&X)");
    kavu_bench_statement("E = J(0, 1, .)");
    kavu_bench_statement("E2 = J(0, 2, .)");
    kavu_bench_statement("V = 1");
    kavu_bench_statement("Vs = J(0, 0, .)");
    kavu_bench_statement("Vss = info = a5 = a6 = sn = sg = ce = .");
    const char *rw = "rc = _robust_work(V, Vs, Vss, info, a5, a6, sn, sg, ce, E, e, E, p, 1, E, one, one, 0, 2, fp, "
                     "st, un, E2, 1, 1)";
    volatile double sink = 0;
    // The hand loop: cluster score totals and their outer products.
    const double hand = best_time(3, [&] {
        std::vector<double> V(static_cast<size_t>(k * k), 0.0), z(static_cast<size_t>(k));
        for (int64_t c0 = 0; c0 < N; c0 += per) {
            std::fill(z.begin(), z.end(), 0.0);
            for (int64_t i = c0; i < c0 + per && i < N; ++i) {
                for (int64_t j = 0; j < P; ++j) z[static_cast<size_t>(j)] += e[i] * X[i * P + j];
                z[static_cast<size_t>(P)] += e[i];
            }
            for (int64_t a = 0; a < k; ++a)
                for (int64_t b = a; b < k; ++b) V[static_cast<size_t>(a * k + b)] += z[static_cast<size_t>(a)] * z[static_cast<size_t>(b)];
        }
        sink = V[0];
    });
    par_set_processors(1);
    const double one_proc = best_time(2, [&] { kavu_bench_statement(rw); });
    par_set_processors(8);
    const double eight = best_time(2, [&] { kavu_bench_statement(rw); });
    std::printf("_robust_work, %lld obs, k = 11, two stages: 1 proc %.3f s, 8 procs %.3f s\n",
                static_cast<long long>(N), one_proc, eight);
    print_ratio("_robust_work (1 proc) against the hand accumulation", one_proc, hand, "hand loop");
    std::printf("_robust_work speed-up 1 -> 8 processors: %.2f (target >= 5)\n", one_proc / eight);

    // _svy() means of five variables, one group.
    kavu_bench_statement("est = B = sm = stt = cn = ws = psz = pws = sw = sws = sn = sg = ce = .");
    kavu_bench_statement("A = J(0, 0, .)");
    kavu_bench_statement("X0 = J(rows(xs), 0, .)");
    const char *sv = "_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, xs, X0, E, one, E2, 0, one, "
                     "2, fp, st, un, E2, 1, 0)";
    const double hand_svy = best_time(3, [&] {
        double T[5] = {0}, W = 0;
        for (int64_t i = 0; i < N; ++i) {
            W += 1;
            for (int j = 0; j < 5; ++j) T[j] += xs[i * 5 + j];
        }
        std::vector<double> V(25, 0.0);
        double z[5];
        for (int64_t c0 = 0; c0 < N; c0 += per) {
            std::fill(z, z + 5, 0.0);
            for (int64_t i = c0; i < c0 + per && i < N; ++i)
                for (int j = 0; j < 5; ++j) z[j] += (xs[i * 5 + j] * W - T[j]) / (W * W);
            for (int a = 0; a < 5; ++a)
                for (int b = a; b < 5; ++b) V[static_cast<size_t>(a * 5 + b)] += z[a] * z[b];
        }
        sink = V[0];
    });
    par_set_processors(1);
    const double svy1 = best_time(2, [&] { kavu_bench_statement(sv); });
    par_set_processors(8);
    const double svy8 = best_time(2, [&] { kavu_bench_statement(sv); });
    std::printf("_svy means, %lld obs, 5 variables, two stages: 1 proc %.3f s, 8 procs %.3f s\n",
                static_cast<long long>(N), svy1, svy8);
    print_ratio("_svy (1 proc) against the hand loop", svy1, hand_svy, "hand loop");
    std::printf("_svy speed-up 1 -> 8 processors: %.2f (target >= 5)\n", svy1 / svy8);

    // _xtdpd_inmult4i() over 100,000 panels of 10 rows, 20 instruments.
    const int64_t panels = 100000, rows = 10, m = 20;
    double *Pt = kv_real(named("Pt", panels, 1));
    double *Zi = kv_real(named("Zi", panels * rows, m));
    double *ei = kv_real(named("ei", panels * rows, 1));
    for (int64_t i = 0; i < panels; ++i) Pt[i] = rows;
    for (int64_t i = 0; i < panels * rows; ++i) {
        ei[i] = u() - .5;
        for (int64_t j = 0; j < m; ++j) Zi[i * m + j] = u();
    }
    kavu_bench_statement("w1 = w2 = R = .");
    const double xt = best_time(3, [] { kavu_bench_statement("_xtdpd_inmult4i(Pt, 1, rows(Pt), ei, ., Zi, Zi, w1, w2, R)"); });
    const double xt_hand = best_time(3, [&] {
        std::vector<double> R(static_cast<size_t>(m * m), 0.0), w(static_cast<size_t>(m));
        for (int64_t p = 0; p < panels; ++p) {
            std::fill(w.begin(), w.end(), 0.0);
            for (int64_t r = p * rows; r < (p + 1) * rows; ++r)
                for (int64_t j = 0; j < m; ++j) w[static_cast<size_t>(j)] += ei[r] * Zi[r * m + j];
            for (int64_t a = 0; a < m; ++a)
                for (int64_t b = 0; b < m; ++b) R[static_cast<size_t>(a * m + b)] += w[static_cast<size_t>(a)] * w[static_cast<size_t>(b)];
        }
        sink = R[0];
    });
    std::printf("_xtdpd_inmult4i: %.3g s per panel, hand loop %.3g s per panel\n", xt / panels, xt_hand / panels);
    print_ratio("_xtdpd_inmult4i against the hand loop", xt, xt_hand, "hand loop");
    par_set_processors(1);
    return sink == 12345.678 ? 1 : 0;
}
