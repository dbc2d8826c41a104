// Benchmark of _clogit_lf y x1-x10, group(g) beta(B) lnf(L) grad(G) h(H)
// at processors 1 and 8, each against a hand-written group loop in the same
// run: over 10,000,000 observations in 1,000,000 groups of 10 with one
// positive outcome (the closed forms of one positive over contiguous rows
// of doubles), and over the first 1,000,000 observations in 100,000 groups
// of 10 with three positives (y3; the same subset recursions over
// contiguous rows). At 8 threads the hand loop splits the groups into
// contiguous blocks, each thread summing into its own slot, the slots
// added in thread order. Targets: at most 2.5 times the loop at each
// thread count (2 at 8 processors), and at least 4 times faster with 8
// processors than with 1. Every _clogit_lf call marks its sample and sets
// its groups up afresh, which the hand loop does not.
// The serial _clogit fit of y on x1-x10 is timed per iteration as well.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_newton.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/estimation/clogit/clogit_kernels.h"
#include "kernel/interp/core/nobj_store.h"

namespace {

constexpr int64_t N = 10000000;
constexpr int64_t N3 = 1000000;
constexpr int64_t GSIZE = 10;
constexpr int K = 10;
const double BETA[K] = {0.5, -0.3, 0.2, 0.4, -0.5, 0.1, 0.3, -0.2, 0.25, -0.15};

// g (variable 1), y (2), y3 (3), x1..x10 (4..13). In every group of ten
// the positive is the member with the largest x'beta plus Gumbel noise
// (y), or the three largest (y3). The rows and outcomes are kept.
bool make_data(dsa_store *s, std::vector<double> *rows, std::vector<uint8_t> *y, std::vector<uint8_t> *y3)
{
    const char *names[3] = {"g", "y", "y3"};
    for (int j = 0; j < 3 + K; ++j) {
        const std::string name = j < 3 ? names[j] : "x" + std::to_string(j - 2);
        if (dsa_add_var(s, ST_DOUBLE, name.c_str(), "%10.0g")) return false;
    }
    dsa_mirror_load(s);
    rows->assign(static_cast<size_t>(N) * K, 0.0);
    y->assign(static_cast<size_t>(N), 0);
    y3->assign(static_cast<size_t>(N), 0);
    bench_uniform u;
    std::vector<double> score(GSIZE);
    for (int64_t first = 0; first < N; first += GSIZE) {
        for (int64_t m = 0; m < GSIZE; ++m) {
            const int64_t o = first + m + 1;
            double *r = rows->data() + (o - 1) * K;
            double xb = 0;
            for (int j = 0; j < K; ++j) {
                const double x = 2 * u();
                r[j] = x;
                dsa_put_double(s, 4 + j, static_cast<uint64_t>(o), x);
                xb += x * BETA[j];
            }
            const double v = u() + 0.5;
            score[static_cast<size_t>(m)] = xb - std::log(-std::log(v > 0 ? v : 1e-300));
            dsa_put_double(s, 1, static_cast<uint64_t>(o), static_cast<double>(first / GSIZE + 1));
        }
        // Ranks within the group: the largest one or three are positive.
        for (int64_t m = 0; m < GSIZE; ++m) {
            int rank = 0;
            for (int64_t l = 0; l < GSIZE; ++l)
                if (score[static_cast<size_t>(l)] > score[static_cast<size_t>(m)]) ++rank;
            (*y)[static_cast<size_t>(first + m)] = rank == 0;
            (*y3)[static_cast<size_t>(first + m)] = rank < 3;
        }
    }
    for (int64_t o = 1; o <= N; ++o) {
        dsa_put_double(s, 2, static_cast<uint64_t>(o), (*y)[static_cast<size_t>(o - 1)]);
        dsa_put_double(s, 3, static_cast<uint64_t>(o), (*y3)[static_cast<size_t>(o - 1)]);
    }
    interp.committed_vars = static_cast<int32_t>(s->K);
    return true;
}

// One thread's sums: lnf, the gradient and the lower triangle of minus the
// Hessian (row stride K).
using slot = bench_slot<K>;

// The member order of a group: outcome 0 first, then the positives, in
// data order within each (the order the command's sort gives).
void order_group(const double *rows, const uint8_t *y, int64_t first, double *x, uint8_t *yy)
{
    int64_t at = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int64_t m = 0; m < GSIZE; ++m)
            if (y[first + m] == pass) {
                std::memcpy(x + at * K, rows + (first + m) * K, sizeof(double) * K);
                yy[at++] = static_cast<uint8_t>(pass);
            }
}

// Groups lo..hi-1 of one positive, closed forms.
void sum_one(const double *rows, const uint8_t *y, int64_t lo, int64_t hi, const double *b, slot *out)
{
    slot s{};
    double x[GSIZE * K], z[GSIZE * K], eta[GSIZE], mean[K], zhat[K];
    uint8_t yy[GSIZE];
    for (int64_t gi = lo; gi < hi; ++gi) {
        order_group(rows, y, gi * GSIZE, x, yy);
        for (int j = 0; j < K; ++j) mean[j] = 0;
        for (int64_t m = 0; m < GSIZE; ++m)
            for (int j = 0; j < K; ++j) mean[j] += x[m * K + j];
        for (int j = 0; j < K; ++j) mean[j] /= GSIZE;
        double mx = -1e300;
        for (int64_t m = 0; m < GSIZE; ++m) {
            double e = 0;
            for (int j = 0; j < K; ++j) {
                z[m * K + j] = x[m * K + j] - mean[j];
                e += z[m * K + j] * b[j];
            }
            eta[m] = e;
            if (e > mx) mx = e;
        }
        double S = 0;
        for (int64_t m = 0; m < GSIZE; ++m) {
            eta[m] = std::exp(eta[m] - mx);
            S += eta[m];
        }
        const int64_t last = GSIZE - 1;  // the positive
        s.f += std::log(eta[last]) - std::log(S);
        for (int j = 0; j < K; ++j) zhat[j] = 0;
        for (int64_t m = 0; m < GSIZE; ++m)
            for (int j = 0; j < K; ++j) zhat[j] += eta[m] / S * z[m * K + j];
        for (int j = 0; j < K; ++j) s.g[j] += z[last * K + j] - zhat[j];
        for (int64_t m = 0; m < GSIZE; ++m) {
            const double p = eta[m] / S;
            double u[K];
            for (int j = 0; j < K; ++j) u[j] = z[m * K + j] - zhat[j];
            for (int i = 0; i < K; ++i) {
                const double pu = p * u[i];
                for (int j = 0; j <= i; ++j) s.H[i * K + j] += pu * u[j];
            }
        }
    }
    *out = s;
}

