// Benchmark of the decompositions and the dissimilarity matrix: matrix svd
// and matrix symeigen of a 1000 x 1000 matrix (matsize 1001) against
// OpenBLAS's LAPACK on one thread in the same run (dgesvd with all of U and
// V', dsyev with eigenvectors), and matrix dissimilarity of 2,000
// observations of 10 variables with L2 and with Gower against hand-written
// loops over a dense copy of the data. Every line prints a ratio; without
// OpenBLAS the LAPACK baselines are skipped.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"

#if KORVA_BENCH_BLAS
extern "C" {
void dgesvd_(const char *, const char *, const int *, const int *, double *, const int *, double *, double *,
             const int *, double *, const int *, double *, const int *, int *);
void dsyev_(const char *, const char *, const int *, double *, const int *, double *, double *, const int *, int *);
void openblas_set_num_threads(int);
}
#endif

namespace {

constexpr int N = 1000;

}  // namespace

int main()
{
    constexpr int64_t OBS = 2000;
    constexpr int K = 10;
    dsa_store *s = bench_store_start(OBS);
    if (!s) return 1;
    ksettings.matsize = N + 1;
    set_processors(1);
    bench_uniform next;
    std::vector<double> a(N * N), sym(N * N);
    for (double &v : a) v = next();
    for (int i = 0; i < N; ++i)
        for (int j = 0; j <= i; ++j) sym[i * N + j] = sym[j * N + i] = a[i * N + j];
    matst.matrix_class = MAT_CLASS_GLOBAL;
    mat_store("A", MAT_FULL, a.data(), N, 0, N - 1, 0, N - 1);
    ms_set_default_both("A", MAT_CLASS_GLOBAL);
    mat_store("S", MAT_FULL, sym.data(), N, 0, N - 1, 0, N - 1);
    ms_set_default_both("S", MAT_CLASS_GLOBAL);
    const double t_svd = best_time(3, [] { timed("matrix svd U w V = A"); });
    const double t_eig = best_time(3, [] { timed("matrix symeigen X v = S"); });
#if KORVA_BENCH_BLAS
    openblas_set_num_threads(1);
    {
        const int n = N;
        int info = 0, lw = -1;
        std::vector<double> w(N * N), u(N * N), vt(N * N), sv(N);
        double q = 0;
        dgesvd_("A", "A", &n, &n, w.data(), &n, sv.data(), u.data(), &n, vt.data(), &n, &q, &lw, &info);
        lw = static_cast<int>(q);
        std::vector<double> work(static_cast<size_t>(lw));
        const double b_svd = best_time(3, [&] {
            w = a;
            dgesvd_("A", "A", &n, &n, w.data(), &n, sv.data(), u.data(), &n, vt.data(), &n, work.data(), &lw, &info);
        });
        lw = -1;
        dsyev_("V", "L", &n, w.data(), &n, sv.data(), &q, &lw, &info);
        lw = static_cast<int>(q);
        work.resize(static_cast<size_t>(lw));
        const double b_eig = best_time(3, [&] {
            w = sym;
            dsyev_("V", "L", &n, w.data(), &n, sv.data(), work.data(), &lw, &info);
        });
        print_ratio("matrix svd 1000 x 1000", t_svd, b_svd, "dgesvd (1 thread)");
        print_ratio("matrix symeigen 1000 x 1000", t_eig, b_eig, "dsyev (1 thread)");
    }
#else
    std::printf("matrix svd %.3f s, matrix symeigen %.3f s (no LAPACK baseline in this build)\n", t_svd, t_eig);
#endif

    // matrix dissimilarity of 2,000 observations of 10 variables.
    ksettings.matsize = static_cast<int32_t>(OBS + 1);
    for (int j = 1; j <= K; ++j)
        timed("generate double x" + std::to_string(j) + " = mod(_n * " + std::to_string(7 * j + 3) + ", 101) / 9");
    timed("replace x3 = . if mod(_n, 17) == 0");
    timed("replace x5 = mod(_n, 2)");
    const uint32_t k0 = s->K;
    std::string vars;
    for (int j = 1; j <= K; ++j) vars += " x" + std::to_string(j);
    auto dissim = [&](const std::string &line) {
        return best_time(7, [&] {
            timed(line);
            dsa_drop_vars_after(s, k0, 0);
            dsa_mirror_load(s);
            interp.committed_vars = static_cast<int32_t>(s->K);
        });
    };
    const double t_l2 = dissim("matrix dissimilarity D =" + vars + " if x3 < ., L2");
    const double t_gower = dissim("matrix dissimilarity D =" + vars + ", Gower");
    // The baselines: the same data copied densely, item after item.
    std::vector<double> dense(static_cast<size_t>(OBS) * K);
    for (int64_t o = 1; o <= OBS; ++o)
        for (int j = 0; j < K; ++j)
            std::memcpy(&dense[static_cast<size_t>(o - 1) * K + j], dsa_cell_at(s, j + 1, static_cast<uint64_t>(o)),
                        sizeof(double));
    std::vector<double> kept;
    for (int64_t o = 0; o < OBS; ++o)
        if (dense[static_cast<size_t>(o) * K + 2] < 0x1p1023)
            kept.insert(kept.end(), dense.begin() + o * K, dense.begin() + (o + 1) * K);
    const int64_t nk = static_cast<int64_t>(kept.size()) / K;
    std::vector<double> out(static_cast<size_t>(OBS + 1) * (OBS + 1));
    const int64_t ld = OBS + 1;
    const double b_l2 = best_time(7, [&] {
        for (int64_t i = 0; i < nk; ++i)
            for (int64_t j = i + 1; j < nk; ++j) {
                double acc = 0;
                for (int t = 0; t < K; ++t) {
                    const double d = kept[i * K + t] - kept[j * K + t];
                    acc += d * d;
                }
                out[(i + 1) * ld + j + 1] = out[(j + 1) * ld + i + 1] = std::sqrt(acc);
            }
    });
    std::vector<double> range(K);
    std::vector<uint8_t> binary(K);
    for (int t = 0; t < K; ++t) {
        double lo = 1e300, hi = -1e300;
        binary[t] = 1;
        for (int64_t o = 0; o < OBS; ++o) {
            const double v = dense[o * K + t];
            if (!(v < 0x1p1023)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            if (v != 0 && v != 1) binary[t] = 0;
        }
        range[t] = hi - lo;
    }
    const double b_gower = best_time(7, [&] {
        for (int64_t i = 0; i < OBS; ++i)
            for (int64_t j = i + 1; j < OBS; ++j) {
                double w = 0, sum = 0;
                for (int t = 0; t < K; ++t) {
                    const double u = dense[i * K + t], v = dense[j * K + t];
                    if (!(u < 0x1p1023) || !(v < 0x1p1023)) continue;
                    w += 1;
                    if (binary[t]) sum += u != v;
                    else if (range[t] != 0) sum += std::fabs(u - v) / range[t];
                }
                out[(i + 1) * ld + j + 1] = out[(j + 1) * ld + i + 1] = w != 0 ? sum / w : 0x1p1023;
            }
    });
    print_ratio("matrix dissimilarity, L2", t_l2, b_l2, "hand loop");
    print_ratio("matrix dissimilarity, Gower", t_gower, b_gower, "hand loop");
    return 0;
}
