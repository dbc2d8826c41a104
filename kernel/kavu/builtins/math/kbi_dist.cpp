// The distribution and special-function built-ins: each names itself, checks
// its argument count and hands the expression language's kernel (in the
// expression's argument order) to an elementwise applier, so a Kavu call
// gives the numbers the expression function gives, element by element.
#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/dist_binomial.h"
#include "kernel/expr/mathfn/dist_closed.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/expr/mathfn/dist_mvnormal.h"
#include "kernel/expr/mathfn/dist_noncentral.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/mathfn/dist_old.h"
#include "kernel/expr/mathfn/dist_srange.h"
#include "kernel/expr/mathfn/gamma_deriv.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Connects named built-ins to scalar kernels. A handler receives only the argument count: it
// records its name, checks the count and passes a function pointer to the kv_apply routine for
// that many arguments, which gets the matrices itself. Where a kernel's argument order,
// missing-value rule or version behaviour does not suit the built-in, a small adapter with a plain
// scalar signature stands between the two. Most handlers are made by macros, and the table at the
// end pairs each one with its name.
constexpr double M = MATH_MISSING;

// The negated comparison makes NaN missing as well, since x < M is false for it.
inline bool miss(double x) { return !(x < M); }
// Adds negative infinity to what miss() catches, the one non-finite value that lies below M.
inline bool bad(double x) { return miss(x) || !std::isfinite(x); }
// Turns any result that is not an ordinary number into plain ".": NaN, infinities, and values at
// or above M, which would otherwise read as some other missing code.
inline double guard(double x) { return std::isfinite(x) && x < M ? x : M; }

// "." for a missing argument, else the kernel (the expression's rule for
// the one-argument kernels that do not test missing values themselves).
template <double (*F)(double)>
double miss1(double x)
{
    // Lets a kernel without a missing test of its own be used directly as a template argument; any
    // missing code comes back as plain ".".
    return miss(x) ? M : F(x);
}

// ---- adapters

constexpr double SQRT_2PI = 2.5066282746310007;

double std_normal_den(double z)
{
    if (miss(z)) return M;
    const double t = -0.5 * z * z;
    // An exponent below -709 is taken as 0 without calling exp, near the point where results leave
    // the normal double range. For z = 38 the exponent is -722 and the density is 0; for z = 37 it
    // is -684.5 and exp is used.
    const double e = t < -709 ? 0 : std::exp(t);
    return guard(e / SQRT_2PI);
}

// Density with standard deviation s, which must be positive; zero, negative or missing s gives
// ".".
double normal_den2(double x, double s)
{
    if (miss(s) || s <= 0) return M;
    // The meaning of x depends on the interpreter version: from 1300 on it is divided by s, before
    // that it is taken as already standardized. For x = 4 and s = 2 the density is evaluated at 2
    // or at 4, and divided by s in both cases.
    const double u = interp.version >= 1300 ? x / s : x;
    const double d = std_normal_den(u);
    // Dividing by a very small s can overflow, which guard turns into ".".
    return miss(d) ? M : guard(d / s);
}

double ln_std_normal_den(double z)
{
    if (miss(z)) return M;
    // Worked out directly and not as the log of the density, so it stays finite where the density
    // has become 0: z = 40 gives about -800.92.
    return guard(-0.5 * z * z - std::log(SQRT_2PI));
}

double ln_normal_den2(double x, double s)
{
    // x is tested before the division below, because a missing code divided by an s above 1 could
    // fall under M and pass for a number.
    if (miss(s) || s <= 0 || miss(x)) return M;
    // Follows the same version switch as normal_den2, so that the log form and the density
    // standardize x alike.
    const double u = interp.version >= 1300 ? x / s : x;
    return guard(ln_std_normal_den(u) - std::log(s));
}

// The built-in takes the degrees of freedom first and the kernel takes them last, so the adapter
// swaps the two; the inverse below does the same.
double ttail_adapter(double df, double t) { return bif_ttail(t, df); }
double invttail_adapter(double df, double p) { return bif_invttail(p, df); }
double F_adapter(double df1, double df2, double f)
{
    // Moves f from last place to first for the kernel, and answers "." itself when any argument is
    // missing.
    return miss(df1) || miss(df2) || miss(f) ? M : bif_F(f, df1, df2);
}
double Ftail_adapter(double df1, double df2, double f)
{
    return miss(df1) || miss(df2) || miss(f) ? M : bif_Ftail(f, df1, df2);
}
double invbinomial_adapter(double n, double k, double p)
{
    // Interpreter versions below 1000 keep their own inverse, so the same call can give different
    // numbers under an older version setting.
    return interp.version < 1000 ? bif_invbinomial_v9(n, k, p) : bif_invbinomial(n, k, p);
}