// Groups lo..hi-1 of three positives, with the subset recursions.
void sum_three(const double *rows, const uint8_t *y, int64_t lo, int64_t hi, const double *b, slot *out)
{
    slot s{};
    double x[GSIZE * K], odds[GSIZE], means[K], e[K], cells[16];
    uint8_t yy[GSIZE];
    clogit_cells c{cells, cells + 4, cells + 8, cells + 12};
    for (int64_t gi = lo; gi < hi; ++gi) {
        order_group(rows, y, gi * GSIZE, x, yy);
        clogit_group_view v;
        v.n = GSIZE;
        v.K = K;
        v.x = x;
        v.y = yy;
        double om = 0, S = 0, W = 0, den = 0;
        int64_t k = 0;
        clogit_group_means(&v, means, &om);
        clogit_group_odds(&v, b, means, om, odds, &k, &S, &W);
        for (int p = 0; p < K; ++p) {
            double el = 0;
            clogit_subset_grad(&v, p, odds, k, means[p], &c, &e[p], &den, &el);
            s.g[p] -= el;
        }
        for (int i = 0; i < K; ++i)
            for (int j = 0; j <= i; ++j) {
                double h = 0;
                clogit_hess_pair(&v, i, j, odds, k, means[i], means[j], e[i], e[j], &c, &h);
                s.H[i * K + j] += h;
            }
        s.f -= std::log(den) - S;
    }
    *out = s;
}

double hand_loop(bool three, const std::vector<double> &rows, const std::vector<uint8_t> &y, int T, slot *total)
{
    bench_threads_fixed();
    const int64_t G = (three ? N3 : N) / GSIZE;
    std::vector<slot> slots(static_cast<size_t>(T));
    auto body = [&](int t) {
        const int64_t lo = G * t / T, hi = G * (t + 1) / T;
        if (three) sum_three(rows.data(), y.data(), lo, hi, BETA, &slots[static_cast<size_t>(t)]);
        else sum_one(rows.data(), y.data(), lo, hi, BETA, &slots[static_cast<size_t>(t)]);
    };
    return best_time(3, [&] {
        bench_run_threads(T, body);
        bench_slots_add(slots, total, false);
    });
}

double scalar_value(const char *name)
{
    const auto *p = static_cast<const double *>(nobj_find_payload(name, 15));
    return p ? *p : -1;
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ksettings.matsize = 400;
    std::vector<double> rows;
    std::vector<uint8_t> y, y3;
    if (!make_data(s, &rows, &y, &y3)) return 1;
    const uint32_t k0 = s->K;
    std::string B = "matrix B = (";
    for (int j = 0; j < K; ++j) B += (j ? ", " : "") + std::to_string(BETA[j]);
    if (timed(B + ")") < 0) return 1;
    std::printf("_clogit_lf, 10 covariates: 1,000,000 groups of 10 with one positive; 100,000 with three\n");
    double t_cmd[2][2] = {};
    const int counts[2] = {1, 8};
    for (int c = 0; c < 2; ++c) {
        const int T = counts[c];
        set_processors(T);
        bench_print_load();
        for (int three = 0; three < 2; ++three) {
            const std::string line = std::string("quietly _clogit_lf ") + (three ? "y3" : "y") +
                                     " x1-x10" + (three ? " in 1/1000000" : "") +
                                     ", group(g) beta(B) lnf(L) grad(G) h(H)";
            const double ours = best_of(line, s, k0);
            if (ours < 0) return 1;
            t_cmd[three][c] = ours;
            slot total{};
            const double base = hand_loop(three != 0, rows, three ? y3 : y, T, &total);
            std::printf("%s, processors %d: lnf %.10f; hand loop lnf %.10f\n", three ? "three positives" : "one positive",
                        T, scalar_value("L"), total.f);
            char what[64];
            std::snprintf(what, sizeof what, "_clogit_lf %s, processors %d", three ? "k=3" : "k=1", T);
            print_ratio(what, ours, base, "hand group loop");
            std::snprintf(what, sizeof what, "_clogit_lf %s / hand, processors %d", three ? "k=3" : "k=1", T);
            print_target(what, ours / base, T == 8 ? 2.0 : 2.5, "x");
        }
    }
    bench_print_load();
    for (int three = 0; three < 2; ++three)
        print_speedup(three ? "_clogit_lf k=3, processors 1 / 8" : "_clogit_lf k=1, processors 1 / 8", t_cmd[three][0],
                      t_cmd[three][1]);
    set_processors(1);
    const double fit = timed("quietly _clogit y x1-x10, group(g)");
    if (fit < 0) return 1;
    const int it = bench_last_iterations();
    std::printf("%-34s %8.3f s   %d iterations, %.3f s per iteration\n", "_clogit (serial)", fit, it,
                it > 0 ? fit / it : fit);
    return 0;
}
