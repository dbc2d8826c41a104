// The logistic distribution with mean m and scale s: the five kernels in
// the mean-and-scale form and the built-ins logistic(), logisticden(),
// logistictail(), invlogistic() and invlogistictail(), each with one
// argument (m = 0, s = 1), two (s and x, m = 0) or three (m, s, x). The
// limits at +-709 keep exp() from overflowing: beyond them the limiting
// value is returned without a call.
#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

constexpr double M = MATH_MISSING;
constexpr double MAXD = MATH_MAXDOUBLE;
constexpr double MIND = -MATH_MAXDOUBLE;
constexpr double TINY = 0x1p-1022;

inline bool bad(double x) { return !(x < M) || !std::isfinite(x); }
inline double guard(double x) { return std::isfinite(x) && x < M ? x : M; }
inline bool outside(double x) { return x < MIND || x > MAXD; }

// P(X <= x) (upper false) or P(X > x) (upper true).
template <bool UPPER>
double logistic_prob_ms(double m, double s, double x)
{
    if (bad(m) || bad(s) || bad(x)) return M;
    if (outside(x) || outside(m) || s <= 0) return M;
    const double z = UPPER ? (x - m) / s : (m - x) / s;
    if (z > 709) return 0;
    double e = 0;
    if (z >= -709) {
        e = std::exp(z);
        if (!std::isfinite(e)) return M;
    }
    return guard(1 / (1 + e));
}

double logistic_den_ms(double m, double s, double x)
{
    if (bad(m) || bad(s) || bad(x)) return M;
    if (outside(x) || outside(m) || s <= 0) return M;
    if (s < 1 && std::fabs(x - m) > MAXD * s) return 0;
    const double g = -std::fabs(x - m) / s;
    if (!std::isfinite(g)) return M;
    if (g < -709) {
        const double g2 = g - std::log(s);
        if (g2 > 709 || g2 < -709) return 0;
        const double r = std::exp(g2);
        return std::isfinite(r) ? r : M;
    }
    const double e = std::exp(g);
    if (!std::isfinite(e)) return M;
    return guard(e / ((1 + e) * s * (1 + e)));
}

// The x with P(X <= x) = p (UPPER false) or P(X > x) = p.
template <bool UPPER>
double invlogistic_ms(double m, double s, double p)
{
    if (bad(m) || bad(s) || bad(p)) return M;
    if (p <= 0 || p >= 1 || outside(m) || s <= 0 || p < TINY) return M;
    const double l = std::log(p / (1 - p));
    if (!std::isfinite(l) || !(l < M)) return M;
    return guard(UPPER ? m - l * s : m + l * s);
}

// The shorter forms.
template <double (*K)(double, double, double)>
double one_arg(double x)
{
    return bad(x) ? M : guard(K(0, 1, x));
}
template <double (*K)(double, double, double)>
double two_args(double s, double x)
{
    if (bad(s) || s <= 0 || bad(x)) return M;
    return guard(K(0, s, x));
}
template <double (*K)(double, double, double)>
double two_args_inverse(double s, double p)
{
    if (bad(s) || s <= 0 || bad(p) || p >= 1 || p < TINY) return M;
    return guard(K(0, s, p));
}

struct forms {
    kbi_kernel1 f1;
    kbi_kernel2 f2;
    kbi_kernel3 f3;
};

void by_count(int32_t n, const forms &f)
{
    if (n == 1) kv_apply1(f.f1);
    else if (n == 2) kv_apply2(f.f2);
    else if (n == 3) kv_apply3(f.f3);
    else kv_vm.error_word = 3001;
}

template <double (*K)(double, double, double)>
constexpr forms direct{one_arg<K>, two_args<K>, K};
template <double (*K)(double, double, double)>
constexpr forms inverse{one_arg<K>, two_args_inverse<K>, K};

void kb_logistic(int32_t n, int32_t)
{
    kv_vm.running_builtin = "logistic()";
    by_count(n, direct<logistic_prob_ms<false>>);
}
void kb_logisticden(int32_t n, int32_t)
{
    kv_vm.running_builtin = "logisticden()";
    by_count(n, direct<logistic_den_ms>);
}
void kb_logistictail(int32_t n, int32_t)
{
    kv_vm.running_builtin = "logistictail()";
    by_count(n, direct<logistic_prob_ms<true>>);
}
void kb_invlogistic(int32_t n, int32_t)
{
    kv_vm.running_builtin = "invlogistic()";
    by_count(n, inverse<invlogistic_ms<false>>);
}
void kb_invlogistictail(int32_t n, int32_t)
{
    kv_vm.running_builtin = "invlogistictail()";
    by_count(n, inverse<invlogistic_ms<true>>);
}

}  // namespace

const KavuBuiltinImpl kbi_family_logistic[] = {
    {"logistic", kb_logistic},
    {"logisticden", kb_logisticden},
    {"logistictail", kb_logistictail},
    {"invlogistic", kb_invlogistic},
    {"invlogistictail", kb_invlogistictail},
    {nullptr, nullptr},
};