// The binomial counts are floored first, as the expression does.
template <double (*F)(double, double, double)>
double floored_counts(double n, double k, double p)
{
    // n = 10.9 and k = 3.2 reach the kernel as 10 and 3. Missing counts are passed on untouched,
    // and p is never rounded.
    if (!miss(n)) n = std::floor(n);
    if (!miss(k)) k = std::floor(k);
    return F(n, k, p);
}

// Weibull forms without a location: a, b positive and finite, x finite;
// the distribution functions are 0 at or below 0 without a kernel call.
template <double (*F)(double, double, double, double), bool ZERO_AT_OR_BELOW_0>
double weibull3(double a, double b, double x)
{
    // The missing test on x has to come before the shortcut for x <= 0, so that negative infinity
    // gives "." and not 0.
    if (bad(a) || bad(b) || a <= 0 || b <= 0 || bad(x)) return M;
    // Set for the cumulative forms only. The tails and densities also go to the kernel for x <= 0,
    // because 0 is not the value of a tail there.
    if (ZERO_AT_OR_BELOW_0 && x <= 0) return 0;
    // The 0 fills the location argument of the four-argument kernel, so the three-argument call
    // equals the four-argument one with g = 0.
    return guard(F(a, b, 0, x));
}

// Inverse forms without a location. The probability must lie strictly between 0 and 1, so p = 0
// and p = 1 both give "." without a kernel call.
template <double (*F)(double, double, double, double)>
double invweibull3(double a, double b, double p)
{
    if (bad(a) || bad(b) || a <= 0 || b <= 0 || bad(p) || p <= 0 || p >= 1) return M;
    return guard(F(a, b, 0, p));
}

// ---- stubs

template <int N>
bool count_is(int32_t n)
{
    // On a mismatch this sets the error word itself, so the handlers need no else branch.
    if (n == N) return true;
    kv_vm.error_word = 3001;
    return false;
}

// Generates the handler kb_name; #name supplies the text recorded as the running built-in. The
// name is recorded before the count is checked, so it is already in place if the count is wrong.
#define KBI_STUB1(name, F)                                                                                             \
    void kb_##name(int32_t n, int32_t)                                                                                 \
    {                                                                                                                  \
        kv_vm.running_builtin = #name "()";                                                                            \
        if (count_is<1>(n)) kv_apply1(F);                                                                              \
    }
#define KBI_STUB2(name, F)                                                                                             \
    void kb_##name(int32_t n, int32_t)                                                                                 \
    {                                                                                                                  \
        kv_vm.running_builtin = #name "()";                                                                            \
        if (count_is<2>(n)) kv_apply2(F);                                                                              \
    }
// Differs from KBI_STUB2 only in the applier. chi2, chi2tail and atan2 use it; moving a function
// between the two macros changes how its arguments reach the kernel, though both compile.
#define KBI_STUB2R(name, F)                                                                                            \
    void kb_##name(int32_t n, int32_t)                                                                                 \
    {                                                                                                                  \
        kv_vm.running_builtin = #name "()";                                                                            \
        if (count_is<2>(n)) kv_apply2_rev(F);                                                                          \
    }
#define KBI_STUB3(name, F)                                                                                             \
    void kb_##name(int32_t n, int32_t)                                                                                 \
    {                                                                                                                  \
        kv_vm.running_builtin = #name "()";                                                                            \
        if (count_is<3>(n)) kv_apply3(F);                                                                              \
    }
#define KBI_STUB4(name, F)                                                                                             \
    void kb_##name(int32_t n, int32_t)                                                                                 \
    {                                                                                                                  \
        kv_vm.running_builtin = #name "()";                                                                            \
        if (count_is<4>(n)) kv_apply4(F);                                                                              \
    }
