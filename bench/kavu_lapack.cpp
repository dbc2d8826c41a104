// Benchmark of the LA_* built-ins and the dense kernels, each against a
// baseline in the same run:
//   LA_DGEEV() on a 500 x 500 matrix in column order against dgeev_ on the
//   same array (both restore the input from a saved copy each time);
//   _factorsym() and _invlower_u() on 1000 x 1000 against dpotrf_ and
//   dtrtri_ (reported, not bounded: the kernels are plain loops);
//   _cov_ss() on 1,000,000 x 10 (55 pairs) against a hand loop with plain
//   sums, and with 8 processors against 1.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/matrix/ops/lapack_glue.h"

namespace {

// Compiles and runs one line as a statement, with output quieted while it runs. rc starts at 1, so
// a line that does not compile is reported as r(1); a failure is printed but does not stop the
// benchmark.
void run_one(const std::string &line)
{
    kvc_ctl = kvc_lex_control();
    kv_stmt_level = 1;
    interp.quiet_level = 5;
    int rc = 1;
    if (kvc_compile(line, 1) == KVC_CREATED) rc = kv_run_statement();
    interp.quiet_level = 0;
    kv_stmt_level = 0;
    if (rc) std::printf("%s: r(%d)\n", line.c_str(), rc);
}

// Makes a named matrix filled with uniform draws and returns its own storage, row by row. The
// pointer is good only while that name keeps its value, so the timed statements work on copies
// such as A = A0.
double *named(const char *name, int64_t n, int64_t c, bench_uniform &u)
{
    KavuValue *v = kv_new_named(name, KV_REAL, static_cast<uint64_t>(n), static_cast<uint64_t>(c));
    double *d = kv_real(v);
    for (int64_t k = 0; k < n * c; ++k) d[k] = u();
    return d;
}

template <class F>
F fn(const char *name)
{
    // The cast checks nothing: F must match the Fortran routine, with every argument a pointer and
    // one trailing size_t per character argument. A routine that is not found gives null, which
    // main() tests before any call.
    return reinterpret_cast<F>(lapack_routine(name));
}

}  // namespace

