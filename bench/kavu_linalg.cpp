// Benchmark of Kavu's matrix product C = A * B on 2000 x 2000 real and
// complex matrices at processors 1 and 8, against dgemm and zgemm of the
// loaded BLAS (OpenBLAS where Debian routes liblapack.so.3 to it) on as
// many threads, rounds interleaved, best of three (target: at most 2x);
// invsym(), _symeigen_la and _cholesky on 1000 x 1000 at processors 1 and 8
// against the LAPACK a peer calls for the same result (DPOTRF + DPOTRI for
// a positive definite inverse, DSYEVD for an eigensystem, DPOTRF) on as
// many threads, with DSYEVX, the routine _symeigen_la calls, on one thread
// (the built-ins keep the library on one thread: more threads change its
// results); and Kavu's LAPACK built-ins, each against the same LAPACK
// routines called directly on column-major arrays in the same run, on one
// thread as the built-ins run them (both
// sides also restore their input from a saved copy each time):
//   _lusolve_la on 1000 x 1000 with 10 right-hand sides (DGETRF + DGETRS);
//   _symeigen_la on 500 x 500 with vectors (DSYEVX);
//   _svd_la on 1000 x 300, values only (DGESDD);
//   _cholesky on 2000 x 2000 (DPOTRF);
//   lnmvnormalden with n = 50 (DPOTRF + DPOTRI).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/kavu/builtins/linalg/kv_lapack.h"
#include "kernel/matrix/ops/lapack_glue.h"

