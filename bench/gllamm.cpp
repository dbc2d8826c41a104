// Benchmark of the multilevel likelihood kernels over 10,000,000
// observations at processors 1 and 8, each against a hand-written loop
// over plain arrays with the same formulas in the same run:
//
//   _gllamm_fl, link(logit) family(binom): the mean 1 / (1 + e^-eta) with
//   the guarded exponential and the binomial log probability;
//   _gllamm_lnu, levno(2) what(1) at a later point of a level with two
//   latent variables ("lzprobg"): the cluster sums of the level below, the
//   point's log prior weight, the scaled integration and the four moment
//   updates from the values at each cluster's end (clusters of 10).
//
// Each command runs on a dataset of the variables it uses (the step's own
// scratch variable included in its time); the hand loops also run on 8
// threads, each a run of whole clusters. Targets: at most 2 times the loop
// on one thread, and at least 5 times faster with 8 processors than with 1.
// A line "bits" gives a hash of the variables' bytes after the runs, to
// compare builds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_newton.h"
#include "kernel/data/store/dsa_cell.h"

namespace {

constexpr int64_t N = 10000000;
constexpr double MISS = 0x1p1023;
constexpr int CLUSTER = 10;

const char *const VARS[] = {"y",      "n",       "xb",     "zu",     "mu",    "ll",   "c",    "id",
                            "lintlv", "lintprv", "lprodlv", "lfaclv", "lfacprv", "extra", "e11",  "v111",
                            "e21",    "v221",    "e12",    "v112",   "e22",   "v222"};
constexpr int NV = sizeof VARS / sizeof VARS[0];

inline double gexp(double x) { return x > 709 ? MISS : x < -709 ? 0 : std::exp(x); }

struct arrays {
    std::vector<double> v[NV];
    std::vector<double> &operator[](const char *name)
    {
        for (int i = 0; i < NV; ++i)
            if (std::string(VARS[i]) == name) return v[i];
        return v[0];
    }
};

// The variables VARS[from .. to - 1] in the dataset (replacing what it
// held) and in the arrays: each kernel runs on a dataset of the variables
// it reads and writes, as the hand loop runs on those arrays.
bool make_data(dsa_store *s, arrays *a, int from, int to)
{
    dsa_drop_vars_after(s, 0, 0);
    for (int i = from; i < to; ++i)
        if (dsa_add_var(s, ST_DOUBLE, VARS[i], "%10.0g")) return false;
    dsa_mirror_load(s);
    for (int i = 0; i < NV; ++i) a->v[i].assign(i >= from && i < to ? static_cast<size_t>(N) : 0, 0.0);
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        double val[NV];
        val[0] = u() > 0 ? 1 : 0;            // y
        val[1] = 1;                          // n
        val[2] = 3 * u();                    // xb
        val[3] = u();                        // zu
        val[4] = 0;
        val[5] = 0;
        val[6] = static_cast<double>((o - 1) / CLUSTER);  // c
        val[7] = static_cast<double>(o);                  // id
        val[8] = 1 + u();                    // lintlv
        val[9] = u() - 0.2;                  // lintprv (summed as given at level 2)
        val[10] = 0;
        val[11] = -2 + u();                  // lfaclv
        val[12] = 0;
        val[13] = 0;
        for (int k = 14; k < NV; ++k) val[k] = u();
        for (int i = from; i < to; ++i) {
            dsa_put_double(s, i - from + 1, static_cast<uint64_t>(o), val[i]);
            a->v[i][static_cast<size_t>(o - 1)] = val[i];
        }
    }
    interp.committed_vars = static_cast<int32_t>(s->K);
    return true;
}

// The link and family steps over the arrays.
void hand_fl(arrays &a)
{
    const double *y = a["y"].data(), *n = a["n"].data(), *xb = a["xb"].data(), *zu = a["zu"].data();
    double *mu = a["mu"].data(), *ll = a["ll"].data();
    for (int64_t o = 0; o < N; ++o) {
        const double t = gexp(-(xb[o] + zu[o]));
        mu[o] = t >= MISS ? MISS : 1 / (1 + t);
    }
    for (int64_t o = 0; o < N; ++o) {
        const double m = mu[o], r = n[o] - y[o];
        const double A = y[o] > 0 ? (m > 0 ? std::log(m) : MISS) : 0;
        const double B = r > 0 ? (1 - m > 0 ? std::log(1 - m) : MISS) : 0;
        ll[o] = (A >= MISS || B >= MISS || m >= MISS) ? -100 : (B * r + A * y[o]);
    }
}

