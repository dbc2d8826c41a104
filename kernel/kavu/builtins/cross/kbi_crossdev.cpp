// crossdev() and quadcrossdev(): (X - xm)'W(Z - zm) over the rows without
// missing values, with constant columns whose deviations are 1 minus the
// last element of xm (zm); and kv_cross_into_square for kernels that own
// their mask and result.
#include <cstring>
#include <vector>

#include "kernel/kavu/builtins/cross/kbi_cross.h"
#include "kernel/kavu/builtins/cross/kbi_cross_work.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// A constant flag: 3102, 3253, 3204, 3206 in that order.
int dev_flag_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    return kbi_need_plain_view(v);
}

// A vector of subtracted values: 3102, 3253, 3202 (one row).
int dev_means_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    return v->rows == 1 ? 0 : 3202;
}

// The elements of xm for a matrix of k columns with or without a constant:
// false (3200) for another width. *missing when one of them is missing.
bool dev_means(const KavuValue *m, int64_t k, bool constant, std::vector<double> *out, double *c, bool *missing)
{
    const int64_t e = m->cols;
    if (e != k && !(constant && e == k + 1)) {
        kv_vm.error_word = 3200;
        return false;
    }
    out->resize(static_cast<size_t>(e));
    for (int64_t j = 0; j < e; ++j) {
        (*out)[static_cast<size_t>(j)] = kbi_real_at(m, 0, j);
        if (kbi_missing((*out)[static_cast<size_t>(j)])) *missing = true;
    }
    *c = e == k ? 1.0 : 1.0 - (*out)[static_cast<size_t>(e - 1)];
    return true;
}

int64_t mask_count(const uint8_t *mask, int64_t n)
{
    int64_t s = 0;
    for (int64_t i = 0; i < n; ++i) s += mask[i];
    return s;
}

// The product once the mask is built: widths of xm and zm checked, the
// constant deviations formed; a missing subtracted value selects no row.
KavuValue *dev_product(kbi_cross_problem &p, const KavuValue *xm, const KavuValue *zm)
{
    const bool x_scalar = !p.symmetric && p.X->rows != p.n;
    std::vector<double> xv, zv;
    bool missing = false;
    if (!dev_means(xm, p.X->cols, p.fx, &xv, &p.cx, &missing)) return nullptr;
    if (p.symmetric) {
        zv = xv;
        p.cz = p.cx;
    } else if (!dev_means(zm, p.Z->cols, p.fz, &zv, &p.cz, &missing)) {
        return nullptr;
    }
    // A 1 x 1 X standing for every row is taken as it is.
    p.xm = x_scalar ? nullptr : xv.data();
    p.zm = zv.data();
    if (missing) p.s = 0;
    return kbi_cross_product(p);
}

void crossdev_front(int32_t n, bool quad)
{
    KavuValue *X = kv_arg(n, 1), *xc = nullptr, *xm = nullptr, *w = nullptr, *Z = nullptr, *zc = nullptr,
              *zm = nullptr;
    switch (n) {
    case 4: xm = kv_arg(n, 2), Z = kv_arg(n, 3), zm = kv_arg(n, 4); break;
    case 5: xm = kv_arg(n, 2), w = kv_arg(n, 3), Z = kv_arg(n, 4), zm = kv_arg(n, 5); break;
    case 6:
        xc = kv_arg(n, 2), xm = kv_arg(n, 3), Z = kv_arg(n, 4), zc = kv_arg(n, 5), zm = kv_arg(n, 6);
        break;
    case 7:
        xc = kv_arg(n, 2), xm = kv_arg(n, 3), w = kv_arg(n, 4), Z = kv_arg(n, 5), zc = kv_arg(n, 6),
        zm = kv_arg(n, 7);
        break;
    default: return kbi_fail(3001);
    }
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_real(X)) return kbi_fail(rc);
    if (xc)
        if (int rc = dev_flag_arg(xc)) return kbi_fail(rc);
    if (int rc = dev_means_arg(xm)) return kbi_fail(rc);
    if (w) {
        if (int rc = kbi_need_value(w)) return kbi_fail(rc);
        if (int rc = kbi_need_real(w)) return kbi_fail(rc);
        if (w->rows != 1 && w->cols != 1) return kbi_fail(3201);
        if (int rc = kbi_need_plain_view(w)) return kbi_fail(rc);
    }
    if (int rc = kbi_need_value(Z)) return kbi_fail(rc);
    if (int rc = kbi_need_real(Z)) return kbi_fail(rc);
    if (zc)
        if (int rc = dev_flag_arg(zc)) return kbi_fail(rc);
    if (int rc = dev_means_arg(zm)) return kbi_fail(rc);
    const int64_t rows = Z->rows;
    if (X->rows != rows && !(X->rows == 1 && X->cols == 1)) return kbi_fail(3200);
    if (w && w->rows * w->cols != rows && !(w->rows == 1 && w->cols == 1)) return kbi_fail(3200);
    for (KavuValue *v : {X, xm, Z, zm})
        if (int rc = kbi_prepare(v)) return kbi_fail(rc);
    kbi_cross_problem p;
    p.n = rows;
    p.X = X;
    p.Z = Z;
    p.w = w;
    p.fx = xc && kbi_scalar_value(xc) != 0;
    p.fz = zc && kbi_scalar_value(zc) != 0;
    p.quad = quad;
    p.symmetric = X == Z && p.fx == p.fz && xm == zm;
    // The rows are selected as the product reads them.
    p.s = kbi_cross_none(X, Z, w) ? 0 : rows;
    KavuValue *R = dev_product(p, xm, zm);
    if (R) kv_builtin_return(n, R);
}

void kbi_crossdev(int32_t n, int32_t)
{
    kv_vm.running_builtin = "crossdev()";
    crossdev_front(n, false);
}
void kbi_quadcrossdev(int32_t n, int32_t)
{
    kv_vm.running_builtin = "quadcrossdev()";
    crossdev_front(n, true);
}

}  // namespace

void kv_cross_into_square(const uint8_t *mask, const KavuValue *X, const KavuValue *xm, KavuValue *out)
{
    const int64_t k = X->cols;
    if (out->eltype != KV_REAL) return kbi_fail(3253);
    if (int rc = kbi_need_value(out)) return kbi_fail(rc);
    if (int rc = kbi_need_array(out)) return kbi_fail(rc);
    if (out->rows != k || out->cols != k) return kbi_fail(3200);
    kbi_cross_problem p;
    p.n = X->rows;
    p.s = mask_count(mask, p.n);
    p.mask = mask;
    p.X = p.Z = X;
    p.symmetric = true;
    KavuValue *R = dev_product(p, xm, xm);
    if (!R) return;
    if (kv_vm.error_word == 0) std::memcpy(out->data, R->data, static_cast<size_t>(k * k) * sizeof(double));
    kv_free_value(R);
}

extern const KavuBuiltinImpl kbi_family_crossdev[] = {
    {"crossdev", kbi_crossdev, 4, 7},
    {"quadcrossdev", kbi_quadcrossdev, 4, 7},
    {nullptr, nullptr},
};
