// Inner loops of nonparametric kernel regression and density estimation:
// _npregkernel() (the product-kernel weight of every observation around a
// point), _npregkernelden() (kernel density estimates at every sample
// point, continuous, discrete or mixed) and the cross-validation helpers
// _npregcvsumhelp1/2/3() and _npregcvsumgdhelp1/2() (kernel weights around
// observation i with the local-linear design of differences, and for the
// gradient forms their squares and cubes).
//
// One family of kernels, selected by the floor of a code: 1 Gaussian, 2
// Epanechnikov on +-sqrt 5, 3 unordered discrete (1 on a match, else
// lambda), 4 Gaussian of variance 2, 5 Epanechnikov, 6 rectangle, 7
// triangle, 8 Parzen, 9 biweight, 10 cosine, 11 triweight, 12 window, 13
// unordered discrete (1 - lambda on a match, else lambda / c), anything
// else an exact match (1 or 0, the bandwidth unused). Bounds are inclusive.
//
// Every matrix argument is read or written as a stored real array: views
// are refused (3103), as are values of other types (3253). All checks come
// before anything is written.
#include <bit>
#include <cmath>
#include <cstdint>

#include "kernel/interp/core/mem_block.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

constexpr double M = MATH_MISSING;
constexpr double PI = 3.14159265358979323846;

double kernel_value(int code, double diff, double h, double c)
{
    switch (code) {
    case 3: return diff == 0 ? 1 : h;
    case 13: return diff == 0 ? 1 - h : h / c;
    case 1:
    case 4: {
        const double z = diff / h;
        const double u = code == 1 ? -z * z / 2 : -z * z / 4;
        if (std::isnan(u)) return M;
        if (u < -709) return 0;
        return std::exp(u) / std::sqrt(code == 1 ? 2 * PI : 4 * PI);
    }
    default: break;
    }
    if (code < 1 || code > 13) return diff == 0 ? 1 : 0;
    const double z = diff / h, a = std::fabs(z);
    switch (code) {
    case 2: return a <= std::sqrt(5.0) ? (3 / (4 * std::sqrt(5.0))) * (1 - z * z / 5) : 0;
    case 5: return a <= 1 ? 0.75 * (1 - z * z) : 0;
    case 6: return a <= 1 ? 0.5 : 0;
    case 7: return a <= 1 ? 1 - a : 0;
    case 8:
        if (a <= 0.5) return 4.0 / 3 - 8 * z * z + 8 * a * a * a;
        return a <= 1 ? (8.0 / 3) * (1 - a) * (1 - a) * (1 - a) : 0;
    case 9: return a <= 1 ? (15.0 / 16) * (1 - z * z) * (1 - z * z) : 0;
    case 10: return a <= 0.5 ? 1 + std::cos(2 * PI * z) : 0;
    case 11: return a <= 1 ? (35.0 / 32) * (1 - z * z) * (1 - z * z) * (1 - z * z) : 0;
    default: return a <= 1 ? 1 : 0;  // 12
    }
}

int exponent(double x) { return static_cast<int>((std::bit_cast<uint64_t>(x) >> 52) & 0x7FF); }

// The compensated sum of the terms below missing (missing and undefined
// terms skipped); missing when the sum is not finite.
struct NpSum {
    double s = 0, c = 0;
    void add(double x)
    {
        if (!(x < M) || std::isnan(x)) return;
        const double t = s + x;
        c += exponent(s) >= exponent(x) ? (s - t) + x : (x - t) + s;
        s = t;
    }
    double value() const { return std::isfinite(s) ? s + c : M; }
};

double npreg_sum(const double *v, int64_t n)
{
    NpSum s;
    for (int64_t j = 0; j < n; ++j) s.add(v[j]);
    return s.value();
}

double npreg_dot(const double *a, const double *b, int64_t n)
{
    NpSum s;
    for (int64_t j = 0; j < n; ++j) s.add(a[j] * b[j]);
    return s.value();
}

double npreg_prod(const double *v, int64_t n)
{
    double p = 1;
    for (int64_t j = 0; j < n; ++j) p *= v[j];
    return std::isfinite(p) ? p : M;
}

// One block of regressors: X (n x d, stride d), its bandwidths, kernel and
// divisor; weights w (null: 1; one element: every row) and the reference
// row ref.
struct Block {
    const double *X;
    int64_t d;
    const double *h;
    int code;
    double c;
};

