// Conditional means of the generalized SEM outcomes (__gsem_mu()): for
// every selected observation the mean of the outcome given its linear
// predictor, or, for ordinal and multinomial outcomes, the probabilities of
// the chosen outcome levels, written in place into columns of M from j on.
// The family and link come as one family-and-link code; rows that are not
// selected and columns that are not written keep their values.
//
// A mean that cannot be computed for an observation (a missing linear
// predictor or trials count, an overflowing exponential) is ".". Auxiliary
// values that give no mean (a missing one, a loglogistic shape whose mean is
// infinite) write nothing at all.
#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/kavu/builtins/gsem/gsem_frame.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"

namespace {

constexpr double GSEM_PI = 3.14159265358979323846;

enum gsem_mu_kind { MU_INVLINK, MU_EXP, MU_IDENTITY, MU_3PL, MU_ORDINAL, MU_MLOGIT };

struct gsem_mu_job {
    int code = 0, kind = 0;
    KavuValue *M = nullptr;  // the output
    double *Md = nullptr;    // its elements when it is an array, else null
    int64_t U = 0, col = 0;  // columns of M and the first one written (from 0)
    const double *touse = nullptr, *xb = nullptr, *trials = nullptr;
    int64_t b = 1;  // columns of XB
    // gsem_mu_exp: exp(+-x [* m] + a)
    bool negate = false, multiply = false;
    double m = 0, a = 0;
    double c = 0;  // 3pl guessing probability
    const double *sel = nullptr;
    int64_t nsel = 0;  // entries of the level selector
    const double *cuts = nullptr;
    int64_t K = 0;     // cutpoints
    int64_t base = 0;  // base outcome (from 0)
};

void mu_put(const gsem_mu_job &J, int64_t i, int64_t col, double x)
{
    if (J.Md) J.Md[i * J.U + col] = x;
    else kv_view_put(J.M, i, col, x);
}

// F of the binary links of codes 1-6 and 19-21; the cloglog's 1 - e^-h
// keeps its digits for a small h, down to the subnormal hazards, and is 1
// where h overflows.
double mu_invlink(int code, double x)
{
    switch ((code - 1) % 3) {
    case 0: return -std::expm1(-std::exp(x));
    case 1: return bif_invlogit(x);
    default: return normal_cdf(x);
    }
}

// P(category k) of an ordinal logit outcome at x from the logistic
// function itself, which never overflows: 0 or 1 at the far ends where the
// exponentials of the shared kernel overflow. Above the median the upper
// tails keep the digits; unordered cutpoints give ".".
double mu_ord_logit(const double *c, int64_t K, int64_t k, double x)
{
    if (K == 0) return 1;
    if (k == 0) return bif_invlogit(c[0] - x);
    if (k == K) return bif_invlogit(x - c[K - 1]);
    const double lo = c[k - 1] - x, hi = c[k] - x;
    const double P = lo > 0 ? bif_invlogit(-lo) - bif_invlogit(-hi) : bif_invlogit(hi) - bif_invlogit(lo);
    return P < 0 ? gsem_missing : P;
}

int gsem_mu_slice(void *p, int32_t thread, int64_t first, int64_t end)
{
    const gsem_mu_job &J = *static_cast<const gsem_mu_job *>(p);
    for (int64_t i = first; i < end; ++i) {
        if (gsem_row_break(thread)) return 0;
        if (J.touse[i] == 0) continue;
        if (J.kind == MU_MLOGIT) {
            // The base's predictor is 0. Every exponential is taken relative
            // to the largest predictor, so that none overflows however large
            // the predictors are; a missing predictor leaves no probability.
            const double *x = J.xb + i * J.b;
            double top = 0;
            bool missing = false;
            for (int64_t e = 0; e < J.b && !missing; ++e) {
                missing = gsem_is_missing(x[e]);
                if (x[e] > top) top = x[e];
            }
            double S = 0;
            if (!missing) {
                S = std::exp(-top);
                for (int64_t e = 0; e < J.b; ++e) S += std::exp(x[e] - top);
            }
            int64_t col = J.col;
            for (int64_t k = 0; k <= J.b; ++k) {
                if (J.sel[k] == 0) continue;
                double P = gsem_missing;
                if (!missing) P = std::exp((k == J.base ? 0.0 : x[k < J.base ? k : k - 1]) - top) / S;
                mu_put(J, i, col++, P);
            }
            continue;
        }
        const double x = J.xb[i];
        if (J.kind == MU_ORDINAL) {
            int64_t col = J.col;
            for (int64_t k = 0; k <= J.K; ++k) {
                if (J.sel[k] == 0) continue;
                double P = gsem_missing;
                if (!gsem_is_missing(x))
                    P = J.code == 25 ? mu_ord_logit(J.cuts, J.K, k, x) : gsem_ord_prob(J.code, J.cuts, J.K, k, x);
                mu_put(J, i, col++, P);
            }
            continue;
        }
        double v = gsem_missing;
        if (!gsem_is_missing(x)) {
            switch (J.kind) {
            case MU_INVLINK: {
                v = mu_invlink(J.code, x);
                if (J.trials) {
                    const double n = J.trials[i];
                    v = gsem_is_missing(v) || gsem_is_missing(n) ? gsem_missing : n * v;
                }
                break;
            }
            case MU_EXP: {
                double e = J.negate ? -x : x;
                if (J.multiply) e *= J.m;
                if (J.a != 0) e += J.a;
                v = gsem_exp(e);
                break;
            }
            case MU_IDENTITY: v = x; break;
            default: v = bif_invlogit(x) * (1 - J.c) + J.c; break;  // MU_3PL
            }
        }
        mu_put(J, i, J.col, v);
    }
    return 0;
}

// Number of non-zero entries of a real row.
int64_t mu_count(const KavuValue *sel)
{
    const double *s = kv_real(const_cast<KavuValue *>(sel));
    int64_t n = 0;
    for (int64_t k = 0; k < sel->cols; ++k) n += s[k] != 0;
    return n;
}

bool mu_whole(double x) { return !std::isnan(x) && x == std::trunc(x); }

// Sets the constants of the exponential codes from aux; false when they
// give no mean (nothing is written then).
bool mu_exp_constants(int code, double aux, gsem_mu_job *J)
{
    J->kind = MU_EXP;
    switch (code) {
    case 8: J->negate = true; return true;
    case 15:
    case 16: {
        const double q = gsem_is_missing(aux) ? aux : gsem_exp(-aux);
        if (gsem_is_missing(q)) return false;
        const double L = bif_lngamma(1 + q);
        if (gsem_is_missing(L)) return false;
        // weibull: exp(-x q) Gamma(1 + q); weibull aft: exp(x) Gamma(1 + q).
        J->negate = J->multiply = code == 15;
        J->m = q, J->a = L;
        return true;
    }
    case 17: {
        // e^(x + sigma^2 / 2), sigma = e^aux; an overflowing sigma^2 makes
        // every mean ".".
        const double s = gsem_is_missing(aux) ? aux : gsem_exp(2 * aux) / 2;
        if (gsem_is_missing(s)) return false;
        J->a = s;
        return true;
    }
    case 18: {
        // e^x g pi / sin(g pi), g = e^aux: finite only for g < 1.
        if (gsem_is_missing(aux)) return false;
        const double g = gsem_exp(aux), pg = GSEM_PI * g;
        if (gsem_is_missing(g) || !(g < 1)) return false;
        const double S = pg >= -1e18 && pg <= 1e18 ? std::sin(pg) : gsem_missing;
        if (gsem_is_missing(S) || !(S > 0)) return false;
        const double A = std::log(GSEM_PI) + aux - std::log(S);
        if (gsem_is_missing(A)) return false;
        J->a = A;
        return true;
    }
    default: return true;  // 7, 9, 10, 12, 13, 14: e^x
    }
}

void kbi_gsem_mu(int32_t n, int32_t)
{
    kv_vm.running_builtin = "__gsem_mu()";
    KavuValue *M = kv_arg(n, 1), *jv = kv_arg(n, 2), *sel = kv_arg(n, 3), *flv = kv_arg(n, 4);
    KavuValue *touse = kv_arg(n, 5), *Nv = kv_arg(n, 6), *auxv = kv_arg(n, 7), *cuts = kv_arg(n, 8);
    KavuValue *basev = kv_arg(n, 9), *XB = kv_arg(n, 10);
    if (int rc = gsem_need_real_any(M)) return kbi_fail(rc);
    const int64_t r = M->rows, U = M->cols;
    if (int rc = gsem_need_real_scalar(jv)) return kbi_fail(rc);
    const double jx = gsem_scalar(jv);
    if (!mu_whole(jx)) return kbi_fail(3250);
    if (!(jx >= 1 && jx <= static_cast<double>(U))) return kbi_fail(3300);
    if (int rc = gsem_need_real_row(sel)) return kbi_fail(rc);
    const int64_t nsel = mu_count(sel);
    if (int rc = gsem_need_real_scalar(flv)) return kbi_fail(rc);
    const int code = gsem_code_arg(gsem_scalar(flv));
    if (int rc = gsem_need_real_col(touse)) return kbi_fail(rc);
    if (touse->rows != r) return kbi_fail(3200);
    if (int rc = gsem_need_real_col(Nv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(auxv)) return kbi_fail(rc);
    if (int rc = gsem_need_real_row(cuts)) return kbi_fail(rc);
    if (int rc = gsem_need_real_scalar(basev)) return kbi_fail(rc);
    if (int rc = gsem_need_real(XB)) return kbi_fail(rc);
    if (XB->rows != r || XB->cols < 1) return kbi_fail(3200);
    kv_vm.error_word = 0;

    gsem_mu_job J;
    J.code = code, J.M = M, J.Md = M->view ? nullptr : kv_real(M), J.U = U;
    J.col = static_cast<int64_t>(jx) - 1;
    J.touse = kv_real(touse), J.xb = kv_real(XB), J.b = XB->cols;
    J.sel = kv_real(sel), J.nsel = sel->cols;
    const double aux = gsem_scalar(auxv);
    bool write = true;
    if (code >= 1 && code <= 21) {
        if (code >= 4 && code <= 6 && Nv->rows != r) return kbi_fail(3200);
        if (J.b != 1) return kbi_fail(3200);
        if (sel->rows != 1 || sel->cols != 1) return kbi_fail(3204);
        write = nsel > 0;
        if (code <= 6 || code >= 19) {
            J.kind = MU_INVLINK;
            if (code >= 4 && code <= 6) J.trials = kv_real(Nv);
        } else if (code == 11) {
            J.kind = MU_IDENTITY;
        } else {
            write = write && mu_exp_constants(code, aux, &J);
        }
    } else if (code == 22 || code == 23) {
        // One linear predictor; the level selector is not consulted.
        if (J.b != 1) return kbi_fail(3200);
        J.kind = MU_3PL;
        J.c = code == 22 ? aux : bif_invlogit(aux);
        if (J.c < 0 || J.c > 1) J.c = gsem_missing;
        write = !gsem_is_missing(J.c);
    } else if (code >= 24 && code <= 26) {
        if (J.b != 1) return kbi_fail(3200);
        J.K = cuts->cols;
        if (sel->cols <= J.K) return kbi_fail(3200);
        if (J.col + nsel > U) return kbi_fail(3200);
        J.kind = MU_ORDINAL, J.cuts = kv_real(cuts);
    } else if (code == 27) {
        const double bx = gsem_scalar(basev);
        if (!mu_whole(bx)) return kbi_fail(3250);
        if (!(bx >= 1 && bx <= static_cast<double>(J.b + 1))) return kbi_fail(3300);
        if (sel->cols <= J.b) return kbi_fail(3200);
        if (J.col + nsel > U) return kbi_fail(3200);
        J.kind = MU_MLOGIT, J.base = static_cast<int64_t>(bx) - 1;
    } else {
        write = false;  // no code: nothing to write
    }
    if (write) {
        // A dataset view is written through the dataset, on this thread.
        if (M->view) gsem_mu_slice(&J, 0, 0, r);
        else gsem_parallel_rows(r, gsem_mu_slice, &J);
        if (gsem_break_after()) return;
    }
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_gsem_mu[] = {
    {"__gsem_mu", kbi_gsem_mu, 10, 10},
    {nullptr, nullptr},
};
