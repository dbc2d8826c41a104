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
// Next to each built-in's 8 against 1 processors stands a hand loop's own
// 8 against 1 threads over every array the built-in reads: how far this
// machine's memory lets a plain loop go.
// An argument sets another observation count (default 2,000,000; the
// figures quoted for the built-ins are at 10,000,000).
#include <algorithm>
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
    auto hand_rw = [&] {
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
    };
    // The same accumulation over every array the built-in reads (the
    // weights, strata, units and fractions too), clusters handed to the
    // next free of nt threads, per-thread sums combined at the end: what
    // this machine's memory lets a plain loop reach.
    auto hand_rw_all = [&](int nt) {
        std::vector<double> Vt(static_cast<size_t>(nt * k * k), 0.0);
        bench_omp_for(nt, N / per, 16, [&](int t, int64_t c) {
            double z[16] = {0}, chk = 0;
            for (int64_t i = c * per; i < (c + 1) * per; ++i) {
                const double x = one[i] * e[i];
                chk += st[i] + un[2 * i] + un[2 * i + 1] + fp[2 * i] + fp[2 * i + 1];
                for (int64_t j = 0; j < P; ++j) z[j] += x * X[i * P + j];
                z[P] += x;
            }
            double *V = Vt.data() + t * k * k;
            for (int64_t a = 0; a < k; ++a)
                for (int64_t b = a; b < k; ++b) V[a * k + b] += z[a] * z[b];
            V[0] += chk * 1e-300;
        });
        for (int t = 1; t < nt; ++t)
            for (int64_t q = 0; q < k * k; ++q) Vt[static_cast<size_t>(q)] += Vt[static_cast<size_t>(t * k * k + q)];
        sink = Vt[0];
    };
    // Rounds alternating the built-in and the hand loops, so that each
    // best time comes from the same spells of this machine's memory speed.
    double hand = 1e30, one_proc = 1e30, eight = 1e30, all1 = 1e30, all8 = 1e30;
    for (int r = 0; r < 3; ++r) {
        hand = std::min(hand, best_time(1, hand_rw));
        par_set_processors(1);
        one_proc = std::min(one_proc, best_time(1, [&] { kavu_bench_statement(rw); }));
        all1 = std::min(all1, best_time(1, [&] { hand_rw_all(1); }));
        par_set_processors(8);
        eight = std::min(eight, best_time(1, [&] { kavu_bench_statement(rw); }));
        all8 = std::min(all8, best_time(1, [&] { hand_rw_all(8); }));
    }
    std::printf("_robust_work, %lld obs, k = 11, two stages: 1 proc %.3f s, 8 procs %.3f s\n",
                static_cast<long long>(N), one_proc, eight);
    print_ratio("_robust_work (1 proc) against the hand accumulation", one_proc, hand, "hand loop");
    print_ratio("_robust_work (8 procs) against the hand loop, every array, 8 threads", eight, all8,
                "hand loop, 8 threads");
    std::printf("_robust_work speed-up 1 -> 8 processors: %.2f (target >= 5); the hand loop over every array: "
                "1 thread %.3f s, 8 threads %.3f s, speed-up %.2f\n",
                one_proc / eight, all1, all8, all1 / all8);

    // _svy() means of five variables, one group.
    kavu_bench_statement("est = B = sm = stt = cn = ws = psz = pws = sw = sws = sn = sg = ce = .");
    kavu_bench_statement("A = J(0, 0, .)");
    kavu_bench_statement("X0 = J(rows(xs), 0, .)");
    const char *sv = "_svy(est, V, A, B, sm, stt, cn, ws, psz, pws, sw, sws, sn, sg, ce, 2, xs, X0, E, one, E2, 0, one, "
                     "2, fp, st, un, E2, 1, 0)";
    auto hand_sv = [&] {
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
    };
    // The same over every array the built-in reads, on nt threads: the
    // weighted totals, then the unit totals of the linearized scores.
    auto hand_sv_all = [&](int nt) {
        std::vector<double> Tt(static_cast<size_t>(nt * 8), 0.0), Vt(static_cast<size_t>(nt * 25), 0.0);
        bench_omp_for(nt, N / per, 16, [&](int t, int64_t c) {
            double T[5] = {0}, W = 0;
            for (int64_t i = c * per; i < (c + 1) * per; ++i) {
                const double w = one[i];
                W += w;
                for (int j = 0; j < 5; ++j) T[j] += w * xs[i * 5 + j];
            }
            double *tt = Tt.data() + t * 8;
            for (int j = 0; j < 5; ++j) tt[j] += T[j];
            tt[5] += W;
        });
        double T[5] = {0}, W = 0;
        for (int t = 0; t < nt; ++t) {
            for (int j = 0; j < 5; ++j) T[j] += Tt[static_cast<size_t>(t * 8 + j)];
            W += Tt[static_cast<size_t>(t * 8 + 5)];
        }
        const double r = 1 / (W * W);
        bench_omp_for(nt, N / per, 16, [&](int t, int64_t c) {
            double z[5] = {0}, chk = 0;
            for (int64_t i = c * per; i < (c + 1) * per; ++i) {
                const double w = one[i];
                chk += st[i] + un[2 * i] + un[2 * i + 1] + fp[2 * i] + fp[2 * i + 1];
                for (int j = 0; j < 5; ++j) z[j] += w * (xs[i * 5 + j] * W - T[j]) * r;
            }
            double *V = Vt.data() + t * 25;
            for (int a = 0; a < 5; ++a)
                for (int b = a; b < 5; ++b) V[a * 5 + b] += z[a] * z[b];
            V[0] += chk * 1e-300;
        });
        for (int t = 1; t < nt; ++t)
            for (int q = 0; q < 25; ++q) Vt[static_cast<size_t>(q)] += Vt[static_cast<size_t>(t * 25 + q)];
        sink = Vt[0];
    };
    double hand_svy = 1e30, svy1 = 1e30, svy8 = 1e30, sall1 = 1e30, sall8 = 1e30;
    for (int r = 0; r < 3; ++r) {
        hand_svy = std::min(hand_svy, best_time(1, hand_sv));
        par_set_processors(1);
        svy1 = std::min(svy1, best_time(1, [&] { kavu_bench_statement(sv); }));
        sall1 = std::min(sall1, best_time(1, [&] { hand_sv_all(1); }));
        par_set_processors(8);
        svy8 = std::min(svy8, best_time(1, [&] { kavu_bench_statement(sv); }));
        sall8 = std::min(sall8, best_time(1, [&] { hand_sv_all(8); }));
    }
    std::printf("_svy means, %lld obs, 5 variables, two stages: 1 proc %.3f s, 8 procs %.3f s\n",
                static_cast<long long>(N), svy1, svy8);
    print_ratio("_svy (1 proc) against the hand loop", svy1, hand_svy, "hand loop");
    print_ratio("_svy (8 procs) against the hand loop, every array, 8 threads", svy8, sall8,
                "hand loop, 8 threads");
    std::printf("_svy speed-up 1 -> 8 processors: %.2f (target >= 5); the hand loop over every array: "
                "1 thread %.3f s, 8 threads %.3f s, speed-up %.2f\n",
                svy1 / svy8, sall1, sall8, sall1 / sall8);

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
