// Multinomial logit contributions with their derivatives in the linear
// predictors of the non-base outcomes: from an observed outcome number
// (__gsem_eval_mlogit()) or from a row of outcome shares
// (__gsem_eval_fmlogit()). The Hessian row is packed in vech order. An
// overflowing exponential or a missing share ends the slice with ll "."; an
// outcome number that is neither the base nor another outcome gives ll "."
// and the slice goes on.
#include <cmath>

#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

struct gsem_ml_job {
    int order;
    bool fractional;
    const double *sel, *y, *e1, *e2;
    int64_t v, ycols, base;
    double *ll, *g, *H;
};

// The Hessian of -ln D over the stored E, D = 1 + sum E, column by column.
void ml_hessian(const double *E, int64_t v, double D, double *H)
{
    const double D2 = D * D;
    int64_t k = 0;
    for (int64_t c = 0; c < v; ++c) {
        H[k++] = E[c] * E[c] / D2 - E[c] / D;
        for (int64_t r = c + 1; r < v; ++r) H[k++] = E[r] * E[c] / D2;
    }
}

int gsem_ml_slice(void *p, int32_t thread, int64_t first, int64_t end)
{
    const gsem_ml_job &J = *static_cast<const gsem_ml_job *>(p);
    const int64_t v = J.v, hv = v * (v + 1) / 2, b = J.base;
    for (int64_t i = first; i < end; ++i) {
        if (gsem_row_break(thread)) return 0;
        J.ll[i] = gsem_missing;
        if (J.sel[i] == 0) {
            J.ll[i] = gsem_zero;
            continue;
        }
        // The exponentials are kept in the gradient row when there is one.
        double *g = J.order >= 1 ? J.g + i * v : nullptr, *E = g;
        // R sums the exponentials of the outcomes but the observed one,
        // the base's 1 included.
        double S = 0, T = 0, eta_obs = 0, E_obs = 1, R = 0;
        int64_t obs_col = -1;
        if (J.fractional) {
            // Columns of the K outcomes but the base, in order.
            int64_t c = 0;
            for (int64_t k = 0; k < J.ycols; ++k) {
                if (k == b) continue;
                const double y = J.y[i * J.ycols + k];
                if (gsem_is_missing(y)) return 0;
                const double eta = J.e1[i * J.ycols + k], Ek = gsem_exp(eta);
                if (gsem_is_missing(Ek)) return 0;
                S += Ek;
                T += eta * y;
                if (E) E[c] = Ek;
                ++c;
            }
        } else {
            const double yo = J.y[i];
            const double ot = std::isnan(yo) ? -1 : std::trunc(yo) - 1;
            // Neither the base nor another outcome: ll stays ".", the rows
            // are left as passed, and the slice goes on.
            if (!(ot >= 0 && ot <= static_cast<double>(v))) continue;
            for (int64_t c = 0; c < v; ++c) {
                const double eta = J.e1[i * v + c] + J.e2[i * v + c], Ec = gsem_exp(eta);
                if (gsem_is_missing(Ec)) return 0;
                S += Ec;
                if (E) E[c] = Ec;
                const int64_t outcome = c < b ? c : c + 1;
                if (static_cast<double>(outcome) == ot) eta_obs = eta, obs_col = c, E_obs = Ec;
                else R += Ec;
            }
            if (obs_col >= 0) R += 1;
        }
        // ln D as ln(1 + S), and the log probability of an observed outcome
        // above 1/2 as -ln(1 + R / E_obs): both keep the digits of a
        // probability near 1.
        const double D = 1 + S;
        if (J.fractional) J.ll[i] = T - std::log1p(S);
        else J.ll[i] = E_obs > R ? -std::log1p(R / E_obs) : eta_obs - std::log1p(S);
        if (J.order >= 2) ml_hessian(E, v, D, J.H + i * hv);
        if (J.order >= 1) {
            if (J.fractional) {
                int64_t c = 0;
                for (int64_t k = 0; k < J.ycols; ++k) {
                    if (k == b) continue;
                    g[c] = J.y[i * J.ycols + k] - g[c] / D;
                    ++c;
                }
            } else {
                for (int64_t c = 0; c < v; ++c) g[c] = -g[c] / D;
                if (obs_col >= 0) g[obs_col] += 1;
            }
        }
    }
    return 0;
}

int ml_order(double kx)
{
    const uint8_t ob = static_cast<uint8_t>(static_cast<int64_t>(std::isnan(kx) || gsem_is_missing(kx) ? 0 : std::trunc(kx)));
    return ob >= 2 ? 2 : ob;
}

// A real array of n rows and w columns, not a view.
int ml_need(const KavuValue *a, int64_t n, int64_t w)
{
    if (int rc = gsem_need_real(a)) return rc;
    return a->rows == n && a->cols == w ? 0 : 3200;
}

