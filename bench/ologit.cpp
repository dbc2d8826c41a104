// Benchmark of _ologit y x1-x10 with four outcome values over 10,000,000
// observations at processors 1 and 8, each against a hand-written Newton
// loop in the same run: the same start values as the command (slopes 0,
// the cut points at the logits of the cumulative proportions) and as many
// Newton steps as the command's iterations, every evaluation accumulating
// f, g and the Hessian's upper triangle over contiguous rows of x1..x10;
// at 8 threads each thread sums its contiguous chunk into its own slot and
// the slots are added in thread order. Targets: at most 2 times the loop at
// each thread count, and at least 4 times faster with 8 processors than
// with 1. The _oprobit and _ologit ..., robust times are shown as well.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/results/stored_results.h"
#include "kernel/interp/core/nobj_store.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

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
    for (int j = 0; j <= KX; ++j) {
        const std::string name = j == 0 ? "y" : "x" + std::to_string(j);
        if (dsa_add_var(s, ST_DOUBLE, name.c_str(), "%10.0g")) return false;
    }
    dsa_mirror_load(s);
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

// One thread's sums: f, g and the upper triangle of H (row stride NP), on
// cache lines of their own.
struct alignas(64) slot {
    double f;
    double g[NP];
    double H[NP * NP];
};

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

// f, g and H (upper triangle) at b over T threads.
void evaluate(const std::vector<double> &rows, const std::vector<int> &y, const double *b, int T,
              std::vector<slot> *slots, slot *total)
{
    if (T == 1) {
        sum_rows(rows.data(), y.data(), 0, N, b, total);
        return;
    }
#if KORVA_PARALLEL
#pragma omp parallel num_threads(T)
    {
        const int t = omp_get_thread_num();
        sum_rows(rows.data(), y.data(), N * t / T, N * (t + 1) / T, b, &(*slots)[static_cast<size_t>(t)]);
    }
#else
    for (int t = 0; t < T; ++t) sum_rows(rows.data(), y.data(), N * t / T, N * (t + 1) / T, b, &(*slots)[static_cast<size_t>(t)]);
#endif
    std::memset(total, 0, sizeof *total);
    for (const slot &s : *slots) {
        total->f += s.f;
        for (int i = 0; i < NP; ++i) total->g[i] += s.g[i];
        for (int i = 0; i < NP; ++i)
            for (int j = i; j < NP; ++j) total->H[i * NP + j] += s.H[i * NP + j];
    }
}

// Solves H d = g by the Cholesky factor of the upper triangle (H is
// overwritten); false when H is not positive definite.
bool chol_solve(double *H, const double *g, double *d)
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
    for (int i = 0; i < NP; ++i) {
        double v = g[i];
        for (int l = 0; l < i; ++l) v -= H[l * NP + i] * d[l];
        d[i] = v / H[i * NP + i];
    }
    for (int i = NP - 1; i >= 0; --i) {
        double v = d[i];
        for (int l = i + 1; l < NP; ++l) v -= H[i * NP + l] * d[l];
        d[i] = v / H[i * NP + i];
    }
    return true;
}

// The Newton loop: at most steps Newton steps from the command's start
// values, each step's point evaluated unless the step already meets the
// command's coefficient and scaled-gradient tolerances (1e-4, 1e-5). Its
// best time of three; *ll the log likelihood at the last evaluated point,
// *taken the steps and *evals the evaluations.
double hand_newton(const std::vector<double> &rows, const std::vector<int> &y, const double *cum, int steps, int T,
                   double *ll, int *taken, int *evals)
{
#if KORVA_PARALLEL
    omp_set_dynamic(0);
#endif
    std::vector<slot> slots(static_cast<size_t>(T));
    slot total{};
    return best_time(3, [&] {
        double b[NP] = {};
        for (int j = 0; j < KC - 1; ++j) b[KX + j] = std::log(cum[j] / (1 - cum[j]));
        *taken = 0;
        *evals = 1;
        evaluate(rows, y, b, T, &slots, &total);
        while (*taken < steps) {
            double d[NP];
            if (!chol_solve(total.H, total.g, d)) break;
            ++*taken;
            bool small = true;
            double q = 0;
            for (int i = 0; i < NP; ++i) {
                b[i] -= d[i];
                q += d[i] * total.g[i];
                if (!(std::fabs(d[i]) / (std::fabs(b[i]) + 0.001) <= 1e-4)) small = false;
            }
            if (small && q <= 1e-5) break;
            evaluate(rows, y, b, T, &slots, &total);
            ++*evals;
        }
        *ll = -total.f;
    });
}

double e_scalar(const char *name) { return eret_lookup(name) == RESULT_NUMERIC ? result_found_value() : -1; }

// The iterations of the last fit, from its saved context.
int last_iterations()
{
    const auto *ctx = static_cast<const mlk_context *>(nobj_find_payload("probit", 5));
    return ctx ? ctx->iterations : -1;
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
    std::printf("_ologit y x1-x10, 10,000,000 observations, values counted %.0f %.0f %.0f %.0f\n", count[0],
                count[1], count[2], count[3]);
    double t_cmd[2] = {};
    const int counts[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
        const int T = counts[k];
        set_processors(T);
        const double ours = best_of("quietly _ologit y x1-x10", s, k0);
        if (ours < 0) return 1;
        t_cmd[k] = ours;
        const int ic = last_iterations();
        const double ll = e_scalar("ll");
        double ll_hand = 0;
        int taken = 0, evals = 0;
        const double base = hand_newton(rows, y, cum, ic, T, &ll_hand, &taken, &evals);
        std::printf("processors %d: %d iterations, ll %.10f; hand loop %d steps, %d evaluations, ll %.10f\n", T, ic,
                    ll, taken, evals, ll_hand);
        char what[64];
        std::snprintf(what, sizeof what, "_ologit, processors %d", T);
        print_ratio(what, ours, base, "hand Newton loop");
        const double once = best_of("capture _ologit y x1-x10, iterate(0)", s, k0);
        std::snprintf(what, sizeof what, "_ologit iterate(0), processors %d", T);
        std::printf("%-34s %8.3f s\n", what, once);
        const double rob = best_of("quietly _ologit y x1-x10, robust", s, k0);
        std::snprintf(what, sizeof what, "_ologit robust, processors %d", T);
        std::printf("%-34s %8.3f s\n", what, rob);
        const double prob = best_of("quietly _oprobit y x1-x10", s, k0);
        std::snprintf(what, sizeof what, "_oprobit, processors %d", T);
        std::printf("%-34s %8.3f s   %d iterations\n", what, prob, last_iterations());
    }
    std::printf("%-34s %8.3f s   %-22s %8.3f s   speed-up %5.2f\n", "_ologit, processors 1 / 8", t_cmd[0],
                "processors 8", t_cmd[1], t_cmd[0] / t_cmd[1]);
    set_processors(1);
    return 0;
}