// The Weibull families: (a, b, x) or (a, b, g, x).
#define KBI_STUB34(name, F3, F4)                                                                                       \
    void kb_##name(int32_t n, int32_t)                                                                                 \
    {                                                                                                                  \
        kv_vm.running_builtin = #name "()";                                                                            \
        if (n == 3) kv_apply3(F3);                                                                                     \
        else if (n == 4) kv_apply4(F4);                                                                                \
        else kv_vm.error_word = 3001;                                                                                  \
    }

// An adapter whose template arguments contain a comma needs its own parentheses, as in
// (weibull3<bif_weibull, true>); otherwise the preprocessor splits it into two macro arguments.
// Binomial and binomialtail share one kernel and are both upper tails, while binomial is the
// cumulative form.
KBI_STUB3(betaden, bif_betaden)
KBI_STUB3(Binomial, (floored_counts<bif_binomialtail>))
KBI_STUB3(binomialtail, (floored_counts<bif_binomialtail>))
KBI_STUB3(binomial, (floored_counts<bif_binomial>))
KBI_STUB3(binormal, binormal_cdf)
KBI_STUB2R(chi2, bif_chi2)
KBI_STUB2R(chi2tail, bif_chi2tail)
KBI_STUB2(dgammapda, bif_dgammapda)
KBI_STUB2(dgammapdx, bif_dgammapdx)
KBI_STUB2(dgammapdada, bif_dgammapdada)
KBI_STUB2(dgammapdadx, bif_dgammapdadx)
KBI_STUB2(dgammapdxdx, bif_dgammapdxdx)
KBI_STUB3(F, F_adapter)
KBI_STUB3(Fden, bif_Fden)
KBI_STUB3(Ftail, Ftail_adapter)
KBI_STUB4(gammaden, bif_gammaden)
KBI_STUB2(gammap, bif_gammap)
KBI_STUB2(gammaptail, bif_gammaptail)
KBI_STUB3(ibeta, bif_ibeta)
KBI_STUB3(ibetatail, bif_ibetatail)
KBI_STUB3(invbinomial, invbinomial_adapter)
KBI_STUB3(invbinomialtail, bif_invbinomialtail)
KBI_STUB2(invchi2, bif_invchi2)
KBI_STUB2(invchi2tail, bif_invchi2tail)
KBI_STUB3(invF, bif_invF)
KBI_STUB3(invFtail, bif_invFtail)
KBI_STUB2(invgammap, bif_invgammap)
KBI_STUB2(invgammaptail, bif_invgammaptail)
KBI_STUB3(invibeta, bif_invibeta)
KBI_STUB3(invibetatail, bif_invibetatail)
KBI_STUB3(invnchi2, bif_invnchi2)
KBI_STUB4(invnFtail, bif_invnFtail)
KBI_STUB4(invnibeta, invnibeta_bisect)
KBI_STUB1(invnormal, miss1<bif_invnormal>)
KBI_STUB2(invttail, invttail_adapter)
KBI_STUB1(lnnormal, lnnormal_cdf)
KBI_STUB4(nbetaden, bif_nbetaden)
KBI_STUB3(nchi2, bif_nchi2)
KBI_STUB4(nFden, bif_nFden)
KBI_STUB4(nFtail, bif_nFtail)
KBI_STUB4(nibeta, bif_nibeta)
KBI_STUB1(normal, miss1<normal_cdf>)
KBI_STUB3(npnchi2, bif_npnchi2)
KBI_STUB2(tden, bif_tden)
KBI_STUB2(ttail, ttail_adapter)
KBI_STUB2R(atan2, bif_atan2)
KBI_STUB2(comb, bif_comb)
KBI_STUB1(digamma, miss1<bif_digamma>)
KBI_STUB1(trigamma, miss1<bif_trigamma>)
KBI_STUB4(srangeprob, bif_srangeprob)
KBI_STUB4(invsrangeprob, bif_invsrangeprob)
KBI_STUB3(dunnettprob, bif_dunnettprob)
KBI_STUB3(invdunnettprob, bif_invdunnettprob)
KBI_STUB3(tukeyprob, bif_tukeyprob)
KBI_STUB3(invtukeyprob, bif_invtukeyprob)
KBI_STUB2(chi2den, bif_chi2den)
KBI_STUB3(nt, bif_nt)
KBI_STUB3(npnt, bif_npnt)
KBI_STUB3(nttail, bif_nttail)
KBI_STUB3(invnttail, bif_invnttail)
KBI_STUB2(t, bif_t)
KBI_STUB2(invt, bif_invt)
KBI_STUB3(ntden, bif_ntden)
KBI_STUB4(nF, bif_nF)
KBI_STUB4(npnF, bif_npnF)
KBI_STUB3(nchi2den, bif_nchi2den)
KBI_STUB3(nchi2tail, bif_nchi2tail)
KBI_STUB3(invnchi2tail, bif_invnchi2tail)
KBI_STUB3(invnt, bif_invnt)
KBI_STUB4(invnF, bif_invnF)
KBI_STUB3(lnigammaden, lnigammaden)
KBI_STUB34(weibull, (weibull3<bif_weibull, true>), bif_weibull)
KBI_STUB34(weibulltail, (weibull3<bif_weibulltail, false>), bif_weibulltail)
KBI_STUB34(weibullden, (weibull3<bif_weibullden, false>), bif_weibullden)
KBI_STUB34(invweibull, invweibull3<bif_invweibull>, bif_invweibull)
KBI_STUB34(invweibulltail, invweibull3<bif_invweibulltail>, bif_invweibulltail)
KBI_STUB34(weibullph, (weibull3<bif_weibullph, true>), bif_weibullph)
KBI_STUB34(weibullphtail, (weibull3<bif_weibullphtail, false>), bif_weibullphtail)
KBI_STUB34(weibullphden, (weibull3<bif_weibullphden, false>), bif_weibullphden)
KBI_STUB34(invweibullph, invweibull3<bif_invweibullph>, bif_invweibullph)
KBI_STUB34(invweibullphtail, invweibull3<bif_invweibullphtail>, bif_invweibullphtail)
KBI_STUB2(exponential, bif_exponential)
KBI_STUB2(exponentialtail, bif_exponentialtail)
KBI_STUB2(exponentialden, bif_exponentialden)
KBI_STUB2(invexponential, bif_invexponential)
KBI_STUB2(invexponentialtail, bif_invexponentialtail)
KBI_STUB3(igaussianden, igaussianden)
KBI_STUB3(igaussian, igaussian)
KBI_STUB3(igaussiantail, igaussiantail)
KBI_STUB3(invigaussian, invigaussian)
KBI_STUB3(invigaussiantail, invigaussiantail)
KBI_STUB3(lnigaussianden, lnigaussianden)
KBI_STUB3(laplaceden, bif_laplaceden)
KBI_STUB3(laplace, bif_laplace)
KBI_STUB3(laplacetail, bif_laplacetail)
KBI_STUB3(invlaplace, bif_invlaplace)
KBI_STUB3(invlaplacetail, bif_invlaplacetail)
KBI_STUB3(lnlaplaceden, bif_lnlaplaceden)
KBI_STUB3(cauchyden, bif_cauchyden)
KBI_STUB3(cauchy, bif_cauchy)
KBI_STUB3(cauchytail, bif_cauchytail)
KBI_STUB3(invcauchy, bif_invcauchy)
KBI_STUB3(invcauchytail, bif_invcauchytail)
KBI_STUB3(lncauchyden, bif_lncauchyden)
KBI_STUB4(lngentden, bif_lngentden)

