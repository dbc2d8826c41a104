// Benchmark of distribution functions in generate: "generate double p =
// ibeta(2.5, 3.5, x)" and "generate double z = normal(x)" over 10,000,000
// observations and "generate double t = invttail(10, u)" (a bisection each)
// over 1,000,000, with processors 1 and 8, against hand-written loops that
// call the same kernels over the same cells. Prints times, ratios and
// values per second.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/dist_normal.h"

namespace {

constexpr double MISS = 0x1p1023;

struct one_case {
    const char *line;
    int64_t n;
    double (*hand)(double);
};

double h_ibeta(double x) { return bif_ibeta(2.5, 3.5, x); }
double h_normal(double x) { return x >= MISS ? MISS : normal_cdf(x); }
double h_invttail(double u) { return bif_invttail(u, 10); }

}  // namespace

int main()
{
    const int64_t N = 10000000;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, ST_DOUBLE, "x", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "u", "%9.0g");
    for (int64_t o = 1; o <= N; ++o) {
        const uint64_t r = static_cast<uint64_t>(o);
        dsa_put_double(s, 1, r, (o - 0.5) / N);
        dsa_put_double(s, 2, r, (o % 1000000 + 0.5) / 1000000.0);
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);

    const one_case cases[] = {
        {"generate double p = ibeta(2.5, 3.5, x)", N, h_ibeta},
        {"generate double z = normal(x)", N, h_normal},
        {"generate double t = invttail(10, u) in 1/1000000", 1000000, h_invttail},
    };
    for (const one_case &c : cases) {
        const int src = c.hand == h_invttail ? 2 : 1;
        dsa_add_var(s, ST_DOUBLE, "h", "%9.0g");
        double t_hand = 1e30;
        for (int k = 0; k < 3; ++k) {
            auto t0 = std::chrono::steady_clock::now();
            for (int64_t o = 1; o <= c.n; ++o) {
                const uint64_t r = static_cast<uint64_t>(o);
                dsa_put_double(s, 3, r, c.hand(dsa_get_double(s, src, r)));
            }
            t_hand = std::min(t_hand, seconds_since(t0));
        }
        dsa_drop_vars_after(s, 2, 0);
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(s->K);
        set_processors(1);
        const double t1 = best_of(c.line, s, 2);
        set_processors(8);
        const double t8 = best_of(c.line, s, 2);
        std::printf("%s\n  hand loop %.3f s, processors 1 %.3f s (%.2fx the hand loop), processors 8 %.3f s "
                    "(%.2fx faster than 1); %.3g values/s on 1, %.3g on 8\n",
                    c.line, t_hand, t1, t1 / t_hand, t8, t1 / t8, c.n / t1, c.n / t8);
    }
    return 0;
}