// P_j = w_j prod over l of K(X_jl - ref_l, h_l) for every row j. With D,
// also D[j, 0] = 1 and D[j, 1 + off + l] = X_jl - ref_l (row stride dq);
// with G (stride gq), G[j, 0] = 1 and the differences, squares and cubes.
void evaluate(const Block &b, int64_t n, const double *ref, const double *w, int64_t wrows, double *P, double *D = nullptr,
              int64_t dq = 0, int64_t off = 0, double *G = nullptr, int64_t gq = 0)
{
    for (int64_t j = 0; j < n; ++j) {
        double p = 1;
        const double *xj = b.X + j * b.d;
        for (int64_t l = 0; l < b.d; ++l) {
            const double diff = xj[l] - ref[l];
            p *= kernel_value(b.code, diff, b.h[l], b.c);
            if (D) D[j * dq + 1 + off + l] = diff;
            if (G) {
                G[j * gq + 1 + l] = diff;
                G[j * gq + 1 + b.d + l] = diff * diff;
                G[j * gq + 1 + 2 * b.d + l] = diff * diff * diff;
            }
        }
        if (D) D[j * dq] = 1;
        if (G) G[j * gq] = 1;
        if (w) p *= wrows == 1 ? w[0] : w[j];
        P[j] = p;
    }
}

int real_array(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return kbi_need_real(v);
}

int vector_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (v->rows != 1 && v->cols != 1) return 3201;
    return kbi_need_real(v);
}

int scalar_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    return kbi_need_real(v);
}

// Checks the arguments by kinds ('m' matrix, 'v' vector, 's' scalar) in
// order; false with the error word set at the first failure.
bool checked(int32_t n, const char *kinds)
{
    for (int a = 1; kinds[a - 1]; ++a) {
        const KavuValue *v = kv_arg(n, a);
        const char k = kinds[a - 1];
        const int rc = k == 'm' ? real_array(v) : k == 'v' ? vector_arg(v) : scalar_arg(v);
        if (rc) {
            kbi_fail(rc);
            return false;
        }
    }
    return true;
}

const double *cd(const KavuValue *v) { return static_cast<const double *>(v->data); }
double floor_of(int32_t n, int a) { return std::floor(kbi_scalar_value(kv_arg(n, a))); }
bool row_of(const KavuValue *v, int64_t cols) { return v->rows == 1 && v->cols == cols; }
bool column_of(const KavuValue *v, int64_t rows) { return v->cols == 1 && v->rows == rows; }
// Weights: one column of n rows, or of one row (that weight for all).
bool weights_fit(const KavuValue *w, int64_t n) { return w->cols == 1 && (w->rows == n || w->rows == 1); }
bool code_ok(double k) { return k >= 1 && k <= 14; }
bool index_ok(double i, int64_t n) { return i >= 1 && i <= static_cast<double>(n); }

void kbi_npregkernel(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_npregkernel()";
    if (!checked(n, "mvvsvs")) return;
    const KavuValue *X = kv_arg(n, 1), *h = kv_arg(n, 2), *x = kv_arg(n, 3), *w = kv_arg(n, 5);
    const int64_t rows = X->rows, d = X->cols;
    if (rows == 0 || d == 0) {
        KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
        if (e) kv_builtin_return(n, e);
        return;
    }
    if (!row_of(h, d) || !row_of(x, d) || !weights_fit(w, rows)) return kbi_fail(3200);
    const double k = floor_of(n, 6);
    if (!code_ok(k)) return kbi_fail(3300);
    KavuValue *P = kv_new_matrix(KV_REAL, static_cast<uint64_t>(rows), 1);
    if (!P) return;
    const Block b{cd(X), d, cd(h), static_cast<int>(k), kbi_scalar_value(kv_arg(n, 4))};
    evaluate(b, rows, cd(x), cd(w), w->rows, kv_real(P));
    kv_builtin_return(n, P);
}

int clamp_code(double k) { return k >= 1 && k <= 14 ? static_cast<int>(k) : 14; }

