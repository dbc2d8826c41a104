// Radial basis interpolation of scattered (x, y, z) points: the kernel
// matrix of a thin-plate spline through the points (_rbf_tps_setup()) and
// Shepard's inverse-distance interpolation on a rectangular grid
// (_rbf_shepard()). Distances are Euclidean in the (x, y) plane; the points
// are the rows of a matrix or a dataset view with the columns x, y and z.
#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// A real matrix or view: 3102, 3253.
int rbf_real(const KavuValue *v)
{
    // The checks run in this order, so a missing value is reported before a wrong element type.
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_real(v);
}

// The type is tested before the shape: a string matrix gets the type code, not the scalar one.
int rbf_scalar(const KavuValue *v)
{
    if (int rc = rbf_real(v)) return rc;
    return kbi_need_scalar(v);
}

// A grid vector: a real column with at least one row (3203, 3001).
int rbf_grid(const KavuValue *v)
{
    if (int rc = rbf_real(v)) return rc;
    if (v->cols != 1) return 3203;
    return v->rows >= 1 ? 0 : 3001;
}

// Returns an m x m symmetric matrix for m points: r^2 ln r off the diagonal and lam times the
// squared mean distance on it. The z column is required but not read here.
void kbi_rbf_tps_setup(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_rbf_tps_setup()";
    KavuValue *P = kv_arg(n, 1), *lam = kv_arg(n, 2);
    if (int rc = rbf_real(P)) return kbi_fail(rc);
    if (P->cols != 3 || P->rows <= 2) return kbi_fail(3200);
    if (int rc = rbf_scalar(lam)) return kbi_fail(rc);
    if (int rc = kbi_prepare(P)) return kbi_fail(rc);
    const double l = kbi_scalar_value(lam);
    if (l < 0) return kbi_fail(3001);
    const int64_t m = P->rows;
    KavuValue *K = kv_new_matrix(KV_REAL, static_cast<uint64_t>(m), static_cast<uint64_t>(m));
    if (!K) return;
    double *k = kv_real(K);
    // The pair loop skips the diagonal, and with lam 0 nothing else writes it, so it has to be
    // cleared here.
    for (int64_t i = 0; i < m * m; ++i) k[i] = 0;
    double S = 0;
    for (int64_t i = 0; i < m; ++i) {
        // K belongs to this function until kv_builtin_return(), so an early exit has to free it.
        if (kbi_break_pending()) {
            kv_free_value(K);
            return;
        }
        const double xi = kbi_real_at(P, i, 0), yi = kbi_real_at(P, i, 1);
        for (int64_t j = 0; j < i; ++j) {
            const double dx = xi - kbi_real_at(P, j, 0), dy = yi - kbi_real_at(P, j, 1);
            const double r2 = dx * dx + dy * dy;
            // 0.5 * r2 * ln(r2) equals r^2 ln r without a square root: r = 2 gives 0.5 * 4 * ln 4
            // = 2.77. Coincident points take the limit 0, where the formula would give NaN.
            const double v = r2 > 0 ? 0.5 * r2 * std::log(r2) : 0;
            k[i * m + j] = k[j * m + i] = v;
            if (l > 0) S += std::sqrt(r2);
        }
    }
    if (l > 0) {
        // S holds each pair once; doubling it and dividing by m^2 averages over all ordered pairs,
        // the zero self-distances included. Points (0,0), (3,0), (0,4) give S = 12 and alpha = 24
        // / 9 = 2.67.
        const double alpha = 2 * S / (static_cast<double>(m) * static_cast<double>(m));
        for (int64_t i = 0; i < m; ++i) k[i * m + i] = l * alpha * alpha;
    }
    kv_builtin_return(n, K);
}

// Returns a grid with one row per Y value and one column per X value. Columns of P after the third
// are ignored.
void kbi_rbf_shepard(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_rbf_shepard()";
    KavuValue *P = kv_arg(n, 1), *pv = kv_arg(n, 2), *X = kv_arg(n, 3), *Y = kv_arg(n, 4);
    if (int rc = rbf_real(P)) return kbi_fail(rc);
    if (P->cols < 3) return kbi_fail(3001);
    if (int rc = rbf_scalar(pv)) return kbi_fail(rc);
    const double p = kbi_scalar_value(pv);
    // The power applies to the distance, so it must be negative for near points to weigh more; the
    // negated test also turns away NaN.
    if (!(p < 0)) return kbi_fail(3001);
    if (int rc = rbf_grid(X)) return kbi_fail(rc);
    if (int rc = rbf_grid(Y)) return kbi_fail(rc);
    if (int rc = kbi_prepare(P)) return kbi_fail(rc);
    const int64_t nx = X->rows, ny = Y->rows, np = P->rows;
    KavuValue *G = kv_new_matrix(KV_REAL, static_cast<uint64_t>(ny), static_cast<uint64_t>(nx));
    if (!G) return;
    double *g = kv_real(G);
    for (int64_t i = 0; i < ny; ++i) {
        const double yi = kbi_real_flat(Y, i);
        for (int64_t j = 0; j < nx; ++j) {
            if (kbi_break_pending()) {
                kv_free_value(G);
                return;
            }
            const double xj = kbi_real_flat(X, j);
            double sw = 0, swz = 0, exact = 0;
            bool hit = false;
            for (int64_t k = 0; k < np; ++k) {
                const double dx = xj - kbi_real_at(P, k, 0), dy = yi - kbi_real_at(P, k, 1);
                const double d2 = dx * dx + dy * dy;
                const double zk = kbi_real_at(P, k, 2);
                // A zero distance would have an infinite weight, so the grid point takes z
                // directly; among duplicate points the first row wins.
                if (d2 == 0) {
                    exact = zk;
                    hit = true;
                    break;
                }
                // d2 is already squared, hence p / 2: distance 2 with p = -2 gives 4^-1 = 0.25.
                const double w = bif_pow(d2, p / 2);
                sw += w;
                swz += w * zk;
            }
            // The weight sum is 0 when P has no rows or every weight underflows; the cell is then
            // missing instead of 0/0. With p = -2, z = 10 at distance 1 and z = 20 at distance 2
            // give 15 / 1.25 = 12.
            g[i * nx + j] = hit ? exact : sw == 0 ? MATH_MISSING : swz / sw;
        }
    }
    kv_builtin_return(n, G);
}

}  // namespace

const KavuBuiltinImpl kbi_family_rbf[] = {
    {"_rbf_tps_setup", kbi_rbf_tps_setup, 2, 2},
    {"_rbf_shepard", kbi_rbf_shepard, 4, 4},
    {nullptr, nullptr},
};