// normalden(z), normalden(x, s), normalden(x, m, s); lnnormalden likewise.
void kb_normalden(int32_t n, int32_t)
{
    // The argument count selects the form. Only the one- and two-argument forms use the local
    // functions above; the form with a mean goes straight to its kernel.
    kv_vm.running_builtin = "normalden()";
    if (n == 1) kv_apply1(std_normal_den);
    else if (n == 2) kv_apply2(normal_den2);
    else if (n == 3) kv_apply3(bif_normalden3);
    else kv_vm.error_word = 3001;
}

void kb_lnnormalden(int32_t n, int32_t)
{
    kv_vm.running_builtin = "lnnormalden()";
    if (n == 1) kv_apply1(ln_std_normal_den);
    else if (n == 2) kv_apply2(ln_normal_den2);
    else if (n == 3) kv_apply3(bif_lnnormalden3);
    else kv_vm.error_word = 3001;
}

// Six or seven arguments are accepted, each count with its own applier. No kernel is passed,
// unlike in the other handlers.
void kb_trinormal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "trinormal()";
    if (n == 6) kv_apply_trinormal6();
    else if (n == 7) kv_apply_trinormal7();
    else kv_vm.error_word = 3001;
}

}  // namespace

// Builds the name and the handler from one token, so a row cannot pair a name with another
// function's handler.
#define KBI_ROW(name) {#name, kb_##name}