namespace {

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

// Runs the statements one by one (a line runs only its first statement).
void run_statement(const std::string &lines)
{
    size_t from = 0;
    while (from <= lines.size()) {
        const size_t semi = lines.find(';', from);
        const std::string line = lines.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        run_one(line);
        if (semi == std::string::npos) break;
        from = semi + 1;
    }
}

// A named n x c matrix; symmetric positive definite when spd (n == c).
double *named(const char *name, int64_t n, int64_t c, bench_uniform &u, bool spd)
{
    KavuValue *v = kv_new_named(name, KV_REAL, static_cast<uint64_t>(n), static_cast<uint64_t>(c));
    double *d = kv_real(v);
    for (int64_t k = 0; k < n * c; ++k) d[k] = u() - 0.5;
    if (spd) {
        for (int64_t i = 0; i < n; ++i)
            for (int64_t j = 0; j < i; ++j) d[j * n + i] = d[i * n + j];
        for (int64_t i = 0; i < n; ++i) d[i * n + i] += static_cast<double>(n);
    }
    return d;
}

template <class F>
F fn(const char *name)
{
    return reinterpret_cast<F>(lapack_routine(name));
}

// The BLAS's own thread count (OpenBLAS), when it has one. Going back to
// one thread waits a moment first: OpenBLAS's idle threads spin for a
// while before they sleep, and would take the cores of what runs next.
void blas_threads(int n)
{
    auto set = reinterpret_cast<void (*)(int)>(lapack.set_threads);
    if (!set) return;
    if (n == 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    set(n);
}

// The products: Kavu's * at processors 1 and 8 against dgemm / zgemm on 1
// and 8 threads (row-major C = A B is column-major C' = B' A').
void products(bench_uniform &u)
{
    using gemm_t = void (*)(const char *, const char *, const int *, const int *, const int *, const double *,
                            const double *, const int *, const double *, const int *, const double *, double *,
                            const int *, size_t, size_t);
    auto dgemm = fn<gemm_t>("dgemm_");
    auto zgemm = fn<gemm_t>("zgemm_");
    if (!dgemm || !zgemm) {
        std::printf("dgemm_ or zgemm_ not found: no products\n");
        return;
    }
    const int n = 2000;
    const double *a = named("PA", n, n, u, false), *b = named("PB", n, n, u, false);
    run_statement("PZ = PA + 1i * PB");
    std::vector<double> c(static_cast<size_t>(n) * n), za(2 * c.size()), zc(2 * c.size());
    for (size_t k = 0; k < c.size(); ++k) {
        za[2 * k] = a[k];
        za[2 * k + 1] = b[k];
    }
    const double one[2] = {1, 0}, zero[2] = {0, 0};
    struct row {
        const char *what, *line, *peer;
        bool complex;
    } rows[] = {{"Kavu A * B 2000 x 2000", "PC = PA * PB", "dgemm", false},
                {"Kavu complex Z * Z 2000 x 2000", "PC = PZ * PZ", "zgemm", true}};
    for (const row &r : rows) {
        double ours[2] = {1e30, 1e30}, peer[2] = {1e30, 1e30};
        for (int round = 0; round < 3; ++round)
            for (int k = 0; k < 2; ++k) {
                const int nt = k == 0 ? 1 : 8;
                set_processors(nt);
                ours[k] = std::min(ours[k], best_time(1, [&] { run_statement(r.line); }));
                blas_threads(nt);
                peer[k] = std::min(peer[k], best_time(1, [&] {
                    if (r.complex)
                        zgemm("N", "N", &n, &n, &n, one, za.data(), &n, za.data(), &n, zero, zc.data(), &n, 1, 1);
                    else
                        dgemm("N", "N", &n, &n, &n, one, b, &n, a, &n, zero, c.data(), &n, 1, 1);
                }));
                blas_threads(1);
            }
        for (int k = 0; k < 2; ++k) {
            const std::string what = std::string(r.what) + (k ? " at 8" : " at 1");
            const std::string against = std::string(r.peer) + (k ? ", 8 threads" : ", 1 thread");
            print_ratio(what.c_str(), ours[k], peer[k], against.c_str());
        }
        std::printf("  target: at most 2x the BLAS at 1 and at 8\n");
    }
    set_processors(1);
    run_statement("PA = .; PB = .; PZ = .; PC = .");
}

// invsym(), _symeigen_la and _cholesky of a 1000 x 1000 positive definite
// matrix at processors 1 and 8, each against its peer's LAPACK calls on
// as many threads, rounds interleaved, best of three.
void decompositions(bench_uniform &u)
{
    using potrf_t = void (*)(const char *, const int *, double *, const int *, int *, size_t);
    using syevd_t = void (*)(const char *, const char *, const int *, double *, const int *, double *, double *,
                             const int *, int *, const int *, int *, size_t, size_t);
    using syevx_t = void (*)(const char *, const char *, const char *, const int *, double *, const int *,
                             const double *, const double *, const int *, const int *, const double *, int *, double *,
                             double *, const int *, double *, const int *, int *, int *, int *, size_t, size_t,
                             size_t);
    auto potrf = fn<potrf_t>("dpotrf_");
    auto potri = fn<potrf_t>("dpotri_");
    auto syevd = fn<syevd_t>("dsyevd_");
    auto syevx = fn<syevx_t>("dsyevx_");
    if (!potrf || !potri || !syevd || !syevx) {
        std::printf("LAPACK routines not found: no decompositions\n");
        return;
    }
    const int n = 1000;
    const double *s0 = named("D0", n, n, u, true);
    std::vector<double> a(static_cast<size_t>(n) * n), z(a.size()), w(n);
    int info, one = 1, m;
    // Work sizes of DSYEVD and DSYEVX.
    int lw = -1, liw = -1, iwq = 0;
    double wq = 0;
    syevd("V", "L", &n, a.data(), &n, w.data(), &wq, &lw, &iwq, &liw, &info, 1, 1);
    std::vector<double> work(static_cast<size_t>(wq));
    std::vector<int> iwork(static_cast<size_t>(iwq));
    int lwd = static_cast<int>(wq), liwd = iwq;
    using lamch_t = double (*)(const char *, size_t);
    const double zero = 0, abstol = 2 * fn<lamch_t>("dlamch_")("S", 1);
    std::vector<int> iw5(5 * n), ifail(n);
    lw = -1;
    syevx("V", "A", "L", &n, a.data(), &n, &zero, &zero, &one, &one, &abstol, &m, w.data(), z.data(), &n, &wq, &lw,
          iw5.data(), ifail.data(), &info, 1, 1, 1);
    std::vector<double> workx(static_cast<size_t>(wq));
    int lwx = static_cast<int>(wq);
    auto restore = [&] { std::memcpy(a.data(), s0, a.size() * 8); };
    struct row {
        const char *what, *line, *peer;
        int which;
    } rows[] = {{"Kavu invsym() 1000 x 1000", "DV = invsym(D0)", "DPOTRF + DPOTRI", 0},
                {"_symeigen_la 1000 x 1000", "DA = D0; rc = _symeigen_la(1, DA, X, L)", "DSYEVD", 1},
                {"_cholesky 1000 x 1000", "DA = D0; _cholesky(DA)", "DPOTRF", 2}};
    for (const row &r : rows) {
        double ours[2] = {1e30, 1e30}, peer[2] = {1e30, 1e30}, same = 1e30;
        for (int round = 0; round < 3; ++round) {
            for (int k = 0; k < 2; ++k) {
                const int nt = k == 0 ? 1 : 8;
                set_processors(nt);
                ours[k] = std::min(ours[k], best_time(1, [&] { run_statement(r.line); }));
                blas_threads(nt);
                peer[k] = std::min(peer[k], best_time(1, [&] {
                    restore();
                    if (r.which == 0) {
                        potrf("U", &n, a.data(), &n, &info, 1);
                        potri("U", &n, a.data(), &n, &info, 1);
                    } else if (r.which == 1) {
                        syevd("V", "L", &n, a.data(), &n, w.data(), work.data(), &lwd, iwork.data(), &liwd, &info, 1,
                              1);
                    } else {
                        potrf("U", &n, a.data(), &n, &info, 1);
                    }
                }));
                blas_threads(1);
            }
            if (r.which == 1)
                same = std::min(same, best_time(1, [&] {
                    const kvl_call one_thread;
                    restore();
                    syevx("V", "A", "L", &n, a.data(), &n, &zero, &zero, &one, &one, &abstol, &m, w.data(), z.data(),
                          &n, workx.data(), &lwx, iw5.data(), ifail.data(), &info, 1, 1, 1);
                }));
        }
        for (int k = 0; k < 2; ++k) {
            const std::string what = std::string(r.what) + (k ? " at 8" : " at 1");
            const std::string against = std::string(r.peer) + (k ? ", 8 thr" : ", 1 thr");
            print_ratio(what.c_str(), ours[k], peer[k], against.c_str());
        }
        if (r.which == 1) std::printf("  DSYEVX (the routine it calls), 1 thread: %.3f s\n", same);
        std::printf("  target: %s\n", r.which == 0   ? "at most 5x"
                                        : r.which == 1 ? "at most 1.5x"
                                                       : "LAPACK on the processors' threads");
    }
    set_processors(1);
    run_statement("D0 = .; DV = .; DA = .");
}

}  // namespace

int main()
{
    if (!bench_store_start(1) || !kv_stack_init()) return 1;
    bench_uniform u;
    using getrf_t = void (*)(const int *, const int *, double *, const int *, int *, int *);
    using getrs_t = void (*)(const char *, const int *, const int *, const double *, const int *, const int *, double *,
                             const int *, int *, size_t);
    using potrf_t = void (*)(const char *, const int *, double *, const int *, int *, size_t);
    using syevx_t = void (*)(const char *, const char *, const char *, const int *, double *, const int *,
                             const double *, const double *, const int *, const int *, const double *, int *, double *,
                             double *, const int *, double *, const int *, int *, int *, int *, size_t, size_t,
                             size_t);
    using gesdd_t = void (*)(const char *, const int *, const int *, double *, const int *, double *, double *,
                             const int *, double *, const int *, double *, const int *, int *, int *, size_t);
    auto getrf = fn<getrf_t>("dgetrf_");
    auto getrs = fn<getrs_t>("dgetrs_");
    auto potrf = fn<potrf_t>("dpotrf_");
    auto potri = fn<potrf_t>("dpotri_");
    auto syevx = fn<syevx_t>("dsyevx_");
    auto gesdd = fn<gesdd_t>("dgesdd_");
    if (!getrf || !getrs || !potrf || !potri || !syevx || !gesdd) {
        std::printf("LAPACK routines not found\n");
        return 1;
    }

    bench_print_load();
    run_statement("X = .; L = .; s = .");
    products(u);
    decompositions(u);
    {  // LU solve
        const int n = 1000, r = 10;
        const double *a0 = named("A0", n, n, u, false), *b0 = named("B0", n, r, u, false);
        std::vector<double> a(static_cast<size_t>(n) * n), b(static_cast<size_t>(n) * r);
        std::vector<int> piv(n);
        const double direct = best_time(3, [&] {
            const kvl_call one_thread;
            std::memcpy(a.data(), a0, a.size() * 8);
            std::memcpy(b.data(), b0, b.size() * 8);
            int info;
            getrf(&n, &n, a.data(), &n, piv.data(), &info);
            getrs("N", &n, &r, a.data(), &n, piv.data(), b.data(), &n, &info, 1);
        });
        print_ratio("_lusolve_la 1000 x 1000, 10 rhs",
                    best_time(3, [] { run_statement("A = A0; B = B0; rc = _lusolve_la(A, B)"); }), direct,
                    "DGETRF + DGETRS");
    }
    {  // symmetric eigensystem
        const int n = 500;
        const double *s0 = named("S0", n, n, u, true);
        std::vector<double> a(static_cast<size_t>(n) * n), z(a.size()), w(n), work(1);
        std::vector<int> iw(5 * n), ifail(n);
        int m, info, lw = -1, one = 1;
        // The built-in's tolerance: twice the safe minimum.
        using lamch_t = double (*)(const char *, size_t);
        const double zero = 0, abstol = 2 * fn<lamch_t>("dlamch_")("S", 1);
        syevx("V", "A", "L", &n, a.data(), &n, &zero, &zero, &one, &one, &abstol, &m, w.data(), z.data(), &n,
              work.data(), &lw, iw.data(), ifail.data(), &info, 1, 1, 1);
        lw = static_cast<int>(work[0]);
        work.resize(static_cast<size_t>(lw));
        const double direct = best_time(3, [&] {
            const kvl_call one_thread;
            std::memcpy(a.data(), s0, a.size() * 8);
            syevx("V", "A", "L", &n, a.data(), &n, &zero, &zero, &one, &one, &abstol, &m, w.data(), z.data(), &n,
                  work.data(), &lw, iw.data(), ifail.data(), &info, 1, 1, 1);
        });
        print_ratio("_symeigen_la 500 x 500", best_time(3, [] { run_statement("A = S0; rc = _symeigen_la(1, A, X, L)"); }),
                    direct, "DSYEVX");
    }
    {  // singular values
        const int m = 1000, n = 300;
        const double *g0 = named("G0", m, n, u, false);
        std::vector<double> a(static_cast<size_t>(m) * n), s(n), work(1);
        std::vector<int> iw(8 * n);
        int info, lw = -1, one = 1;
        double dummy = 0;
        gesdd("N", &m, &n, a.data(), &m, s.data(), &dummy, &one, &dummy, &one, work.data(), &lw, iw.data(), &info, 1);
        lw = static_cast<int>(work[0]);
        work.resize(static_cast<size_t>(lw));
        const double direct = best_time(3, [&] {
            const kvl_call one_thread;
            std::memcpy(a.data(), g0, a.size() * 8);
            gesdd("N", &m, &n, a.data(), &m, s.data(), &dummy, &one, &dummy, &one, work.data(), &lw, iw.data(), &info,
                  1);
        });
        print_ratio("_svd_la 1000 x 300", best_time(3, [] { run_statement("A = G0; rc = _svd_la(A, s)"); }), direct,
                    "DGESDD");
    }
    {  // Cholesky
        const int n = 2000;
        const double *c0 = named("C0", n, n, u, true);
        std::vector<double> a(static_cast<size_t>(n) * n);
        const double direct = best_time(3, [&] {
            const kvl_call one_thread;
            std::memcpy(a.data(), c0, a.size() * 8);
            int info;
            potrf("U", &n, a.data(), &n, &info, 1);
        });
        print_ratio("_cholesky 2000 x 2000", best_time(3, [] { run_statement("A = C0; _cholesky(A)"); }), direct,
                    "DPOTRF");
    }
    {  // normal log density, n = 50, repeated
        const int n = 50, reps = 2000;
        const double *v0 = named("V0", n, n, u, true);
        named("M0", 1, n, u, false);
        named("X0", 1, n, u, false);
        std::vector<double> a(static_cast<size_t>(n) * n);
        const double direct = best_time(3, [&] {
            const kvl_call one_thread;
            for (int k = 0; k < reps; ++k) {
                std::memcpy(a.data(), v0, a.size() * 8);
                int info;
                potrf("U", &n, a.data(), &n, &info, 1);
                potri("U", &n, a.data(), &n, &info, 1);
            }
        });
        print_ratio("lnmvnormalden n = 50 (2000 calls)",
                    best_time(3, [] { run_one("for (k = 1; k <= 2000; k++) r = lnmvnormalden(M0, V0, X0)"); }),
                    direct, "DPOTRF + DPOTRI");
    }
    return 0;
}