void kbi_npregkernelden(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_npregkernelden()";
    if (!checked(n, "mmvvvvssss")) return;
    const KavuValue *Xc = kv_arg(n, 1), *Xd = kv_arg(n, 2), *h = kv_arg(n, 4), *lam = kv_arg(n, 5);
    const KavuValue *w = kv_arg(n, 6);
    KavuValue *f = kv_arg(n, 3);
    const double mode = floor_of(n, 8);
    if (mode != 1 && mode != 2 && mode != 3) return kbi_fail(3300);
    const int64_t rows = mode == 2 ? Xd->rows : Xc->rows;
    if (mode != 2 && !row_of(h, Xc->cols)) return kbi_fail(3200);
    if (mode != 1 && !row_of(lam, Xd->cols)) return kbi_fail(3200);
    if (mode == 3 && Xc->rows != Xd->rows) return kbi_fail(3200);
    if (f->rows != rows || w->rows != rows) return kbi_fail(3200);
    const uint64_t count = static_cast<uint64_t>(rows) * (mode == 3 ? 2 : 1);
    double *work = static_cast<double *>(kv_work_alloc(count * 8));
    if (!work) return;
    const double N = floor_of(n, 9) == 1 ? npreg_sum(cd(w), rows) : static_cast<double>(rows);
    const Block cont{cd(Xc), Xc->cols, cd(h), clamp_code(floor_of(n, 7)), 1};
    const Block disc{cd(Xd), Xd->cols, cd(lam), clamp_code(floor_of(n, 10)), 1};
    const double ph = mode == 2 ? 1 : npreg_prod(cd(h), Xc->cols);
    double *out = kv_real(f);
    for (int64_t i = 0; i < rows; ++i) {
        if (mode == 1) {
            evaluate(cont, rows, cont.X + i * cont.d, cd(w), rows, work);
            out[i] = npreg_sum(work, rows) / ph / N;
        } else if (mode == 2) {
            evaluate(disc, rows, disc.X + i * disc.d, cd(w), rows, work);
            out[i] = npreg_sum(work, rows) / N;
        } else {
            evaluate(disc, rows, disc.X + i * disc.d, nullptr, 1, work);
            evaluate(cont, rows, cont.X + i * cont.d, cd(w), rows, work + rows);
            out[i] = npreg_dot(work, work + rows, rows) / ph / N;
        }
    }
    mem_free(work);
    kbi_return_empty(n);
}

// The cross-validation helpers share their checks: positions of the
// arguments and the blocks' column counts.
struct CvArgs {
    int g = 0;                 // G (0: none)
    int xc = 0, xd = 0;        // the continuous (or only) and the discrete block (0: none)
    int h = 0, w = 0, kc = 0, kd = 0, i = 0, D = 0, Kc = 0, Kd = 0, K = 0;
};

// Shapes and ranges of the helpers (after the type checks); false with
// the error word set.
bool cv_shapes(int32_t n, const CvArgs &a, bool design_of_both)
{
    const KavuValue *X = kv_arg(n, a.xc), *Xd = a.xd ? kv_arg(n, a.xd) : nullptr;
    const int64_t rows = X->rows, dc = X->cols, dd = Xd ? Xd->cols : 0;
    const int64_t dcols = design_of_both ? dc + dd + 1 : dc + 1;
    bool ok = true;
    if (a.g) ok = ok && kv_arg(n, a.g)->rows == rows && kv_arg(n, a.g)->cols == 3 * dc + 1;
    ok = ok && row_of(kv_arg(n, a.h), dc + dd);
    if (Xd) ok = ok && Xd->rows == rows;
    ok = ok && weights_fit(kv_arg(n, a.w), rows);
    ok = ok && kv_arg(n, a.D)->rows == rows && kv_arg(n, a.D)->cols == dcols;
    for (int k : {a.Kc, a.Kd, a.K})
        if (k) ok = ok && column_of(kv_arg(n, k), rows);
    if (!ok) {
        kbi_fail(3200);
        return false;
    }
    if (!code_ok(floor_of(n, a.kc)) || (a.kd && !code_ok(floor_of(n, a.kd))) || !index_ok(floor_of(n, a.i), rows)) {
        kbi_fail(3300);
        return false;
    }
    return true;
}

// Which block carries the weights in the two-block helpers.
enum class WeightsOn { continuous, discrete };

void cv_two_blocks(int32_t n, const CvArgs &a, WeightsOn on, bool gradient)
{
    const KavuValue *Xc = kv_arg(n, a.xc), *Xd = kv_arg(n, a.xd), *h = kv_arg(n, a.h), *w = kv_arg(n, a.w);
    KavuValue *D = kv_arg(n, a.D);
    const int64_t rows = Xc->rows, dc = Xc->cols, i = static_cast<int64_t>(floor_of(n, a.i)) - 1;
    const Block cont{cd(Xc), dc, cd(h), static_cast<int>(floor_of(n, a.kc)), 1};
    const Block disc{cd(Xd), Xd->cols, cd(h) + dc, static_cast<int>(floor_of(n, a.kd)), 1};
    double *kc = kv_real(kv_arg(n, a.Kc)), *kd = kv_real(kv_arg(n, a.Kd)), *k = kv_real(kv_arg(n, a.K));
    const double *wc = on == WeightsOn::continuous ? cd(w) : nullptr, *wd = on == WeightsOn::discrete ? cd(w) : nullptr;
    if (gradient) {
        KavuValue *G = kv_arg(n, a.g);
        evaluate(cont, rows, cont.X + i * dc, wc, w->rows, kc, kv_real(D), D->cols, 0, kv_real(G), G->cols);
        evaluate(disc, rows, disc.X + i * disc.d, wd, w->rows, kd);
    } else {
        evaluate(cont, rows, cont.X + i * dc, wc, w->rows, kc, kv_real(D), D->cols, 0);
        evaluate(disc, rows, disc.X + i * disc.d, wd, w->rows, kd, kv_real(D), D->cols, dc);
    }
    for (int64_t j = 0; j < rows; ++j) k[j] = kc[j] * kd[j];
    kbi_return_empty(n);
}