// Every handler needs a row here, including the three written out by hand. A row without a
// matching kb_ function does not compile, but a handler without a row causes no compile error. The
// null pair must stay last.
const KavuBuiltinImpl kbi_family_dist[] = {
    KBI_ROW(betaden), KBI_ROW(Binomial), KBI_ROW(binomialtail), KBI_ROW(binomial), KBI_ROW(binormal),
    KBI_ROW(chi2), KBI_ROW(chi2tail), KBI_ROW(dgammapda), KBI_ROW(dgammapdx), KBI_ROW(dgammapdada),
    KBI_ROW(dgammapdadx), KBI_ROW(dgammapdxdx), KBI_ROW(F), KBI_ROW(Fden), KBI_ROW(Ftail), KBI_ROW(gammaden),
    KBI_ROW(gammap), KBI_ROW(gammaptail), KBI_ROW(ibeta), KBI_ROW(ibetatail), KBI_ROW(invbinomial),
    KBI_ROW(invbinomialtail), KBI_ROW(invchi2), KBI_ROW(invchi2tail), KBI_ROW(invF), KBI_ROW(invFtail),
    KBI_ROW(invgammap), KBI_ROW(invgammaptail), KBI_ROW(invibeta), KBI_ROW(invibetatail), KBI_ROW(invnchi2),
    KBI_ROW(invnFtail), KBI_ROW(invnibeta), KBI_ROW(invnormal), KBI_ROW(invttail), KBI_ROW(lnnormal),
    KBI_ROW(lnnormalden), KBI_ROW(nbetaden), KBI_ROW(nchi2), KBI_ROW(nFden), KBI_ROW(nFtail), KBI_ROW(nibeta),
    KBI_ROW(normal), KBI_ROW(normalden), KBI_ROW(npnchi2), KBI_ROW(tden), KBI_ROW(ttail), KBI_ROW(atan2),
    KBI_ROW(comb), KBI_ROW(digamma), KBI_ROW(trigamma), KBI_ROW(trinormal), KBI_ROW(srangeprob),
    KBI_ROW(invsrangeprob), KBI_ROW(dunnettprob), KBI_ROW(invdunnettprob), KBI_ROW(tukeyprob),
    KBI_ROW(invtukeyprob), KBI_ROW(chi2den), KBI_ROW(nt), KBI_ROW(npnt), KBI_ROW(nttail), KBI_ROW(invnttail),
    KBI_ROW(t), KBI_ROW(invt), KBI_ROW(ntden), KBI_ROW(nF), KBI_ROW(npnF), KBI_ROW(nchi2den), KBI_ROW(nchi2tail),
    KBI_ROW(invnchi2tail), KBI_ROW(invnt), KBI_ROW(invnF), KBI_ROW(lnigammaden), KBI_ROW(weibull),
    KBI_ROW(weibulltail), KBI_ROW(weibullden), KBI_ROW(invweibull), KBI_ROW(invweibulltail), KBI_ROW(weibullph),
    KBI_ROW(weibullphtail), KBI_ROW(weibullphden), KBI_ROW(invweibullph), KBI_ROW(invweibullphtail),
    KBI_ROW(exponential), KBI_ROW(exponentialtail), KBI_ROW(exponentialden), KBI_ROW(invexponential),
    KBI_ROW(invexponentialtail), KBI_ROW(igaussianden), KBI_ROW(igaussian), KBI_ROW(igaussiantail),
    KBI_ROW(invigaussian), KBI_ROW(invigaussiantail), KBI_ROW(lnigaussianden), KBI_ROW(laplaceden),
    KBI_ROW(laplace), KBI_ROW(laplacetail), KBI_ROW(invlaplace), KBI_ROW(invlaplacetail), KBI_ROW(lnlaplaceden),
    KBI_ROW(cauchyden), KBI_ROW(cauchy), KBI_ROW(cauchytail), KBI_ROW(invcauchy), KBI_ROW(invcauchytail),
    KBI_ROW(lncauchyden), KBI_ROW(lngentden),
    {nullptr, nullptr},
};
