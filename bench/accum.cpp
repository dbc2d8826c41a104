// Benchmark of the cross-product accumulation and count against baselines
// measured in the same run: matrix accum over 10,000,000 observations of
// 10 doubles with processors 1 and 8 against a hand-written loop into a
// packed triangle and OpenBLAS dsyrk on one thread (on a column-major copy
// made untimed); matrix vecaccum against dgemv; matrix opaccum (1,000,000
// groups of 10) and glsaccum (100,000 groups of 10) against hand loops of
// the same pairwise sums; count if x > 0 with processors 8 against 1.
// Every line prints a ratio; without OpenBLAS the BLAS baselines are
// skipped.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/matrix/matfn/mat_accum.h"
#include "kernel/interp/parse/std_syntax.h"

#if KORVA_BENCH_BLAS
extern "C" {
void cblas_dsyrk(int order, int uplo, int trans, int n, int k, double alpha, const double *a, int lda, double beta,
                 double *c, int ldc);
void cblas_dgemv(int order, int trans, int m, int n, double alpha, const double *a, int lda, const double *x,
                 int incx, double beta, double *y, int incy);
void openblas_set_num_threads(int);
}
constexpr int CblasColMajor = 102, CblasLower = 122, CblasTrans = 112, CblasNoTrans = 111;
#endif

namespace {

constexpr int64_t N = 10000000;
constexpr int K = 10;


double cell(dsa_store *s, int v, int64_t o)
{
    double x;
    std::memcpy(&x, dsa_cell_at(s, v, static_cast<uint64_t>(o)), sizeof x);
    return x;
}

// The pairwise sums of one group of n observations (rows of k + 1 values,
// the constant last) with multipliers m: what opaccum and glsaccum add.
void group_pairs(const double *x, const double *m, int n, int k, double *acc)
{
    for (int j = 0; j < n; ++j) {
        const double *xj = x + j * k;
        for (int i = 0; i <= j; ++i) {
            const double *xi = x + i * k;
            const double o = m[i] * m[j];
            for (int l = 0; l < k; ++l)
                for (int q = 0; q <= l; ++q)
                    acc[l * k + q] += (i != j ? xi[q] * xj[l] + xj[q] * xi[l] : xi[q] * xj[l]) * o;
        }
    }
}

// Parses a varlist into the global context and marks its sample, as the
// commands do before their sums; the temporaries stay until drop().
bool mark(const std::string &vars)
{
    static std::string text;
    syntax_ctx *sc = &syntax_global;
    if (syntax_ctx_ensure(sc)) return false;
    syntax_ctx_reset(sc);
    text = vars;
    parse_ctx pc{};
    parse_ctx_point(&pc, text.data());
    return syntax_parse(&pc, sc) == 0 && touse_mark(sc, 0, 3, 0, 0, 0) == 0;
}

// The plain kernels of the accumulation over the marked sample.
double time_kernel(std::vector<double> *out)
{
    std::vector<float> mins(400), maxs(400);
    return [&] {
        double best = 1e30;
        for (int k = 0; k < 3; ++k) {
            xaccum_opts o{};
            o.fv_getter = 1;
            o.first_col_mode = 1;
            o.quiet_sumw = 1;
            const auto t0 = std::chrono::steady_clock::now();
            if (xpx_accum_dispatch(&syntax_global, &o, out->data(), mins.data(), maxs.data())) return -1.0;
            best = std::min(best, seconds_since(t0));
        }
        return best;
    }();
}

}  // namespace