void kbi_gsem_eval_mlogit(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_eval_mlogit()";
    KavuValue *idv = kv_arg(n, 1), *kv = kv_arg(n, 2), *sel = kv_arg(n, 3), *y = kv_arg(n, 4);
    KavuValue *bv = kv_arg(n, 5), *e1 = kv_arg(n, 6), *e2 = kv_arg(n, 7), *ll = kv_arg(n, 8);
    KavuValue *g = kv_arg(n, 9), *H = kv_arg(n, 10);
    if (int rc = gsem_need_real_scalar(idv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(kv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_col(y)) return kbi_fail(rc);
    const int64_t N = y->rows;
    if (int rc = gsem_need_real_col(sel)) return kbi_fail(rc);
    if (sel->rows != N) return kbi_fail(3200);
    if (int rc = gsem_need_real_scalar(bv)) return kbi_fail(rc);
    const double bx = gsem_scalar(bv) - 1;
    if (std::isnan(bx) || gsem_is_missing(bx + 1) || bx != std::trunc(bx)) return kbi_fail(3300);
    if (int rc = gsem_need_real(e1)) return kbi_fail(rc);
    if (e1->rows != N) return kbi_fail(3200);
    const int64_t v = e1->cols;
    if (bx < 0 || bx > static_cast<double>(v)) return kbi_fail(3300);
    if (int rc = ml_need(e2, N, v)) return kbi_fail(rc);
    if (int rc = gsem_need_real_col(ll)) return kbi_fail(rc);
    if (ll->rows != N) return kbi_fail(3200);
    const int order = ml_order(gsem_scalar(kv));
    if (order >= 1)
        if (int rc = ml_need(g, N, v)) return kbi_fail(rc);
    if (order >= 2)
        if (int rc = ml_need(H, N, v * (v + 1) / 2)) return kbi_fail(rc);
    kv_vm.error_word = 0;
    if (gsem_code_arg(gsem_scalar(idv)) != 27) return kbi_fail(3300);
    gsem_ml_job job{order,       false,       kv_real(sel), kv_real(y),
                    kv_real(e1), kv_real(e2), v,            1,
                    static_cast<int64_t>(bx), kv_real(ll), order >= 1 ? kv_real(g) : nullptr,
                    order >= 2 ? kv_real(H) : nullptr};
    gsem_parallel_rows(N, gsem_ml_slice, &job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

void kbi_gsem_eval_fmlogit(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_eval_fmlogit()";
    KavuValue *kv = kv_arg(n, 1), *sel = kv_arg(n, 2), *y = kv_arg(n, 3), *eta = kv_arg(n, 4);
    KavuValue *bv = kv_arg(n, 5), *ll = kv_arg(n, 6), *g = kv_arg(n, 7), *H = kv_arg(n, 8);
    if (int rc = gsem_need_real_scalar(kv)) return kbi_fail(rc);
    if (int rc = gsem_need_real(y)) return kbi_fail(rc);
    const int64_t N = y->rows, K = y->cols;
    if (K < 2) return kbi_fail(3300);
    if (int rc = gsem_need_real_col(sel)) return kbi_fail(rc);
    if (sel->rows != N) return kbi_fail(3200);
    if (int rc = ml_need(eta, N, K)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(bv)) return kbi_fail(rc);
    const double bx = gsem_scalar(bv);
    const double bt = std::isnan(bx) ? 0 : std::trunc(bx);
    if (!(bt >= 1 && bt <= static_cast<double>(K))) return kbi_fail(3300);
    if (int rc = gsem_need_real_col(ll)) return kbi_fail(rc);
    if (ll->rows != N) return kbi_fail(3200);
    const int order = ml_order(gsem_scalar(kv));
    if (order >= 1)
        if (int rc = ml_need(g, N, K - 1)) return kbi_fail(rc);
    if (order >= 2)
        if (int rc = ml_need(H, N, K * (K - 1) / 2)) return kbi_fail(rc);
    kv_vm.error_word = 0;
    gsem_ml_job job{order,        true,        kv_real(sel), kv_real(y),
                    kv_real(eta), nullptr,     K - 1,        K,
                    static_cast<int64_t>(bt) - 1, kv_real(ll), order >= 1 ? kv_real(g) : nullptr,
                    order >= 2 ? kv_real(H) : nullptr};
    gsem_parallel_rows(N, gsem_ml_slice, &job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_gsem_mlogit[] = {
    {"__gsem_eval_mlogit", kbi_gsem_eval_mlogit, 10, 10},
    {"__gsem_eval_fmlogit", kbi_gsem_eval_fmlogit, 8, 8},
    {nullptr, nullptr},
};
