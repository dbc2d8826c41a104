// Generalized SEM set-up built-ins: the family-and-link code of an
// equation's words (__gsem_family_link_id()), the link code of a link word
// (__gsem_link_id()), IRLS residuals for starting values
// (__gsem_irls_res()) and the parameter-free parts of the log likelihood,
// the binomial coefficient and the Poisson factorial (__gsem_ll_constant()).
#include <cmath>
#include <new>
#include <vector>

#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_error.h"

namespace {

void kbi_gsem_family_link_id(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_family_link_id()";
    // All three arguments are checked before the first string is read, so a wrong type ends the
    // call with its own error code.
    for (int k = 1; k <= 3; ++k)
        if (int rc = gsem_need_string_scalar(kv_arg(n, k))) return kbi_fail(rc);
    const int f = gsem_family_code(gsem_string_arg(kv_arg(n, 1)), gsem_string_arg(kv_arg(n, 2)));
    const int l = gsem_link_code(gsem_string_arg(kv_arg(n, 3)));
    const int c = gsem_family_link(f, l);
    // A zero from gsem_family_link() goes back as the missing value; __gsem_link_id() in contrast
    // returns its code unchanged.
    kbi_return_real(n, c ? c : gsem_missing);
}

void kbi_gsem_link_id(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_link_id()";
    if (int rc = gsem_need_string_scalar(kv_arg(n, 1))) return kbi_fail(rc);
    kbi_return_real(n, gsem_link_code(gsem_string_arg(kv_arg(n, 1))));
}

// A negative argument gives the missing value rather than the NaN of std::sqrt().
double gsem_sqrt(double v) { return v < 0 ? gsem_missing : std::sqrt(v); }

// The IRLS residual of one response under link k with denominator d.
double gsem_irls_one(int k, double y, double eta, double d)
{
    switch (k) {
    case GSEM_IDENTITY: return y - eta;
    case GSEM_LOG: {
        const double mu = gsem_exp(eta);
        // The weight is mu to the power -1.5. With mu = 4 it is 0.25 / 2 = 0.125, so y = 6 gives
        // 0.25. An exponential that underflowed to 0 takes weight 1, which avoids the division by
        // zero.
        const double w = mu == 0 ? 1.0 : (1 / mu) / gsem_sqrt(mu);
        return (y - mu) * w;
    }
    case GSEM_LOGIT: {
        const double e = gsem_exp(-eta);
        const double mu = 1 / (1 + e);
        // Since 1 - mu equals e * mu, the product mu * mu * e is mu * (1 - mu), and sqrt(e) * mu
        // below is its square root. With eta = 0, y = 1 and d = 1: mu = 0.5, g = 4, and the
        // residual is 0.5 * 4 / 0.5 = 4.
        const double g = mu > 0 && mu < 1 ? 1 / (mu * mu * e) : 1.0;
        return (y / d - mu) * g / (gsem_sqrt(e) * mu);
    }
    case GSEM_CLOGLOG: {
        double u = gsem_exp(eta);
        double q = gsem_exp(-u);
        const double mu = 1 - q;
        // Here q is 1 - mu and q * u is the derivative of mu in eta. Near mu = 1 that product
        // vanishes, so both factors become 1; mu must be taken before this line because it needs
        // the true q. With eta = 0 and y = d = 1, w is about 5.64 and the residual about 2.07.
        if (q < 0.05) u = q = 1;
        double w = 1 / (q * u);
        if (mu > 0.05) w = w / gsem_sqrt(mu * q);
        return (y / d - mu) * w;
    }
    default: {  // probit
        const double mu = normal_cdf(eta);
        double w = 1;
        // Inside this range the weight is 1 over the normal density, divided by the square root of
        // mu * (1 - mu); at eta = 0 it is about 5.01. From 1.5 outwards, both ends included, the
        // plain difference is returned.
        if (eta > -1.5 && eta < 1.5)
            w = (1 / (gsem_exp(-eta * eta / 2) / 2.5066282746310007)) / gsem_sqrt(normal_cdf(-eta) * mu);
        return (y / d - mu) * w;
    }
    }
}

// Shared by all threads and read-only but for the cells behind R. Arrays are stored row by row; D
// is null when no denominator was passed, and col maps each response to its 0-based column of R,
// whose row width rcols may differ from m.
struct gsem_irls_job {
    int link;
    int64_t m;
    const double *s, *Y, *D, *E;
    double *R;
    int64_t rcols;
    const int64_t *col;
};

int gsem_irls_slice(void *p, int32_t thread, int64_t first, int64_t end)
{
    const gsem_irls_job &j = *static_cast<const gsem_irls_job *>(p);
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break(thread)) return 0;
        // A row with s equal to 0 keeps whatever R held before the call.
        if (j.s[t] == 0) continue;
        const double d = j.D ? j.D[t] : 1.0;
        for (int64_t i = 0; i < j.m; ++i)
            j.R[t * j.rcols + j.col[i]] = gsem_irls_one(j.link, j.Y[t * j.m + i], j.E[t * j.m + i], d);
    }
    return 0;
}

