// Benchmark of _margins_parse(): the margins of a 3 x 4 interaction a#b
// after a fit of 1,000 coefficients (the factors a and b, their
// interaction, 980 covariates and the constant, posted over 1,000
// observations), and _contrast_parse() of r.a#r.b on the same results.
// Prints the best of five calls in milliseconds.
#include <cstdio>
#include <string>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/interp/core/kernel_settings.h"

int main()
{
    constexpr int64_t N = 1000;
    constexpr int COVARIATES = 980;
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ksettings.matsize = 11000;
    if (timed("generate a = 1 + mod(_n, 3)") < 0 || timed("generate b = 1 + mod(floor(_n / 3), 4)") < 0) return 1;
    std::string names = "matrix colnames B = 1b.a 2.a 3.a 1b.b 2.b 3.b 4.b";
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 4; ++j)
            names += " " + std::to_string(i) + (i == 1 ? "b" : "") + ".a#" + std::to_string(j) + (j == 1 ? "b" : "") +
                     ".b";
    for (int k = 1; k <= COVARIATES; ++k) {
        if (timed("generate double x" + std::to_string(k) + " = mod(_n * " + std::to_string(k) + ", 7)") < 0) return 1;
        names += " x" + std::to_string(k);
    }
    names += " _cons";
    const int K = 7 + 12 + COVARIATES + 1;
    if (timed("matrix B = J(1, " + std::to_string(K) + ", 1)") < 0 || timed(names) < 0 || timed("ereturn post B") < 0)
        return 1;
    if (kavu_bench_statement("M = R = N = P = F = S = .") < 0) return 1;
    const char *calls[] = {
        "rc = _margins_parse(\"a#b\", 0, 0, M, R, N, P, F)",
        "rc = _margins_parse(\"a#b, dunnett\", 0, 0, M, R, N, P, F)",
        "rc = _contrast_parse(\"r.a#r.b\", 0, 0, 0, M, P, S, R, N, F)",
    };
    for (const char *call : calls) {
        double best = 1e30;
        for (int r = 0; r < 5; ++r) {
            const double t = kavu_bench_statement(call);
            if (t < 0) return 1;
            if (t < best) best = t;
        }
        // The call must have succeeded and made 12 rows over every coefficient.
        if (kavu_bench_statement("if (rc != 0 | cols(R) != " + std::to_string(K) + " | rows(R) != 12) _error(3498)") < 0)
            return 1;
        std::printf("%-60s %8.3f ms (%d coefficients)\n", call, best * 1e3, K);
    }
    return 0;
}
