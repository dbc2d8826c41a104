// Benchmark of _ologit y x1-x10 with four outcome values over 10,000,000
// observations at processors 1 and 8, each against a hand-written Newton
// loop in the same run: the same start values as the command (slopes 0,
// the cut points at the logits of the cumulative proportions) and as many
// Newton steps as the command's iterations, every evaluation accumulating
// f, g and the Hessian's upper triangle over contiguous rows of x1..x10;
// at 8 threads each thread sums its contiguous chunk into its own slot and
// the slots are added in thread order. Targets: at most 2 times the loop at
// each thread count, a set-up (the iterate(0) fit less one hand
// evaluation) of at most 0.2 s, and at least 4 times faster with 8
// processors than with 1. The _oprobit and _ologit ..., robust times are shown as well.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_newton.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/dsa_cell.h"

namespace {

constexpr int64_t N = 10000000;
constexpr int KX = 10;
constexpr int KC = 4;            // outcome values
constexpr int NP = KX + KC - 1;  // slopes and cut points

// y (variable 1) and x1..x10 (variables 2..11): uniform regressors on
// [-1, 1) and y the interval of x'beta plus logistic noise among the cut
// points -1, 0.3 and 1.5. The rows and the outcomes (0-based) are kept for
// the hand loop.
bool make_data(dsa_store *s, std::vector<double> *rows, std::vector<int> *y)
{
    if (!bench_add_y_x(s, KX)) return false;
    rows->assign(static_cast<size_t>(N) * KX, 0.0);
    y->assign(static_cast<size_t>(N), 0);
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        double *r = rows->data() + (o - 1) * KX;
        double xb = 0;
        for (int j = 1; j <= KX; ++j) {
            const double x = 2 * u();
            dsa_put_double(s, j + 1, static_cast<uint64_t>(o), x);
            r[j - 1] = x;
            xb += x * (j % 2 ? 0.5 : -0.3) * (1 + j / 10.0);
        }
        const double v = u() + 0.5;
        const double e = v > 0 ? std::log(v / (1 - v)) : -40;
        const double z = xb + e;
        const int c = (z > -1) + (z > 0.3) + (z > 1.5);
        dsa_put_double(s, 1, static_cast<uint64_t>(o), c + 1);
        (*y)[static_cast<size_t>(o - 1)] = c;
    }
    interp.committed_vars = static_cast<int32_t>(s->K);
    return true;
}

using slot = bench_slot<NP>;

inline double logistic(double z) { return 1 / (1 + std::exp(-z)); }

// The sums over rows lo..hi-1 into a slot on this thread's stack, then
// copied to out: -ln P and its derivatives by the slopes and the two cut
// points around the observation's value.
void sum_rows(const double *rows, const int *y, int64_t lo, int64_t hi, const double *b, slot *out)
{
    slot local;
    slot *s = &local;
    std::memset(s, 0, sizeof *s);
    const double *kap = b + KX;
    for (int64_t o = lo; o < hi; ++o) {
        const double *x = rows + o * KX;
        double xb = 0;
        for (int j = 0; j < KX; ++j) xb += x[j] * b[j];
        const int c = y[o];
        // F at the upper and lower bounds, and the derivative terms.
        const double Fh = c < KC - 1 ? logistic(kap[c] - xb) : 1.0;
        const double Fl = c > 0 ? logistic(kap[c - 1] - xb) : 0.0;
        const double P = Fh - Fl;
        const double fh = Fh * (1 - Fh), fl = Fl * (1 - Fl);
        const double dh = fh * (1 - 2 * Fh), dl = fl * (1 - 2 * Fl);
        s->f -= std::log(P);
        // d ln P / d a_h = fh / P, / d a_l = -fl / P (a = cut - xb).
        const double uh = fh / P, ul = -fl / P;
        // Second derivatives of -ln P by (a_h, a_l).
        const double hhh = uh * uh - dh / P, hll = ul * ul + dl / P, hhl = uh * ul;
        const double r = uh + ul;              // d ln P / d(-xb)
        const double hxx = hhh + hll + 2 * hhl;  // -d2 ln P / d xb2
        for (int i = 0; i < KX; ++i) s->g[i] += r * x[i];
        for (int i = 0; i < KX; ++i) {
            const double hx = hxx * x[i];
            double *row = s->H + i * NP;
            for (int j = i; j < KX; ++j) row[j] += hx * x[j];
        }
        if (c < KC - 1) {
            const int p = KX + c;
            s->g[p] -= uh;
            s->H[p * NP + p] += hhh;
            const double cross = -(hhh + hhl);
            for (int i = 0; i < KX; ++i) s->H[i * NP + p] += cross * x[i];
        }
        if (c > 0) {
            const int p = KX + c - 1;
            s->g[p] -= ul;
            s->H[p * NP + p] += hll;
            const double cross = -(hll + hhl);
            for (int i = 0; i < KX; ++i) s->H[i * NP + p] += cross * x[i];
            if (c < KC - 1) s->H[p * NP + p + 1] += hhl;
        }
    }
    *out = local;
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ksettings.matsize = 400;
    std::vector<double> rows;
    std::vector<int> y;
    if (!make_data(s, &rows, &y)) return 1;
    const uint32_t k0 = s->K;
    double count[KC] = {};
    for (int v : y) count[v] += 1;
    double cum[KC - 1], c = 0;
    for (int j = 0; j < KC - 1; ++j) cum[j] = (c += count[j]) / static_cast<double>(N);
    double b0[NP] = {};  // the command's start values
    for (int j = 0; j < KC - 1; ++j) b0[KX + j] = std::log(cum[j] / (1 - cum[j]));
    std::printf("_ologit y x1-x10, 10,000,000 observations, values counted %.0f %.0f %.0f %.0f\n", count[0],
                count[1], count[2], count[3]);
    return bench_newton_rounds<NP>("_ologit", "_oprobit", "capture", "y x1-x10", N, b0, s, k0,
                                   [&](const double *b, int64_t lo, int64_t hi, slot *out) {
                                       sum_rows(rows.data(), y.data(), lo, hi, b, out);
                                   });
}