void kbi_gsem_irls_res(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_irls_res()";
    // The optional denominator sits in fourth place and moves each later argument up by one.
    const bool withD = n == 7;
    KavuValue *kv = kv_arg(n, 1), *s = kv_arg(n, 2), *Y = kv_arg(n, 3);
    KavuValue *D = withD ? kv_arg(n, 4) : nullptr;
    KavuValue *E = kv_arg(n, withD ? 5 : 4), *J = kv_arg(n, withD ? 6 : 5), *R = kv_arg(n, withD ? 7 : 6);
    if (int rc = gsem_need_real_scalar(kv)) return kbi_fail(rc);
    const double kx = gsem_scalar(kv);
    // A NaN becomes 0 and so fails the range test; 2.9 counts as link 2.
    const double kt = std::isnan(kx) ? 0 : std::trunc(kx);
    if (!(kt >= 1 && kt <= 5)) return kbi_fail(3300);
    if (int rc = gsem_need_real(Y)) return kbi_fail(rc);
    const int64_t N = Y->rows, m = Y->cols;
    for (KavuValue *c : {s, D}) {
        if (!c) continue;
        if (int rc = gsem_need_real_col(c)) return kbi_fail(rc);
        if (c->rows != N) return kbi_fail(3200);
    }
    if (int rc = gsem_need_real(E)) return kbi_fail(rc);
    if (E->rows != N || E->cols != m) return kbi_fail(3200);
    if (int rc = gsem_need_real_row(J)) return kbi_fail(rc);
    if (J->cols != m) return kbi_fail(3200);
    if (int rc = gsem_need_real(R)) return kbi_fail(rc);
    if (R->rows != N) return kbi_fail(3200);
    std::vector<int64_t> col;
    try {
        col.resize(static_cast<size_t>(m));
    } catch (const std::bad_alloc &) {
        return kbi_fail(3900);
    }
    // Every column number is checked before the loop starts, so a bad one leaves R untouched and
    // the slices can index without tests. J = (3, 1) gives col = {2, 0}. The range test comes
    // before the cast because converting an out-of-range double to an integer is undefined.
    for (int64_t i = 0; i < m; ++i) {
        const double x = kv_real(J)[i];
        const double c = std::isnan(x) ? 0 : std::trunc(x);
        if (!(c >= 1 && c <= static_cast<double>(R->cols))) return kbi_fail(3301);
        col[static_cast<size_t>(i)] = static_cast<int64_t>(c) - 1;
    }
    // The job holds a pointer into col, which therefore has to outlive the parallel loop.
    gsem_irls_job job{static_cast<int>(kt), m,          kv_real(s), kv_real(Y), D ? kv_real(D) : nullptr,
                      kv_real(E),           kv_real(R), R->cols,    col.data()};
    gsem_parallel_rows(N, gsem_irls_slice, &job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

// The slices change out in place, adding to or subtracting from what the caller stored there. Only
// the first column of Y is read, with ycols as the step between rows.
struct gsem_llc_job {
    const double *s, *Y, *trials;
    int64_t ycols;
    double *out;
};

// Adds ln C(k, y) through log gammas: k = 5 and y = 2 add ln 120 - ln 2 - ln 6 = ln 10, about
// 2.303.
int gsem_llc_binomial(void *p, int32_t thread, int64_t first, int64_t end)
{
    const gsem_llc_job &j = *static_cast<const gsem_llc_job *>(p);
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break(thread)) return 0;
        if (j.s[t] == 0) continue;
        const double y = j.Y[t * j.ycols], k = j.trials[t];
        // The first test catches a negative y, the second a y above k. The row becomes missing and
        // the slice stops, so its later rows do not get their constant.
        if (k - y > k || k - y < 0) {
            j.out[t] = gsem_missing;
            return 1;
        }
        // For y = 0 or y = k the coefficient is 1 and its logarithm 0, so nothing is added.
        if (y > 0 && y < k) j.out[t] += bif_lngamma(k + 1) - bif_lngamma(y + 1) - bif_lngamma(k - y + 1);
    }
    return 0;
}