// One later point of the level-2 step over the arrays on T threads, each
// taking a run of whole clusters (the clusters are CLUSTER observations
// long, so no sum crosses a run).
void hand_lnu_threads(arrays &a, double w1, double w2, std::vector<double> &lz, int T)
{
    const double *c = a["c"].data(), *s = a["lintprv"].data();
    double *P = a["lprodlv"].data(), *F = a["lfaclv"].data(), *I = a["lintlv"].data(), *X = a["extra"].data();
    double *acc_v[4] = {a["e12"].data(), a["v112"].data(), a["e22"].data(), a["v222"].data()};
    const double *src_v[4] = {a["e11"].data(), a["v111"].data(), a["e21"].data(), a["v221"].data()};
    const int64_t clusters = N / CLUSTER;
    bench_run_threads(T, [&](int t) {
        const int64_t lo = clusters * t / T * CLUSTER, hi = clusters * (t + 1) / T * CLUSTER;
        double acc = 0;
        for (int64_t o = lo; o < hi; ++o) {
            acc += s[o] < MISS ? s[o] : 0;
            if (o == N - 1 || c[o] != c[o + 1]) {
                P[o] = acc;
                acc = 0;
            } else {
                P[o] = MISS;
            }
        }
        for (int64_t o = lo; o < hi; ++o) lz[o] = (0 + w1) + w2;
        for (int64_t o = lo; o < hi; ++o) {
            const double S = P[o] + lz[o] + F[o];
            const double x = S > 500 ? 500 - S : 0;
            X[o] = x;
            F[o] = F[o] + x;
            I[o] = I[o] * gexp(x) + gexp(P[o] + lz[o] + F[o]);
        }
        double E = 0, Fe = 0, Pe = 0;
        for (int64_t o = hi - 1; o >= lo; --o) {
            if (o == N - 1 || c[o] != c[o + 1]) E = X[o], Fe = F[o], Pe = P[o];
            const double gn = gexp((Fe + Pe) + lz[o]), go = gexp(E);
            for (int k = 0; k < 4; ++k) acc_v[k][o] = src_v[k][o] * gn + acc_v[k][o] * go;
        }
    });
}

// One later point of the level-2 step over the arrays.
void hand_lnu(arrays &a, double w1, double w2, std::vector<double> &lz)
{
    const double *c = a["c"].data(), *s = a["lintprv"].data();
    double *P = a["lprodlv"].data(), *F = a["lfaclv"].data(), *I = a["lintlv"].data(), *X = a["extra"].data();
    double acc = s[0] < MISS ? s[0] : 0;
    for (int64_t o = 1; o < N; ++o) {
        if (c[o] != c[o - 1]) {
            P[o - 1] = acc;
            acc = 0;
        } else {
            P[o - 1] = MISS;
        }
        acc += s[o] < MISS ? s[o] : 0;
    }
    P[N - 1] = acc;
    for (int64_t o = 0; o < N; ++o) lz[o] = (0 + w1) + w2;
    for (int64_t o = 0; o < N; ++o) {
        const double S = P[o] + lz[o] + F[o];
        const double x = S > 500 ? 500 - S : 0;
        X[o] = x;
        F[o] = F[o] + x;
        I[o] = I[o] * gexp(x) + gexp(P[o] + lz[o] + F[o]);
    }
    double *acc_v[4] = {a["e12"].data(), a["v112"].data(), a["e22"].data(), a["v222"].data()};
    const double *src_v[4] = {a["e11"].data(), a["v111"].data(), a["e21"].data(), a["v221"].data()};
    double E = 0, Fe = 0, Pe = 0;
    for (int64_t o = N - 1; o >= 0; --o) {
        if (o == N - 1 || c[o] != c[o + 1]) E = X[o], Fe = F[o], Pe = P[o];
        const double gn = gexp((Fe + Pe) + lz[o]), go = gexp(E);
        for (int t = 0; t < 4; ++t) acc_v[t][o] = src_v[t][o] * gn + acc_v[t][o] * go;
    }
}

bool setup_lnu()
{
    const char *lines[] = {"global HG_E11 e11",   "global HG_V111 v111", "global HG_E21 e21", "global HG_V221 v221",
                           "global HG_E12 e12",   "global HG_V112 v112", "global HG_E22 e22", "global HG_V222 v222",
                           "global HG_tprf 2",    "global HG_adapt 0",   "global HG_lzpr lzprobg",
                           "matrix M_nrfc = (0, 2 \\ 1, 3)", "matrix M_nip = (1, 2 \\ 1, 2)",
                           "matrix M_ip = (2, 2)", "matrix M_zps1 = (-1.6, -0.7)", "matrix M_zps2 = (-1.4, -0.9)"};
    for (const char *l : lines)
        if (timed(l) < 0) return false;
    return true;
}

}  // namespace