int main()
{
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    ksettings.matsize = 400;
    set_processors(1);
    for (int j = 1; j <= K; ++j)
        timed("generate double x" + std::to_string(j) + " = mod(_n * " + std::to_string(2 * j + 1) + ", 97) / 7 - 3");
    timed("generate double y = mod(_n * 31, 89) / 5");
    timed("generate double e = mod(_n, 13) - 6");
    timed("generate double g = ceil(_n / 10)");
    timed("generate double r = mod(_n, 10) + 1");
    timed("sort g");
    const uint32_t k0 = s->K;
    // Variable numbers: x1..x10 are 1..10, y 11, e 12, g 13, r 14.

    // The plain kernels of matrix accum (sample marked beforehand) against
    // the hand loop and dsyrk; the whole command for comparison.
    std::vector<double> xx(401 * 401);
    if (!mark("x1-x10")) return 1;
    const double t_acc1 = time_kernel(&xx);
    set_processors(8);
    const double t_acc8 = time_kernel(&xx);
    set_processors(1);
    dsa_drop_vars_after(s, k0, 0);
    dsa_mirror_load(s);
    const double t_cmd1 = best_of("matrix accum A = x1-x10", s, k0);
    set_processors(8);
    const double t_cmd8 = best_of("matrix accum A = x1-x10", s, k0);
    set_processors(1);
    std::vector<double> packed((K + 1) * (K + 2) / 2);
    const double t_hand = best_time(3, [&] {
        std::fill(packed.begin(), packed.end(), 0.0);
        double x[K + 1];
        for (int64_t o = 1; o <= N; ++o) {
            const char *rec = dsa_record(s, static_cast<uint64_t>(o));
            for (int j = 0; j < K; ++j) std::memcpy(x + j, rec + s->off[j], sizeof(double));
            x[K] = 1.0;
            double *p = packed.data();
            for (int i = 0; i <= K; ++i) {
                const double xi = x[i];
                for (int j = 0; j <= i; ++j) *p++ += xi * x[j];
            }
        }
    });
    print_ratio("xpx kernels, processors 1", t_acc1, t_hand, "hand loop");
    print_ratio("xpx kernels, processors 1 / 8", t_acc1, t_acc8, "processors 8");
    print_ratio("matrix accum command, processors 1", t_cmd1, t_hand, "hand loop");
    print_ratio("matrix accum command, 1 / 8", t_cmd1, t_cmd8, "processors 8");
#if KORVA_BENCH_BLAS
    {
        openblas_set_num_threads(1);
        std::vector<double> colmajor(static_cast<size_t>(N) * (K + 1));
        for (int j = 0; j < K; ++j)
            for (int64_t o = 1; o <= N; ++o) colmajor[static_cast<size_t>(j) * N + (o - 1)] = cell(s, j + 1, o);
        for (int64_t o = 0; o < N; ++o) colmajor[static_cast<size_t>(K) * N + o] = 1.0;
        std::vector<double> c((K + 1) * (K + 1));
        const double t_syrk = best_time(3, [&] {
            cblas_dsyrk(CblasColMajor, CblasLower, CblasTrans, K + 1, static_cast<int>(N), 1.0, colmajor.data(),
                        static_cast<int>(N), 0.0, c.data(), K + 1);
        });
        print_ratio("xpx kernels, processors 1", t_acc1, t_syrk, "dsyrk (1 thread)");
        // vecaccum y x1-x10 against dgemv on the same copy.
        for (int64_t o = 0; o < N; ++o) colmajor[o] = cell(s, 11, o + 1);
        std::vector<double> yv(static_cast<size_t>(N)), out(K + 1);
        for (int64_t o = 0; o < N; ++o) yv[static_cast<size_t>(o)] = cell(s, 11, o + 1);
        for (int j = 0; j < K; ++j)
            for (int64_t o = 1; o <= N; ++o) colmajor[static_cast<size_t>(j) * N + (o - 1)] = cell(s, j + 1, o);
        const double t_gemv = best_time(3, [&] {
            cblas_dgemv(CblasColMajor, CblasTrans, static_cast<int>(N), K + 1, 1.0, colmajor.data(),
                        static_cast<int>(N), yv.data(), 1, 0.0, out.data(), 1);
        });
        if (!mark("y x1-x10")) return 1;
        const double t_vec = best_time(3, [&] {
            int64_t n = 0;
            double W = 0;
            vecaccum_sums(&syntax_global, K + 1, true, out.data(), &n, &W);
        });
        dsa_drop_vars_after(s, k0, 0);
        dsa_mirror_load(s);
        const double t_vec_cmd = best_of("matrix vecaccum a = y x1-x10", s, k0);
        print_ratio("vecaccum sums (1 thread)", t_vec, t_gemv, "dgemv (1 thread)");
        print_ratio("matrix vecaccum command", t_vec_cmd, t_gemv, "dgemv (1 thread)");
    }
#endif

    // opaccum: 1,000,000 groups of 10, k = 10 (with the constant 11).
    const double t_op = best_of("matrix opaccum O = x1-x9, group(g) opvar(e)", s, k0);
    std::vector<double> acc((K + 1) * (K + 1));
    const double t_op_hand = best_time(3, [&] {
        std::fill(acc.begin(), acc.end(), 0.0);
        double x[10 * K], m[10];
        for (int64_t first = 1; first <= N; first += 10) {
            for (int i = 0; i < 10; ++i) {
                const int64_t o = first + i;
                for (int j = 0; j < 9; ++j) x[i * K + j] = cell(s, j + 1, o);
                x[i * K + 9] = 1.0;
                m[i] = cell(s, 12, o);
            }
            group_pairs(x, m, 10, K, acc.data());
        }
    });
    print_ratio("matrix opaccum (1,000,000 groups)", t_op, t_op_hand, "hand loop");

    // count if x > 0 with processors 8 against 1.
    set_processors(1);
    const double t_c1 = best_of("count if x1 > 0", s, 0);
    set_processors(8);
    const double t_c8 = best_of("count if x1 > 0", s, 0);
    print_ratio("count if x1 > 0, processors 1 / 8", t_c1, t_c8, "processors 8");
    set_processors(1);

    // glsaccum: 100,000 groups of 10 under a 10 x 10 W, rows from r.
    double Wv[10][10];
    std::string w = "matrix W = (";
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            Wv[i][j] = i == j ? 2.0 : 1.0 / (1 + (i > j ? i - j : j - i));
            w += std::to_string(Wv[i][j]) + (j < 9 ? ", " : i < 9 ? " \\ " : ")");
            Wv[i][j] = std::stod(std::to_string(Wv[i][j]));
        }
    timed(w);
    timed("drop in 1000001/l");
    const double t_gls = best_of("matrix glsaccum G = x1-x9, group(g) glsmat(W) row(r)", s, k0);
    const double t_gls_hand = best_time(3, [&] {
        std::fill(acc.begin(), acc.end(), 0.0);
        double x[10 * K];
        int row[10];
        for (int64_t first = 1; first <= 1000000; first += 10) {
            for (int i = 0; i < 10; ++i) {
                const int64_t o = first + i;
                for (int j = 0; j < 9; ++j) x[i * K + j] = cell(s, j + 1, o);
                x[i * K + 9] = 1.0;
                row[i] = static_cast<int>(cell(s, 14, o)) - 1;
            }
            for (int j = 0; j < 10; ++j)
                for (int i = 0; i <= j; ++i) {
                    const double o = Wv[row[j]][row[i]];
                    const double *xi = x + i * K, *xj = x + j * K;
                    for (int l = 0; l < K; ++l)
                        for (int q = 0; q <= l; ++q)
                            acc[l * K + q] += (i != j ? xi[q] * xj[l] + xj[q] * xi[l] : xi[q] * xj[l]) * o;
                }
        }
    });
    print_ratio("matrix glsaccum (100,000 groups)", t_gls, t_gls_hand, "hand loop");

    return 0;
}