int gsem_llc_poisson(void *p, int32_t thread, int64_t first, int64_t end)
{
    const gsem_llc_job &j = *static_cast<const gsem_llc_job *>(p);
    for (int64_t t = first; t < end; ++t) {
        if (gsem_row_break(thread)) return 0;
        if (j.s[t] == 0) continue;
        // ln y! is the log gamma of y + 1, so v = 1 and v = 2 stand for 0! and 1! and give 0
        // without a call. y = 3 subtracts ln 6, about 1.792.
        const double v = j.Y[t * j.ycols] + 1;
        double L;
        if (gsem_is_missing(v) || v < -2147483648.0) L = gsem_missing;
        else if (v == 1 || v == 2) L = 0;
        else L = sf_lngamma(v);
        if (gsem_is_missing(L)) {
            j.out[t] = gsem_missing;
            return 1;
        }
        j.out[t] -= L;
    }
    return 0;
}

void kbi_gsem_ll_constant(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_ll_constant()";
    const bool withn = n == 5;
    KavuValue *cv = kv_arg(n, 1), *s = kv_arg(n, 2), *Y = kv_arg(n, 3);
    KavuValue *tr = withn ? kv_arg(n, 4) : nullptr, *out = kv_arg(n, withn ? 5 : 4);
    if (int rc = gsem_need_real_scalar(cv)) return kbi_fail(rc);
    const int code = gsem_code_arg(gsem_scalar(cv));
    const bool wide3 = code == 8 || code == 9 || code == 10 || (code >= 15 && code <= 18);
    // Y is read for the binomial and poisson codes only; the other widths
    // are a size test. Every Y that is read is checked as a real array.
    if (wide3 || code == 11) {
        if (Y->cols != (code == 11 ? 4 : 3)) return kbi_fail(3200);
    } else {
        if (kv_is_function(Y)) return kbi_fail(3102);
        if (Y->view) return kbi_fail(3103);
        // Code 7 may bring a second column, which the poisson slice steps over.
        if (Y->cols != 1 && !(code == 7 && Y->cols == 2)) return kbi_fail(3203);
        if (Y->eltype != KV_REAL) return kbi_fail(3253);
    }
    const int64_t N = Y->rows;
    for (KavuValue *c : {s, tr, out}) {
        if (!c) continue;
        if (int rc = gsem_need_real_col(c)) return kbi_fail(rc);
        if (c->rows != N) return kbi_fail(3200);
    }
    // A denominator passed with any other code is still checked for type and length, but no loop
    // reads it.
    const bool binomial = code >= 4 && code <= 6;
    if (binomial && !tr) {
        kv_error_msg(3300, "binomial family requires denom argument");
        return;
    }
    gsem_llc_job job{kv_real(s), kv_real(Y), tr ? kv_real(tr) : nullptr, Y->cols, kv_real(out)};
    // Codes without a loop here leave out as it was and still return normally.
    if (binomial) gsem_parallel_rows(N, gsem_llc_binomial, &job);
    else if (code == 7) gsem_parallel_rows(N, gsem_llc_poisson, &job);
    if (gsem_break_after()) return;
    kbi_return_empty(n);
}

}  // namespace

// The two numbers bound the argument count; the bodies rely on them when they compare n with 7 or
// 5 to detect the denominator.
const KavuBuiltinImpl kbi_family_gsem_codes[] = {
    {"__gsem_family_link_id", kbi_gsem_family_link_id, 3, 3},
    {"__gsem_link_id", kbi_gsem_link_id, 1, 1},
    {"__gsem_irls_res", kbi_gsem_irls_res, 6, 7},
    {"__gsem_ll_constant", kbi_gsem_ll_constant, 4, 5},
    {nullptr, nullptr},
};