int main()
{
    if (!bench_store_start(1) || !kv_stack_init()) return 1;
    bench_uniform u;
    using geev_t = void (*)(const char *, const char *, const int *, double *, const int *, double *, double *,
                            double *, const int *, double *, const int *, double *, const int *, int *, size_t,
                            size_t);
    using potrf_t = void (*)(const char *, const int *, double *, const int *, int *, size_t);
    using trtri_t = void (*)(const char *, const char *, const int *, double *, const int *, int *, size_t, size_t);
    auto geev = fn<geev_t>("dgeev_");
    auto potrf = fn<potrf_t>("dpotrf_");
    auto trtri = fn<trtri_t>("dtrtri_");
    if (!geev || !potrf || !trtri) {
        std::printf("LAPACK routines not found\n");
        return 1;
    }
    {  // the frame on LA_DGEEV: no copies, so the call costs what dgeev_ costs
        const int n = 500, one = 1;
        const double *a0 = named("A0", n, n, u);
        std::vector<double> a(static_cast<size_t>(n) * n), wr(n), wi(n), work(1);
        int info, lw = -1;
        double dummy = 0;
        // With lw = -1, dgeev_ computes nothing and only stores its preferred workspace size in
        // work[0]. No eigenvectors are asked for, so dummy stands in for both arrays, with the
        // smallest leading dimension allowed, 1.
        geev("N", "N", &n, a.data(), &n, wr.data(), wi.data(), &dummy, &one, &dummy, &one, work.data(), &lw, &info, 1,
             1);
        lw = static_cast<int>(work[0]);
        work.resize(static_cast<size_t>(lw));
        run_one("wr = wi = vl = vr = info = .");
        run_one("work = J(1, " + std::to_string(lw) + ", 0)");
        const double direct = best_time(3, [&] {
            // Held until the end of the round, so the direct call runs on one library thread, as
            // the built-ins do.
            const kvl_call one_thread;
            // dgeev_ overwrites its input, so every round needs a fresh copy. Read by columns, the
            // row-ordered data is the transpose, which has the same eigenvalues.
            std::memcpy(a.data(), a0, a.size() * 8);
            geev("N", "N", &n, a.data(), &n, wr.data(), wi.data(), &dummy, &one, &dummy, &one, work.data(), &lw,
                 &info, 1, 1);
        });
        const std::string call = "LA_DGEEV(\"N\", \"N\", ., A, ., wr, wi, vl, 1, vr, 1, work, " +
                                 std::to_string(lw) + ", info)";
        run_one("A = A0");
        // The time of A = A0 alone is subtracted, because that restore is part of each round but
        // not of the built-in.
        print_ratio("LA_DGEEV 500 x 500", best_time(3, [&] {
                        run_one("A = A0");
                        run_one(call);
                    }) - best_time(3, [] { run_one("A = A0"); }),
                    direct, "dgeev_");
    }
    {  // the rank-revealing Cholesky factor and the lower-triangular inverse
        const int n = 1000;
        double *s0 = named("S0", n, n, u);
        // Copies the lower triangle onto the upper and adds n to the diagonal. With draws between
        // 0 and 1, the other 999 entries of a row sum to less than 1000, so the matrix is positive
        // definite and dpotrf_ can finish.
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < i; ++j) s0[j * n + i] = s0[i * n + j];
            s0[i * n + i] += n;
        }
        std::vector<double> a(static_cast<size_t>(n) * n);
        const double dpotrf = best_time(3, [&] {
            const kvl_call one_thread;
            std::memcpy(a.data(), s0, a.size() * 8);
            int info;
            // "U" in LAPACK's column order is the lower triangle of the row-ordered matrix.
            potrf("U", &n, a.data(), &n, &info, 1);
        });
        const double copy = best_time(3, [] { run_one("A = S0"); });
        print_ratio("_factorsym 1000 x 1000", best_time(3, [] {
                        run_one("A = S0");
                        run_one("r = _factorsym(A)");
                    }) - copy,
                    dpotrf, "dpotrf_");
        run_one("L0 = S0; r = _factorsym(L0)");
        const double dtrtri = best_time(3, [&] {
            const kvl_call one_thread;
            std::memcpy(a.data(), kv_real(kv_find_global("L0")), a.size() * 8);
            int info;
            // "N" means the diagonal is read from the matrix and not taken as ones.
            trtri("U", "N", &n, a.data(), &n, &info, 1, 1);
        });
        print_ratio("_invlower_u 1000 x 1000", best_time(3, [] {
                        run_one("A = L0");
                        run_one("_invlower_u(r, A, 0)");
                    }) - best_time(3, [] { run_one("A = L0"); }),
                    dtrtri, "dtrtri_");
    }
    {  // fourth moments of 1,000,000 x 10
        const int64_t N = 1000000, p = 10;
        const double *x = named("X", N, p, u);
        run_one("m = J(1, 10, 0)");
        run_one("S = I(10)");
        run_one("R = .");
        // One round only: each makes 1,540 updates for every one of the 1,000,000 rows.
        const double hand = best_time(1, [&] {
            // Ten columns give 55 pairs c <= d, and pairs of those pairs, order ignored, give 55 *
            // 56 / 2 = 1,540 sums.
            std::vector<double> s(55 * 56 / 2, 0.0), z(p);
            for (int64_t n = 0; n < N; ++n) {
                for (int64_t i = 0; i < p; ++i) z[static_cast<size_t>(i)] = x[n * p + i];
                // k walks the sums in a fixed order and restarts for each row. Starting e at d
                // when f equals c, and at f otherwise, visits each pair of pairs once. With two
                // columns the pairs 00, 01 and 11 would give 3 + 2 + 1 = 6 sums.
                size_t k = 0;
                for (int64_t c = 0; c < p; ++c)
                    for (int64_t d = c; d < p; ++d)
                        for (int64_t f = c; f < p; ++f)
                            for (int64_t e = f == c ? d : f; e < p; ++e, ++k)
                                s[k] += z[static_cast<size_t>(c)] * z[static_cast<size_t>(d)] *
                                        z[static_cast<size_t>(f)] * z[static_cast<size_t>(e)];
            }
            // Printing a sum gives the loop a visible result, so the compiler cannot drop it
            // whole.
            std::printf("(hand loop sum %g)\n", s[0]);
        });
        set_processors(1);
        const double one = best_time(1, [] { run_one("R = _cov_ss(X, m, S)"); });
        print_ratio("_cov_ss 1e6 x 10, 1 processor", one, hand, "plain-sum hand loop");
        set_processors(8);
        // Measured against the run on one processor, not the hand loop: a perfect split would take
        // one eighth of that time.
        print_ratio("_cov_ss 1e6 x 10, 8 processors", best_time(1, [] { run_one("R = _cov_ss(X, m, S)"); }), one,
                    "1 processor");
        set_processors(1);
    }
    return 0;
}
