// Benchmark of the matrix functions on 1000 x 1000 random matrices (matsize
// 1001): A*B, inv(), invsym() and det() against OpenBLAS and its LAPACK on
// one thread in the same run (dgemm, dgetrf + dgetri, dpotrf + dpotri,
// dgetrf), the product and invsym() with processors 1 and 8, and matrix
// score over 10,000,000 observations of 10 variables against a hand loop.
// Every line prints a ratio; without OpenBLAS the baselines are skipped.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"

#if KORVA_BENCH_BLAS
extern "C" {
// The Fortran interface takes every argument by address and reads matrices by columns. The arrays
// here are filled by rows, so dgemm sees both factors transposed; the amount of work is the same,
// and only the time is used.
void dgemm_(const char *, const char *, const int *, const int *, const int *, const double *, const double *,
            const int *, const double *, const int *, const double *, double *, const int *);
void dgetrf_(const int *, const int *, double *, const int *, int *, int *);
void dgetri_(const int *, double *, const int *, const int *, double *, const int *, int *);
void dpotrf_(const char *, const int *, double *, const int *, int *);
void dpotri_(const char *, const int *, double *, const int *, int *);
void openblas_set_num_threads(int);
}
#endif

namespace {

constexpr int N = 1000;

void store(const char *name, const std::vector<double> &v, int n)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // The bounds are inclusive: n = 1000 stores rows and columns 0 to 999, with n values from one
    // row to the next.
    mat_store(name, MAT_FULL, v.data(), n, 0, n - 1, 0, n - 1);
    ms_set_default_both(name, MAT_CLASS_GLOBAL);
}

}  // namespace

