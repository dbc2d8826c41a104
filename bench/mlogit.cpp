// Benchmark of _mlogit y x1-x10 with three outcomes over 10,000,000
// observations at processors 1 and 8, each against a hand-written
// evaluation in the same run: f, g and the Hessian's upper triangle of the
// two equations (22 parameters) over contiguous rows of (x1..x10, 1), at 8
// threads each thread summing its contiguous chunk into its own slot and
// the slots added in thread order, timed once and multiplied by the
// command's evaluations (its iterations + 1). Targets: at most 2 times that
// at each thread count, and at least 4 times faster with 8 processors than
// with 1.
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
constexpr int KE = KX + 1;  // x1..x10 and the constant
constexpr int K = 2 * KE;   // two equations (outcomes 1 and 3; 2 is the base)

// y (variable 1) and x1..x10 (variables 2..11): uniform regressors on
// [-1, 1) and y the outcome with the largest x'beta_j plus Gumbel noise,
// so every outcome occurs at every x. Outcome 2 (utility 0 but for the
// noise) is the most frequent and so the base. The rows and the outcomes'
// indexes (0, 1, 2) are kept for the hand loop.
bool make_data(dsa_store *s, std::vector<double> *rows, std::vector<int> *y)
{
    if (!bench_add_y_x(s, KX)) return false;
    rows->assign(static_cast<size_t>(N) * KE, 0.0);
    y->assign(static_cast<size_t>(N), 0);
    bench_uniform u;
    auto gumbel = [&] {
        const double v = u() + 0.5;  // in [0, 1)
        return v > 0 ? -std::log(-std::log(v)) : -40.0;
    };
    for (int64_t o = 1; o <= N; ++o) {
        double *r = rows->data() + (o - 1) * KE;
        double v1 = -0.4, v3 = -0.6;
        for (int j = 1; j <= KX; ++j) {
            const double x = 2 * u();
            dsa_put_double(s, j + 1, static_cast<uint64_t>(o), x);
            r[j - 1] = x;
            v1 += x * (j % 2 ? 0.4 : -0.2) * (1 + j / 10.0);
            v3 += x * (j % 3 ? -0.3 : 0.5);
        }
        r[KX] = 1.0;
        const double a1 = v1 + gumbel(), a2 = gumbel(), a3 = v3 + gumbel();
        const int out = a1 > a2 && a1 > a3 ? 0 : (a3 > a2 ? 2 : 1);
        dsa_put_double(s, 1, static_cast<uint64_t>(o), out + 1);
        (*y)[static_cast<size_t>(o - 1)] = out;
    }
    interp.committed_vars = static_cast<int32_t>(s->K);
    return true;
}

using slot = bench_slot<K>;

void sum_rows(const double *rows, const int *y, int64_t lo, int64_t hi, const double *b, slot *out)
{
    slot local;
    slot *s = &local;
    std::memset(s, 0, sizeof *s);
    for (int64_t o = lo; o < hi; ++o) {
        const double *x = rows + o * KE;
        double z1 = 0, z3 = 0;
        for (int j = 0; j < KE; ++j) {
            z1 += x[j] * b[j];
            z3 += x[j] * b[KE + j];
        }
        const double e1 = std::exp(z1), e3 = std::exp(z3), A = 1 + e1 + e3;
        const double p[2] = {e1 / A, e3 / A};
        const int yo = y[o];
        s->f -= std::log(yo == 0 ? p[0] : yo == 2 ? p[1] : 1 / A);
        const double r[2] = {p[0] - (yo == 0), p[1] - (yo == 2)};
        for (int e = 0; e < 2; ++e)
            for (int j = 0; j < KE; ++j) s->g[e * KE + j] += r[e] * x[j];
        const double c[3] = {p[0] * (1 - p[0]), -p[0] * p[1], p[1] * (1 - p[1])};
        for (int e = 0; e < 2; ++e)
            for (int e2 = e; e2 < 2; ++e2) {
                const double ce = c[e + e2];
                for (int i = 0; i < KE; ++i) {
                    const double cx = ce * x[i];
                    double *row = s->H + (e * KE + i) * K + e2 * KE;
                    for (int j = e2 == e ? i : 0; j < KE; ++j) row[j] += cx * x[j];
                }
            }
    }
    *out = local;
}

// One evaluation at b over T threads; its best time of three.
double hand_eval(const std::vector<double> &rows, const std::vector<int> &y, const double *b, int T, double *f)
{
    bench_threads_fixed();
    std::vector<slot> slots(static_cast<size_t>(T));
    slot total{};
    return best_time(3, [&] {
        bench_evaluate(N, b, T, &slots, &total, [&](const double *bb, int64_t lo, int64_t hi, slot *out) {
            sum_rows(rows.data(), y.data(), lo, hi, bb, out);
        });
        *f = total.f;
    });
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
    double n[3] = {};
    for (int v : y) n[v] += 1;
    std::printf("_mlogit y x1-x10, 10,000,000 observations, counts %.0f %.0f %.0f\n", n[0], n[1], n[2]);
    // The hand evaluation at the constant-only start values.
    double b0[K] = {};
    b0[KE - 1] = std::log(n[0] / n[1]);
    b0[K - 1] = std::log(n[2] / n[1]);
    double t_cmd[2] = {};
    const int counts[2] = {1, 8};
    for (int c = 0; c < 2; ++c) {
        const int T = counts[c];
        set_processors(T);
        const double ours = best_of("quietly _mlogit y x1-x10", s, k0);
        if (ours < 0) return 1;
        t_cmd[c] = ours;
        const int ic = bench_last_iterations();
        double f = 0;
        const double one = hand_eval(rows, y, b0, T, &f);
        std::printf("processors %d: %d iterations, ll %.10f, ll_0 %.10f; hand evaluation %.3f s, -f %.10f\n", T, ic,
                    bench_e_scalar("ll"), bench_e_scalar("ll_0"), one, -f);
        char what[64];
        std::snprintf(what, sizeof what, "_mlogit, processors %d", T);
        print_ratio(what, ours, one * (ic + 1), "hand evaluations x (iterations + 1)");
        const double rob = best_of("quietly _mlogit y x1-x10, robust", s, k0);
        std::snprintf(what, sizeof what, "_mlogit robust, processors %d", T);
        std::printf("%-34s %8.3f s\n", what, rob);
    }
    print_speedup("_mlogit, processors 1 / 8", t_cmd[0], t_cmd[1]);
    set_processors(1);
    return 0;
}