int main()
{
    bench_print_load();
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    bench_threads_fixed();
    arrays a;
    if (!setup_lnu()) return 1;
    std::printf("_gllamm_fl and _gllamm_lnu, 10,000,000 observations, clusters of %d\n", CLUSTER);
    const std::string fl = "_gllamm_fl ll mu, y(y) xb(xb) zu(zu) denom(n) family(binom) link(logit)";
    const std::string lnu =
        "_gllamm_lnu, levno(2) lintlv(lintlv) lintprv(lintprv) lprodlv(lprodlv) lfaclv(lfaclv) lfacprv(lfacprv) "
        "extra(extra) lnf(ll) prvsort(id) sortlst(c) first(0) what(1)";
    const int counts[2] = {1, 8};
    double t_fl[2] = {}, t_lnu[2] = {};

    // _gllamm_fl on y, n, xb, zu, mu, ll.
    if (!make_data(s, &a, 0, 6)) return 1;
    uint32_t k0 = s->K;
    const double t_fl_hand = best_time(3, [&] { hand_fl(a); });
    for (int c = 0; c < 2; ++c) {
        set_processors(counts[c]);
        t_fl[c] = best_of(fl, s, k0);
        if (t_fl[c] < 0) return 1;
        char what[64];
        std::snprintf(what, sizeof what, "_gllamm_fl, processors %d", counts[c]);
        print_ratio(what, t_fl[c], t_fl_hand, "hand loop, 1 thread");
    }
    hand_fl(a);
    double diff = 0;
    for (int64_t o = 1; o <= N; o += 997)
        diff = std::max(diff, std::fabs(dsa_get_double(s, 6, static_cast<uint64_t>(o)) - a["ll"][o - 1]));
    std::printf("largest difference of ll against the hand loop: %g\n", diff);

    // _gllamm_lnu on its 16 variables (and the scratch variable it makes).
    if (!make_data(s, &a, 6, NV)) return 1;
    k0 = s->K;
    std::vector<double> lz(static_cast<size_t>(N));
    double t_lnu_hand = 1e30, t_lnu_hand8 = 1e30;
    t_lnu[0] = t_lnu[1] = 1e30;
    // Rounds interleaved: the command at 1 and 8 processors and the hand
    // loops at 1 and 8 threads.
    for (int round = 0; round < 3; ++round) {
        t_lnu_hand = std::min(t_lnu_hand, best_time(1, [&] { hand_lnu(a, -0.7, -0.9, lz); }));
        t_lnu_hand8 = std::min(t_lnu_hand8, best_time(1, [&] { hand_lnu_threads(a, -0.7, -0.9, lz, 8); }));
        for (int c = 0; c < 2; ++c) {
            set_processors(counts[c]);
            const double t = timed(lnu);
            if (t < 0) return 1;
            t_lnu[c] = std::min(t_lnu[c], t);
            dsa_drop_vars_after(s, k0, 0);
            dsa_mirror_load(s);
            interp.committed_vars = static_cast<int32_t>(s->K);
        }
    }
    for (int c = 0; c < 2; ++c) {
        char what[64];
        std::snprintf(what, sizeof what, "_gllamm_lnu, processors %d", counts[c]);
        print_ratio(what, t_lnu[c], t_lnu_hand, "hand loop, 1 thread");
    }
    print_ratio("_gllamm_lnu, processors 8", t_lnu[1], t_lnu_hand8, "hand loop, 8 threads");
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t v = 1; v <= s->K; ++v)
            for (int64_t o = 1; o <= N; ++o) {
                const double x = dsa_get_double(s, static_cast<int>(v), static_cast<uint64_t>(o));
                unsigned char b[8];
                std::memcpy(b, &x, 8);
                for (unsigned char ch : b) h = (h ^ ch) * 1099511628211ull;
            }
        std::printf("bits _gllamm_lnu after the runs: %016llx\n", static_cast<unsigned long long>(h));
    }
    print_speedup("_gllamm_fl, processors 1 / 8", t_fl[0], t_fl[1]);
    print_speedup("_gllamm_lnu, processors 1 / 8", t_lnu[0], t_lnu[1]);
    print_speedup("hand loop, threads 1 / 8", t_lnu_hand, t_lnu_hand8);
    std::printf("(targets: ratio <= 2 at 1 processor, speed-up >= 5)\n");
    set_processors(1);
    return 0;
}