int main()
{
    // The 10,000,000 observations serve only the matrix score part at the end; the matrix
    // functions before it don't use them.
    dsa_store *s = bench_store_start(10000000);
    if (!s) return 1;
    ksettings.matsize = N + 1;
    std::vector<double> a(N * N), b(N * N), spd(N * N);
    bench_uniform next;
    for (double &v : a) v = next();
    for (double &v : b) v = next();
    // A symmetric positive definite matrix: a a' / N + I.
    for (int i = 0; i < N; ++i)
        for (int j = 0; j <= i; ++j) {
            double t = 0;
            for (int k = 0; k < N; ++k) t += a[i * N + k] * a[j * N + k];
            // Only the lower triangle is computed, and each value is mirrored. The product a a'
            // has no negative eigenvalues, so adding 1 to the diagonal lifts them all to about 1
            // or more, and the Cholesky factorization in dpotrf can't break down.
            spd[i * N + j] = spd[j * N + i] = t / N + (i == j ? 1.0 : 0.0);
        }
    store("A", a, N);
    store("B", b, N);
    store("S", spd, N);
    set_processors(1);
    const double t_mul = best_time(3, [] { timed("matrix C = A*B"); });
    const double t_inv = best_time(3, [] { timed("matrix C = inv(A)"); });
    const double t_invsym = best_time(3, [] { timed("matrix C = invsym(S)"); });
    const double t_det = best_time(3, [] { timed("scalar d = det(A)"); });
#if KORVA_BENCH_BLAS
    openblas_set_num_threads(1);
    // dgetri needs a workspace of at least N doubles; 64 per column gives it room to work in
    // blocks.
    std::vector<double> w(N * N), c(N * N), work(N * 64);
    std::vector<int> ipiv(N);
    const int n = N, lw = N * 64;
    const double one = 1, zero = 0;
    int info;
    const double b_mul = best_time(3, [&] { dgemm_("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n); });
    const double b_inv = best_time(3, [&] {
        // dgetrf overwrites its input with the LU factors, so each run starts from a new copy of
        // a, and that copy is part of the time. dgetri then needs both the factors in w and the
        // pivots in ipiv, so the order is fixed.
        w = a;
        dgetrf_(&n, &n, w.data(), &n, ipiv.data(), &info);
        dgetri_(&n, w.data(), &n, ipiv.data(), work.data(), &lw, &info);
    });
    const double b_invsym = best_time(3, [&] {
        // Because spd is symmetric, reading it by columns changes nothing. dpotri fills just the
        // triangle named by "L", so the baseline doesn't include mirroring the inverse.
        w = spd;
        dpotrf_("L", &n, w.data(), &n, &info);
        dpotri_("L", &n, w.data(), &n, &info);
    });
    // The factorization stands for the whole determinant: multiplying the 1000 diagonal entries is
    // negligible beside it.
    const double b_det = best_time(3, [&] {
        w = a;
        dgetrf_(&n, &n, w.data(), &n, ipiv.data(), &info);
    });
    print_ratio("A*B (1 thread)", t_mul, b_mul, "dgemm");
    print_ratio("inv() (1 thread)", t_inv, b_inv, "dgetrf+dgetri");
    print_ratio("invsym() (1 thread)", t_invsym, b_invsym, "dpotrf+dpotri");
    print_ratio("det() (1 thread)", t_det, b_det, "dgetrf");
#else
    std::printf("A*B %.3f s, inv() %.3f s, invsym() %.3f s, det() %.3f s (no BLAS baseline in this build)\n", t_mul,
                t_inv, t_invsym, t_det);
#endif
    set_processors(8);
    const double t_mul8 = best_time(3, [] { timed("matrix C = A*B"); });
    const double t_invsym8 = best_time(3, [] { timed("matrix C = invsym(S)"); });
    // Here the one-thread time comes first, so a larger ratio is better, unlike the BLAS
    // comparisons above, where a smaller one is.
    print_ratio("A*B, 1 thread / 8", t_mul, t_mul8, "8 threads");
    print_ratio("invsym(), 1 thread / 8", t_invsym, t_invsym8, "8 threads");

    // matrix score over 10,000,000 observations of 10 double variables.
    set_processors(1);
    std::string coefs = "matrix input b = (";
    std::string names = "matrix colnames b =";
    for (int j = 1; j <= 10; ++j) {
        const std::string v = "x" + std::to_string(j);
        // The values repeat every 97 observations: for j = 2, observation 50 gives mod(100, 97) /
        // 7 = 3 / 7.
        timed("generate double " + v + " = mod(_n * " + std::to_string(j) + ", 97) / 7");
        // to_string() writes six decimals, which hold multiples of 0.5 exactly, so the command
        // gets the same coefficients as the hand loop. The closing bracket is added when the line
        // is run.
        coefs += (j > 1 ? ", " : "") + std::to_string(j * 0.5);
        names += " " + v;
    }
    timed(coefs + ")");
    timed(names);
    // The count is taken after x1 to x10 exist and before the first sc is created; both best_of()
    // calls below must get this same value.
    const uint32_t k0 = s->K;
    const double t_score = best_of("matrix score double sc = b", s, k0);
    set_processors(8);
    const double t_score8 = best_of("matrix score double sc = b", s, k0);
    set_processors(1);
    std::vector<double> out(10000000);
    // The loop reads x1 to x10 as variables 1 to 10, so they must be the first variables in the
    // store. Observation 1 holds x_j = j / 7, and its score is 0.5 * 385 / 7 = 27.5.
    const double t_hand = best_time(3, [&] {
        for (int64_t o = 1; o <= 10000000; ++o) {
            double acc = 0;
            for (int j = 0; j < 10; ++j) {
                double v;
                std::memcpy(&v, dsa_cell_at(s, j + 1, static_cast<uint64_t>(o)), sizeof v);
                acc += (j + 1) * 0.5 * v;
            }
            out[static_cast<size_t>(o - 1)] = acc;
        }
    });
    print_ratio("matrix score (1 thread)", t_score, t_hand, "hand loop");
    print_ratio("matrix score, 1 thread / 8", t_score, t_score8, "8 threads");
    return 0;
}
