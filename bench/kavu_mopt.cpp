// Benchmark of the optimiser's compiled kernels, processors 1 and 8:
//   _mopt_logit_d2() with todo 2 over N observations and k = 11 (ten
//     covariates and a constant), against a hand loop over double arrays
//     with the same formulas;
//   _mopt_logit_d2() with k = 400 (the split by Hessian rows) over N / 10
//     observations;
//   _mopt_vecsum() and _mopt_matsum_xx() over an N x 10 view of the
//     dataset and _mopt_xbmat() with three equations, against hand loops.
// Arguments: N (default 10,000,000).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_kavu.h"
#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/macros/macro_store.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

const double *global_data(const char *name)
{
    KavuValue *v = kv_find_global(name);
    return v ? static_cast<const double *>(v->data) : nullptr;
}

// The logit d2 sums over plain arrays: lnf, gradient and upper Hessian.
double hand_logit(const double *X, const double *y, const double *b, int64_t n, int64_t m, std::vector<double> &g,
                  std::vector<double> &H)
{
    const int64_t k = m + 1;
    std::vector<double> x(static_cast<size_t>(k));
    double lnf = 0;
    g.assign(static_cast<size_t>(k), 0);
    H.assign(static_cast<size_t>(k * k), 0);
    x[static_cast<size_t>(m)] = 1;
    for (int64_t i = 0; i < n; ++i) {
        double xb = b[m];
        for (int64_t j = 0; j < m; ++j) {
            x[static_cast<size_t>(j)] = X[i * m + j];
            xb += x[static_cast<size_t>(j)] * b[j];
        }
        const double e = std::exp(xb), p = e / (1 + e), q = 1 - p;
        const bool s = y[i] != 0;
        lnf += std::log(s ? p : q);
        const double d = s ? q : -p, h = p * q;
        for (int64_t j = 0; j < k; ++j) g[static_cast<size_t>(j)] += d * x[static_cast<size_t>(j)];
        for (int64_t r = 0; r < k; ++r) {
            const double a = h * x[static_cast<size_t>(r)];
            for (int64_t j = r; j < k; ++j) H[static_cast<size_t>(r * k + j)] -= a * x[static_cast<size_t>(j)];
        }
    }
    return lnf;
}

void report(const char *what, double t1, double t8, double hand)
{
    if (hand > 0)
        std::printf("%-34s p1 %8.3f s  p8 %8.3f s  hand %8.3f s  p1/hand %5.2f  p1/p8 %5.2f\n", what, t1, t8, hand,
                    t1 / hand, t1 / t8);
    else
        std::printf("%-34s p1 %8.3f s  p8 %8.3f s  p1/p8 %5.2f\n", what, t1, t8, t1 / t8);
}

double timed(const std::string &s, int32_t procs)
{
    par_set_processors(procs);
    return kavu_bench_statement(s);
}

}  // namespace

