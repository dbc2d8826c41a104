// Benchmark of the panel kernels behind the GEE and dynamic-panel GMM
// estimators, each against the same sums written as plain C++ over arrays
// in the same run:
//   _GEEBT, Poisson family, log link, exchangeable working correlation,
//     1,000,000 panels of 5 (two covariates and the constant); the loop
//     inverts R with LAPACK's dsytrf/dsytri once (the panels are balanced,
//     so the kernel too inverts once) and forms mu, D* = A^-1/2 diag(mu) X,
//     z*, C = D*'R^-1, xx += C D* and xy += C z* panel by panel.
//   _xtzw, 100,000 panels of 10 periods (lags 1, periods 3..10), 28
//     lagged-level instruments and 2 filled at every period (30 columns),
//     two W variables; the loop builds Z_i and adds Z_i'y, Z_i'W and
//     Z_i'G Z_i (upper triangle, copied) panel by panel.
// Target: each command at most 3 times its loop. Both run serially.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/matrix/store/mat_store.h"

#if KORVA_BENCH_BLAS
extern "C" {
// The trailing size_t is the hidden length of the character argument in the Fortran calling
// convention. Both calls pass 1 for the single letter of uplo.
void dsytrf_(const char *uplo, const int *n, double *a, const int *lda, int *ipiv, double *work, const int *lwork,
             int *info, size_t);
void dsytri_(const char *uplo, const int *n, double *a, const int *lda, const int *ipiv, double *work, int *info,
             size_t);
}
#endif