void cv_one_block(int32_t n, const CvArgs &a, bool gradient)
{
    const KavuValue *X = kv_arg(n, a.xc), *h = kv_arg(n, a.h), *w = kv_arg(n, a.w);
    KavuValue *D = kv_arg(n, a.D);
    const int64_t rows = X->rows, d = X->cols, i = static_cast<int64_t>(floor_of(n, a.i)) - 1;
    const Block b{cd(X), d, cd(h), static_cast<int>(floor_of(n, a.kc)), 1};
    KavuValue *G = gradient ? kv_arg(n, a.g) : nullptr;
    evaluate(b, rows, b.X + i * d, cd(w), w->rows, kv_real(kv_arg(n, a.K)), kv_real(D), D->cols, 0,
             G ? kv_real(G) : nullptr, G ? G->cols : 0);
    kbi_return_empty(n);
}

void kbi_npregcvsumhelp1(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_npregcvsumhelp1()";
    if (!checked(n, "mvvssmv")) return;
    const CvArgs a{.xc = 1, .h = 2, .w = 3, .kc = 4, .i = 5, .D = 6, .K = 7};
    if (!cv_shapes(n, a, true)) return;
    cv_one_block(n, a, false);
}

void cv_help23(int32_t n, const char *name, WeightsOn on)
{
    kv_vm.running_builtin = name;
    if (!checked(n, "mmvvsssmvvv")) return;
    const CvArgs a{.xc = 1, .xd = 2, .h = 3, .w = 4, .kc = 5, .kd = 6, .i = 7, .D = 8, .Kc = 9, .Kd = 10, .K = 11};
    if (!cv_shapes(n, a, true)) return;
    cv_two_blocks(n, a, on, false);
}

void kbi_npregcvsumhelp2(int32_t n, int32_t) { cv_help23(n, "_npregcvsumhelp2()", WeightsOn::discrete); }
void kbi_npregcvsumhelp3(int32_t n, int32_t) { cv_help23(n, "_npregcvsumhelp3()", WeightsOn::continuous); }

void kbi_npregcvsumgdhelp1(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_npregcvsumgdhelp1()";
    if (!checked(n, "mmvvssmv")) return;
    const CvArgs a{.g = 1, .xc = 2, .h = 3, .w = 4, .kc = 5, .i = 6, .D = 7, .K = 8};
    if (!cv_shapes(n, a, true)) return;
    cv_one_block(n, a, true);
}

void kbi_npregcvsumgdhelp2(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_npregcvsumgdhelp2()";
    if (!checked(n, "mmmvvsssmvvv")) return;
    const CvArgs a{.g = 1, .xc = 2, .xd = 3, .h = 4, .w = 5, .kc = 6, .kd = 7, .i = 8, .D = 9, .Kc = 10, .Kd = 11,
                   .K = 12};
    if (!cv_shapes(n, a, false)) return;
    cv_two_blocks(n, a, WeightsOn::continuous, true);
}

}  // namespace

const KavuBuiltinImpl kbi_family_npreg[] = {
    {"_npregkernel", kbi_npregkernel, 6, 6},
    {"_npregkernelden", kbi_npregkernelden, 10, 10},
    {"_npregcvsumhelp1", kbi_npregcvsumhelp1, 7, 7},
    {"_npregcvsumhelp2", kbi_npregcvsumhelp2, 11, 11},
    {"_npregcvsumhelp3", kbi_npregcvsumhelp3, 11, 11},
    {"_npregcvsumgdhelp1", kbi_npregcvsumgdhelp1, 8, 8},
    {"_npregcvsumgdhelp2", kbi_npregcvsumgdhelp2, 12, 12},
    {nullptr, nullptr},
};