int main(int argc, char **argv)
{
    const int64_t N = argc > 1 ? std::atoll(argv[1]) : 10000000;
    if (!kv_stack_init() || mac_capacity_ensure() != 0 || dsa_system_init() != 0) return 1;
    const std::string n = std::to_string(N);
    for (const std::string &s : std::vector<std::string>
         {"rseed(86)", "bX = rnormal(" + n + ", 10, 0, 1) :* 0.3", "by = runiform(" + n + ", 1) :< 0.5",
          "bb = (J(1, 10, 0.1), -0.2)", "lnf = .", "info = .", "g = .", "H = ."})
        if (kavu_bench_statement(s) < 0) return 1;
    const std::string logit = "_mopt_logit_d2(2, by, &bX, NULL, NULL, bb, lnf, info, g, H)";
    const double t1 = timed(logit, 1), t8 = timed(logit, 8);
    std::vector<double> g, H;
    auto t0 = std::chrono::steady_clock::now();
    hand_logit(global_data("bX"), global_data("by"), global_data("bb"), N, 10, g, H);
    report("_mopt_logit_d2 k = 11", t1, t8, seconds_since(t0));
    // k = 400: the Hessian split by rows.
    const std::string n10 = std::to_string(N / 10);
    for (const std::string &s : std::vector<std::string>{"bW = rnormal(" + n10 + ", 399, 0, 1) :* 0.05", "bw = J(1, 400, 0.01)"})
        if (kavu_bench_statement(s) < 0) return 1;
    const std::string wide = "_mopt_logit_d2(2, by[1::" + n10 + "], &bW, NULL, NULL, bw, lnf, info, g, H)";
    report("_mopt_logit_d2 k = 400", timed(wide, 1), timed(wide, 8), 0);
    kavu_bench_statement("bW = 0");
    // Sums over a view of the dataset and predictors of three equations.
    dsa_store *s = dsa_create(1, 0);
    if (!s || dsa_start(s) != 0 || dsa_add_obs(s, N, 1) != 0) return 1;
    const double *X = global_data("bX");
    for (int j = 0; j < 10; ++j) {
        if (dsa_add_var(s, ST_DOUBLE, ("x" + std::to_string(j)).c_str(), "%9.0g") != 0) return 1;
        for (int64_t i = 0; i < N; ++i) dsa_put_double(s, j + 1, static_cast<uint64_t>(i + 1), X[i * 10 + j]);
    }
    KavuValue *v = kv_new_view(KV_REAL, 1, static_cast<uint64_t>(N), 10);
    uint64_t *e = static_cast<uint64_t *>(v->data);
    for (int j = 0; j < 10; ++j) e[j] = static_cast<uint64_t>(j + 1);
    e[10] = 1;
    kv_set_name(v, "bV");
    v->level = -1;
    v->refcount = 1;
    for (const std::string &st : std::vector<std::string>{"bS = rnormal(" + n + ", 1, 0, 1)", "bxb = J(" + n + ", 3, 0)", "lnf = 0"})
        if (kavu_bench_statement(st) < 0) return 1;
    const double *S = global_data("bS");
    const std::string vs = "bg = _mopt_vecsum(&bV, 1, NULL, bS, 1, lnf)";
    t0 = std::chrono::steady_clock::now();
    {
        std::vector<double> r(11, 0);
        for (int64_t i = 0; i < N; ++i) {
            const double si = S[i];
            for (int j = 0; j < 10; ++j) r[static_cast<size_t>(j)] += si * kv_view_get(v, i, j);
            r[10] += si;
        }
    }
    const double hv = seconds_since(t0);
    report("_mopt_vecsum view N x 10", timed(vs, 1), timed(vs, 8), hv);
    const std::string mx = "bH = _mopt_matsum_xx(&bV, 1, NULL, bS, lnf)";
    t0 = std::chrono::steady_clock::now();
    {
        std::vector<double> r(121, 0), x(11, 1);
        for (int64_t i = 0; i < N; ++i) {
            for (int j = 0; j < 10; ++j) x[static_cast<size_t>(j)] = kv_view_get(v, i, j);
            for (int a = 0; a < 11; ++a)
                for (int c = a; c < 11; ++c) r[static_cast<size_t>(a * 11 + c)] += S[i] * x[static_cast<size_t>(a)] * x[static_cast<size_t>(c)];
        }
    }
    const double hm = seconds_since(t0);
    report("_mopt_matsum_xx view N x 10", timed(mx, 1), timed(mx, 8), hm);
    const std::string xbm =
        "_mopt_xbmat((&bX, &bX, NULL), (1, 0, 1), (J(1, 10, 0.1), 1, J(1, 10, 0.2), 3), (NULL, NULL, &bS), (0, 0, 0), "
        "(0, 0, 0), bxb)";
    t0 = std::chrono::steady_clock::now();
    {
        std::vector<double> out(static_cast<size_t>(N * 3));
        for (int64_t i = 0; i < N; ++i) {
            double a = 0, b = 0;
            for (int j = 0; j < 10; ++j) {
                a += X[i * 10 + j] * 0.1;
                b += X[i * 10 + j] * 0.2;
            }
            out[static_cast<size_t>(i * 3)] = a + 1;
            out[static_cast<size_t>(i * 3 + 1)] = b;
            out[static_cast<size_t>(i * 3 + 2)] = 3 + S[i];
        }
    }
    const double hx = seconds_since(t0);
    report("_mopt_xbmat 3 equations", timed(xbm, 1), timed(xbm, 8), hx);
    return 0;
}