namespace {

// One million panels of 5 periods make 5,000,000 observations. GEE_T is also the order of the
// working correlation matrix, so R(R) and n(5) in the command line must follow it.
constexpr int64_t GEE_PANELS = 1000000, GEE_T = 5, GEE_N = GEE_PANELS * GEE_T;
constexpr int GEE_P = 3;
// Coefficients in the order x1, x2, constant. The matrix b made in bench_gee repeats these
// numbers, and the two must agree for the sums to be comparable.
const double GEE_B[GEE_P] = {0.2, -0.1, 0.3};

// R^-1 of the 5 x 5 exchangeable matrix, row-major and full.
std::vector<double> gee_rinv(double alpha)
{
    const int n = GEE_T;
    std::vector<double> a(static_cast<size_t>(n * n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[static_cast<size_t>(i * n + j)] = i == j ? 1.0 : alpha;
#if KORVA_BENCH_BLAS
    std::vector<int> ipiv(static_cast<size_t>(n));
    // dsytrf can use its blocked code when given a block size times n as workspace; 64 * n is 320
    // doubles here, and dsytri needs only n of them.
    std::vector<double> work(static_cast<size_t>(64 * n));
    int info = 0, lwork = 64 * n;
    // dsytrf replaces the matrix by its factor and records the pivoting in ipiv. dsytri turns
    // exactly that pair into the inverse, so nothing may touch a or ipiv between the two calls.
    dsytrf_("L", &n, a.data(), &n, ipiv.data(), work.data(), &lwork, &info, 1);
    dsytri_("L", &n, a.data(), &n, ipiv.data(), work.data(), &info, 1);
    // column-major lower triangle = row-major upper triangle: mirror it
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) a[static_cast<size_t>(i * n + j)] = a[static_cast<size_t>(j * n + i)];
#else
    // Gauss-Jordan where no LAPACK is linked
    std::vector<double> inv(static_cast<size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i) inv[static_cast<size_t>(i * n + i)] = 1;
    for (int c = 0; c < n; ++c) {
        // The pivot is copied first because the division below overwrites its own cell at j = c.
        // No rows are exchanged: with alpha 0.3 the matrix is positive definite (eigenvalues 0.7
        // and 2.2), so no pivot is zero.
        const double p = a[static_cast<size_t>(c * n + c)];
        for (int j = 0; j < n; ++j) a[static_cast<size_t>(c * n + j)] /= p, inv[static_cast<size_t>(c * n + j)] /= p;
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            // Copied before the row is changed, since the step j = c clears this very cell while
            // later columns still need the factor.
            const double f = a[static_cast<size_t>(r * n + c)];
            for (int j = 0; j < n; ++j) {
                a[static_cast<size_t>(r * n + j)] -= f * a[static_cast<size_t>(c * n + j)];
                inv[static_cast<size_t>(r * n + j)] -= f * inv[static_cast<size_t>(c * n + j)];
            }
        }
    }
    a = inv;
#endif
    return a;
}

// The hand loop's own copy of the data, indexed from 0, so observation o of the dataset is element
// o - 1. Only mu is written by the loop; the other arrays stay as made.
struct gee_data {
    std::vector<double> x1, x2, y, eta, mu;
};

// id (1), x1, x2, y, eta, one (2..6): counts y from a deterministic pattern.
bool gee_make(dsa_store *s, gee_data *d)
{
    // The order fixes the variable numbers used by the puts below: id is 1, so x1 is 2 and one is
    // 6. Variable 5, eta, is left to gee_reset_eta.
    const char *names[] = {"x1", "x2", "y", "eta", "one"};
    if (dsa_add_var(s, ST_LONG, "id", "%12.0g")) return false;
    for (const char *n : names)
        if (dsa_add_var(s, ST_DOUBLE, n, "%10.0g")) return false;
    dsa_mirror_load(s);
    d->x1.resize(GEE_N);
    d->x2.resize(GEE_N);
    d->y.resize(GEE_N);
    d->eta.resize(GEE_N);
    d->mu.resize(GEE_N);
    bench_uniform u;
    for (int64_t o = 1; o <= GEE_N; ++o) {
        const size_t k = static_cast<size_t>(o - 1);
        d->x1[k] = u();
        d->x2[k] = u();
        // Gives counts from 0 to 3: observation 1 gets 7 % 4 = 3, observation 5 gets (35 + 1) % 4
        // = 0.
        d->y[k] = static_cast<double>((o * 7 + o / 5) % 4);
        d->eta[k] = GEE_B[0] * d->x1[k] + GEE_B[1] * d->x2[k] + GEE_B[2];
        // Integer division numbers the panels from 1: observations 1 to 5 get id 1, observation 6
        // gets 5 / 5 + 1 = 2.
        dsa_put_long(s, 1, static_cast<uint64_t>(o), static_cast<int32_t>((o - 1) / GEE_T + 1));
        dsa_put_double(s, 2, static_cast<uint64_t>(o), d->x1[k]);
        dsa_put_double(s, 3, static_cast<uint64_t>(o), d->x2[k]);
        dsa_put_double(s, 4, static_cast<uint64_t>(o), d->y[k]);
        dsa_put_double(s, 6, static_cast<uint64_t>(o), 1.0);
    }
    interp.committed_vars = static_cast<int32_t>(s->K);
    return true;
}

// Writes the linear predictor into variable 5 ahead of each timed run, so that all runs start from
// the same values whatever the previous one left there.
void gee_reset_eta(dsa_store *s, const gee_data &d)
{
    for (int64_t o = 1; o <= GEE_N; ++o) dsa_put_double(s, 5, static_cast<uint64_t>(o), d.eta[static_cast<size_t>(o - 1)]);
}

// The hand loop: the same sums over the arrays; xx, xy returned for a check.
double gee_loop(gee_data *d, double xx[GEE_P][GEE_P], double xy[GEE_P])
{
    // Started before the inversion, so the returned time includes the one inverse that serves all
    // panels.
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<double> Ri = gee_rinv(0.3);
    // The sums are cleared on entry because the caller times several calls on the same xx and xy.
    for (int a = 0; a < GEE_P; ++a) {
        xy[a] = 0;
        for (int b = 0; b < GEE_P; ++b) xx[a][b] = 0;
    }
    double X[GEE_T][GEE_P], z[GEE_T], C[GEE_P][GEE_T];
    for (int64_t p = 0; p < GEE_PANELS; ++p) {
        const size_t f = static_cast<size_t>(p * GEE_T);
        for (int j = 0; j < GEE_T; ++j) {
            const size_t k = f + static_cast<size_t>(j);
            const double mu = std::exp(d->eta[k]);
            d->mu[k] = mu;
            X[j][0] = d->x1[k] * mu;
            X[j][1] = d->x2[k] * mu;
            X[j][2] = mu;
            // Must be formed while the row is still diag(mu) X: it then equals mu times eta. Taken
            // after the scaling below it would carry the factor s twice in z.
            double xb = 0;
            for (int c = 0; c < GEE_P; ++c) xb += X[j][c] * GEE_B[c];
            // The Poisson variance is mu, so A^-1/2 is 1 / sqrt(mu); mu is an exponential and
            // therefore positive.
            const double s = 1 / std::sqrt(mu);
            for (int c = 0; c < GEE_P; ++c) X[j][c] *= s;
            // The working response, scaled like its row. With x1 = x2 = 0 and y = 3: eta = 0.3, mu
            // = 1.350, xb = 0.405, so z = (3 + 0.405 - 1.350) / 1.162 = 1.769.
            z[j] = (d->y[k] + xb - mu) * s;
        }
        for (int c = 0; c < GEE_P; ++c)
            for (int j = 0; j < GEE_T; ++j) {
                double t = 0;
                for (int m = 0; m < GEE_T; ++m) t += X[m][c] * Ri[static_cast<size_t>(m * GEE_T + j)];
                C[c][j] = t;
            }
        for (int c = 0; c < GEE_P; ++c) {
            double t = 0;
            for (int j = 0; j < GEE_T; ++j) t += C[c][j] * z[j];
            xy[c] += t;
            // Only the upper triangle is summed; cells below the diagonal stay zero. The sum is
            // element (c2, c) of C D*, stored at (c, c2), which is the same value because R^-1 is
            // symmetric.
            for (int c2 = c; c2 < GEE_P; ++c2) {
                double u = 0;
                for (int j = 0; j < GEE_T; ++j) u += C[c2][j] * X[j][c];
                xx[c][c2] += u;
            }
        }
    }
    return seconds_since(t0);
}

void bench_gee(dsa_store *s)
{
    gee_data d;
    if (!gee_make(s, &d)) {
        std::printf("_GEEBT: data not made\n");
        return;
    }
    timed("matrix b = (0.2, -0.1, 0.3)");
    // Gives 1 on the diagonal and 0.3 elsewhere, the matrix that gee_rinv(0.3) inverts for the
    // loop.
    timed("matrix R = J(5, 5, 0.3) + 0.7 * I(5)");
    // Link, family and correlation reach the command through these macros, not through its
    // options, so they have to be stored before the first run.
    mac_store("S_X_link", "log");
    mac_store("S_X_mvar", "poiss");
    mac_store("S_X_corr", "exchan");
    const std::string line =
        "_GEEBT x1 x2, mui(eta) N(one) by(id) wvar(one) depv(y) xx(XX) xy(XY) b1(b) R(R) n(5)";
    double best = 1e30;
    // The rounds are written out here so that resetting eta falls outside the timed part. A
    // negative time means the command failed and ends this benchmark.
    for (int r = 0; r < 3; ++r) {
        gee_reset_eta(s, d);
        const double t = timed(line);
        if (t < 0) return;
        best = std::min(best, t);
    }
    double xx[GEE_P][GEE_P], xy[GEE_P];
    const double base = best_time(3, [&] { gee_loop(&d, xx, xy); });
    matrix_handle h;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    mat_lookup("XX", &h);
    double diff = 0;
    // Compares the upper triangle only, because gee_loop leaves the lower one at zero.
    for (int a = 0; a < GEE_P; ++a)
        for (int b = a; b < GEE_P; ++b) diff = std::max(diff, std::fabs(mat_el(&h, a, b) - xx[a][b]) / std::fabs(xx[a][b]));
    print_ratio("_GEEBT 1e6 panels of 5", best, base, "loop with dsytri");
    std::printf("  largest relative difference of xx: %.2e\n", diff);
}

// ---- _xtzw ----
constexpr int64_t XT_PANELS = 100000, XT_T = 10, XT_N = XT_PANELS * XT_T;
// XT_R is 10 - 1 - 1 = 8, one row of Z for each of periods 3 to 10. Period t goes to row t -
// XT_LAGS - 2, so period 3 is row 0 and period 10 is row 7.
constexpr int XT_LAGS = 1, XT_TMIN = 3, XT_TMAX = 10, XT_R = XT_TMAX - XT_LAGS - 1;
// The lag instruments number 28 because periods 3 to 9 contribute t - 2 lags each: 1 + 2 + ... +
// 7.
constexpr int XT_NLAG = 28, XT_NIN = XT_NLAG + 2, XT_NW = 2;

// lag_t and lag_l run in parallel: entry j gives the period and the lag of instrument column j.
struct xt_data {
    std::vector<double> y, x1, x2, yl;
    std::vector<int> lag_t, lag_l;
};

// id, t, tu, y, x1, x2, yl (variables 1..7).
bool xt_make(dsa_store *s, xt_data *d)
{
    if (dsa_add_var(s, ST_LONG, "id", "%12.0g") || dsa_add_var(s, ST_DOUBLE, "t", "%10.0g") ||
        dsa_add_var(s, ST_BYTE, "tu", "%8.0g"))
        return false;
    for (const char *n : {"y", "x1", "x2", "yl"})
        if (dsa_add_var(s, ST_DOUBLE, n, "%10.0g")) return false;
    dsa_mirror_load(s);
    d->y.resize(XT_N);
    d->x1.resize(XT_N);
    d->x2.resize(XT_N);
    d->yl.resize(XT_N);
    bench_uniform u;
    for (int64_t o = 1; o <= XT_N; ++o) {
        const size_t k = static_cast<size_t>(o - 1);
        d->y[k] = u();
        d->x1[k] = u();
        d->x2[k] = u();
        d->yl[k] = u();
        dsa_put_long(s, 1, static_cast<uint64_t>(o), static_cast<int32_t>((o - 1) / XT_T + 1));
        dsa_put_double(s, 2, static_cast<uint64_t>(o), static_cast<double>((o - 1) % XT_T + 1));
        dsa_put_byte(s, 3, static_cast<uint64_t>(o), 1);
        dsa_put_double(s, 4, static_cast<uint64_t>(o), d->y[k]);
        dsa_put_double(s, 5, static_cast<uint64_t>(o), d->x1[k]);
        dsa_put_double(s, 6, static_cast<uint64_t>(o), d->x2[k]);
        dsa_put_double(s, 7, static_cast<uint64_t>(o), d->yl[k]);
    }
    // Period 3 gives lag 2, period 4 gives lags 2 and 3, and so on up to period 9. Keeping L below
    // t means t - L is at least 1, so a lag never reaches into the previous panel.
    for (int t = XT_TMIN; t < XT_TMAX; ++t)
        for (int L = 2; L < t; ++L) {
            d->lag_t.push_back(t);
            d->lag_l.push_back(L);
        }
    interp.committed_vars = static_cast<int32_t>(s->K);
    // The width of Z and the zwords(28) option are fixed numbers, so the generated list has to
    // have exactly that length.
    return static_cast<int>(d->lag_t.size()) == XT_NLAG;
}

double xt_loop(const xt_data &d, std::vector<double> *A)
{
    const auto t0 = std::chrono::steady_clock::now();
    constexpr int n = XT_NIN;
    A->assign(static_cast<size_t>(n * n), 0.0);
    std::vector<double> zy(n, 0.0), zw(static_cast<size_t>(n * XT_NW), 0.0);
    double Z[XT_R][n], g[XT_R], col[XT_R];
    for (int64_t p = 0; p < XT_PANELS; ++p) {
        const int64_t s = p * XT_T + 1;  // first observation, 1-based
        for (int r = 0; r < XT_R; ++r)
            for (int c = 0; c < n; ++c) Z[r][c] = 0;
        for (int j = 0; j < XT_NLAG; ++j) {
            // o is the 1-based observation of period t in this panel. In the first panel, column 2
            // has t = 4 and L = 3: o = 4, and y[4 - 3 - 1] = y[0], the value of period 1, goes to
            // row 1.
            const int64_t o = s - 1 + d.lag_t[static_cast<size_t>(j)];
            Z[d.lag_t[static_cast<size_t>(j)] - XT_LAGS - 2][j] = d.y[static_cast<size_t>(o - d.lag_l[static_cast<size_t>(j)] - 1)];
        }
        for (int t = XT_TMIN; t <= XT_TMAX; ++t) {
            const size_t k = static_cast<size_t>(s - 1 + t - 1);
            Z[t - XT_LAGS - 2][XT_NLAG] = d.x1[k];
            Z[t - XT_LAGS - 2][XT_NLAG + 1] = d.x2[k];
        }
        for (int k = 0; k < n; ++k) {
            // One pass over the rows gives column k of Z'y and of Z'W. The W variables are yl then
            // x1, the order of the _wv macro.
            double q = 0, q1 = 0, q2 = 0;
            for (int t = XT_TMIN; t <= XT_TMAX; ++t) {
                const size_t o = static_cast<size_t>(s - 1 + t - 1);
                const double zk = Z[t - XT_LAGS - 2][k];
                q += d.y[o] * zk;
                q1 += d.yl[o] * zk;
                q2 += d.x1[o] * zk;
            }
            zy[static_cast<size_t>(k)] += q;
            zw[static_cast<size_t>(k * XT_NW)] += q1;
            zw[static_cast<size_t>(k * XT_NW + 1)] += q2;
        }
        for (int c = 0; c < n; ++c) {
            for (int r = 0; r < XT_R; ++r) col[r] = Z[r][c];
            // Applies G, which has 1 on the diagonal and -0.5 beside it, without storing it; the
            // first and last rows have one neighbour only. A column 0, 2, 0, 0, ... becomes -1, 2,
            // -1, 0, ...
            g[0] = col[0] - 0.5 * col[1];
            g[XT_R - 1] = col[XT_R - 1] - 0.5 * col[XT_R - 2];
            for (int l = 1; l < XT_R - 1; ++l) g[l] = (col[l] - 0.5 * col[l - 1]) - 0.5 * col[l + 1];
            for (int k = 0; k <= c; ++k) {
                double acc = 0;
                for (int r = 0; r < XT_R; ++r) acc += Z[r][k] * g[r];
                (*A)[static_cast<size_t>(k * n + c)] += acc;
                // Copies the running total, not this panel's share, so A is full and symmetric
                // after every panel.
                if (k < c) (*A)[static_cast<size_t>(c * n + k)] = (*A)[static_cast<size_t>(k * n + c)];
            }
        }
    }
    return seconds_since(t0);
}

void bench_xtzw(dsa_store *s)
{
    xt_data d;
    if (!xt_make(s, &d)) {
        std::printf("_xtzw: data not made\n");
        return;
    }
    std::string zv, ti, lv;
    // Builds three word lists of equal length, one word per lag instrument, in the column order of
    // xt_loop; they begin with y, 3 and 2.
    for (size_t j = 0; j < d.lag_t.size(); ++j) {
        zv += " y";
        ti += " " + std::to_string(d.lag_t[j]);
        lv += " " + std::to_string(d.lag_l[j]);
    }
    // The macros are stored with a leading underscore, while the options below name them without
    // it.
    mac_store("_zv", zv.c_str());
    mac_store("_ti", ti.c_str());
    mac_store("_lv", lv.c_str());
    mac_store("_ind", "x1 x2");
    mac_store("_wv", "yl x1");
    // The limits and word counts are written out as text, so a change to the XT_ constants has to
    // be repeated here.
    const std::string line =
        "_xtzw y, aname(A) zwname(ZW) zyname(ZY) hzname(s1) hztname(s2) zitname(s3) zimat(Z) zivars(zv) "
        "timac(ti) lvmac(lv) indmac(ind) touse(tu) ivar(id) tvar(t) imax(100000) tmin(3) tmax(10) lags(1) "
        "zwords(28) indwords(2) wvmac(wv) wwords(2)";
    const double t = best_of(line, s, 0);
    if (t < 0) return;
    std::vector<double> A;
    const double base = best_time(3, [&] { xt_loop(d, &A); });
    matrix_handle h;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    mat_lookup("A", &h);
    double diff = 0;
    for (int a = 0; a < XT_NIN; ++a)
        for (int b = 0; b < XT_NIN; ++b) {
            const double want = A[static_cast<size_t>(a * XT_NIN + b)];
            // Cells of instruments whose periods are not adjacent, such as columns 0 (period 3)
            // and 27 (period 9), are exactly zero in the loop and are skipped to avoid dividing by
            // zero.
            if (want != 0) diff = std::max(diff, std::fabs(mat_el(&h, a, b) - want) / std::fabs(want));
        }
    print_ratio("_xtzw 1e5 panels, 30 instruments", t, base, "loop over arrays");
    std::printf("  largest relative difference of A: %.2e\n", diff);
}

}  // namespace

int main()
{
    set_processors(1);
    dsa_store *s = bench_store_start(GEE_N);
    if (!s) return 1;
    bench_gee(s);
    // The first dataset goes before the second is made; variable numbers then start again at 1, as
    // xt_make expects.
    dsa_destroy(s);
    s = bench_store_start(XT_N);
    if (!s) return 1;
    bench_xtzw(s);
    return 0;
}
