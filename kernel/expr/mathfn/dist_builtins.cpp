// Evaluator handlers of the distribution, special-function and numeric
// utility built-ins: which kernel each opcode calls, in which argument
// order, and the steps the evaluator does first (missing tests of the F
// family, floor and truncation of binomial counts, the version switches of
// invt, invbinomial and reldif, the defaults of the three-argument Weibull
// forms, the defaults of the shorter logistic forms).
#include "kernel/expr/mathfn/dist_builtins.h"

#include <cmath>

#include "kernel/expr/vm/expr_handlers.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/dist_binomial.h"
#include "kernel/expr/mathfn/dist_closed.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/expr/mathfn/dist_logistic.h"
#include "kernel/expr/mathfn/dist_mvnormal.h"
#include "kernel/expr/mathfn/dist_noncentral.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/mathfn/dist_old.h"
#include "kernel/expr/mathfn/dist_srange.h"
#include "kernel/expr/mathfn/gamma_deriv.h"
#include "kernel/expr/mathfn/hyp2f1.h"
#include "kernel/expr/mathfn/num_utils.h"
#include "kernel/expr/mathfn/sf_common.h"
#include "kernel/interp/core/interp_state.h"

namespace {

using sf::DOT;
using sf::missing;

// Kernels that take the statistic or probability first: (df, x) -> F(x, df).
template <double (*F)(double, double)>
int h2_swap(expr_frame *f, const int32_t *)
{
    // Arguments lie on the stack with the first one on top: f->n[0] is the first, f->n[-1] the
    // second, and so on downwards. Here the first is df and the second x, so the call turns (df,
    // x) into F(x, df). With df = 10 and x = 2, bif_ttail receives (2, 10). Both are doubles, so a
    // wrong order would compile without complaint.
    expr_frame_num_result(f, 2, F(f->n[-1], f->n[0]));
    // The return is 0 whatever the kernel gave. A bad argument shows up only as the missing value
    // left as the result, never through this return.
    return 0;
}

// (df1, df2, f) -> F(f, df1, df2), "." without a call for a missing argument.
template <double (*F)(double, double, double)>
int h3_stat_last_first(expr_frame *f, const int32_t *)
{
    // The degrees of freedom come first on the stack and the statistic last, while these kernels
    // want the statistic first: (3, 10, 2.5) becomes F(2.5, 3, 10).
    const double df1 = f->n[0], df2 = f->n[-1], x = f->n[-2];
    // One missing argument is enough to settle the result, so the kernel sees three non-missing
    // values and need not tell a missing statistic from a very large one.
    const double r = (missing(df1) || missing(df2) || missing(x)) ? DOT : F(x, df1, df2);
    expr_frame_num_result(f, 3, r);
    return 0;
}

// n and k passed through floor (round = false) or truncation.
template <double (*F)(double, double, double), bool TRUNC>
int h3_counts(expr_frame *f, const int32_t *)
{
    // Only the two counts are rounded; the probability in the third slot goes to the kernel as it
    // stands.
    double n = f->n[0], k = f->n[-1];
    // A missing count skips the rounding and reaches the kernel unchanged, which leaves the kernel
    // to answer for it.
    if (!missing(n)) n = TRUNC ? std::trunc(n) : std::floor(n);
    // Floor and truncation part only below zero. For k = -0.5 floor gives -1, for which
    // bif_binomial returns 0 as a count below the support, while truncation gives a zero count,
    // which is inside it. The two settings of TRUNC are therefore not interchangeable.
    if (!missing(k)) k = TRUNC ? std::trunc(k) : std::floor(k);
    expr_frame_num_result(f, 3, F(n, k, f->n[-2]));
    return 0;
}

// A three-argument Weibull form: the four-argument kernel with g = 0.
template <double (*F)(double, double, double, double)>
int h3_weibull(expr_frame *f, const int32_t *)
{
    // The zero goes in as the third argument, so the last stack argument moves to the fourth
    // place, where the kernel expects x or, for the inverses, the probability. For (1, 2, 4)
    // bif_weibull gets a = 1, b = 2, g = 0, x = 4, hence u = 4/2 = 2 and the result 1 - exp(-2),
    // about 0.8647.
    expr_frame_num_result(f, 3, F(f->n[0], f->n[-1], 0, f->n[-2]));
    return 0;
}

// The logistic family's shorter forms: (x) with m = 0 and s = 1, (s, x)
// with m = 0.
template <double (*F)(double, double, double)>
int h1_logistic(expr_frame *f, const int32_t *)
{
    // One argument goes in and one result comes out, so the result overwrites the argument and the
    // stack pointer stays where it is.
    f->n[0] = F(0, 1, f->n[0]);
    return 0;
}
template <double (*F)(double, double, double)>
int h2_logistic(expr_frame *f, const int32_t *)
{
    // The scale is the first argument, on top of the stack, and x lies below it; the location is
    // the constant 0 in front of both.
    expr_frame_num_result(f, 2, F(0, f->n[0], f->n[-1]));
    return 0;
}

int h_invt(expr_frame *f, const int32_t *)
{
    // The arguments are named here because the two kernels take them in opposite orders: the old
    // one wants p first, the current one df first. The bound of the switch is inclusive, so 600
    // still selects the old inverse and 601 the current one.
    const double df = f->n[0], p = f->n[-1];
    // Version 6 and earlier mean the two-sided old inverse.
    const double r = interp.version <= 600 ? bif_invt_old(p, df) : bif_invt(df, p);
    expr_frame_num_result(f, 2, r);
    return 0;
}

// The same kind of switch as in h_invt, but with an exclusive bound: 999 selects the v9 kernel and
// 1000 the current one. Both kernels take (n, k, P) in stack order, and the counts are not floored
// here; bif_invbinomial floors them itself.
int h_invbinomial(expr_frame *f, const int32_t *)
{
    const double n = f->n[0], k = f->n[-1], P = f->n[-2];
    const double r = interp.version < 1000 ? bif_invbinomial_v9(n, k, P) : bif_invbinomial(n, k, P);
    expr_frame_num_result(f, 3, r);
    return 0;
}

// One kernel serves both behaviours here: the version only sets its third argument, which is true
// from 800 upwards and false up to 799.
int h_reldif(expr_frame *f, const int32_t *)
{
    expr_frame_num_result(f, 2, bif_reldif(f->n[0], f->n[-1], interp.version > 799));
    return 0;
}

// Takes no argument from the stack, hence the count of 0 where the other handlers give the number
// of arguments they read.
int h_replay(expr_frame *f, const int32_t *)
{
    expr_frame_num_result(f, 0, bif_replay());
    return 0;
}

// The six-argument form shares its kernel with h_trinormal7 and supplies the constant 10 where
// that one passes its seventh argument.
int h_trinormal6(expr_frame *f, const int32_t *)
{
    // The alias keeps the negative offsets readable: a[0] is the first argument and a[-5] the
    // sixth.
    const double *a = f->n;
    expr_frame_num_result(f, 6, trivariate_normal_prob(a[0], a[-1], a[-2], a[-3], a[-4], a[-5], 10));
    return 0;
}

// All seven values come from the caller; the last, a[-6], takes the place of the constant in
// h_trinormal6. The count of 7 must match the number of slots read.
int h_trinormal7(expr_frame *f, const int32_t *)
{
    const double *a = f->n;
    expr_frame_num_result(f, 7, trivariate_normal_prob(a[0], a[-1], a[-2], a[-3], a[-4], a[-5], a[-6]));
    return 0;
}

// The stack-top kernels: the result goes into the deepest argument.
template <int K, void (*F)(double *)>
int h_top(expr_frame *f, const int32_t *)
{
    // The kernel gets the address of the top slot and finds its other arguments below it. It has
    // to run before the pointer moves, since it addresses everything relative to that slot.
    F(f->n);
    // Dropping K - 1 slots makes the deepest argument, which now holds the result, the new top.
    // For K = 4 the pointer goes down three slots to the old f->n[-3]. K is not passed to the
    // kernel, so it must equal the number of arguments the kernel uses, or the stack is left
    // misaligned for whatever follows.
    f->n -= K - 1;
    return 0;
}

// The counterpart of h_top for built-ins whose number of arguments varies from call to call: the
// count comes from the instruction's first operand instead of a template parameter, and the kernel
// is told it.
template <void (*F)(double *, int)>
int h_topn(expr_frame *f, const int32_t *operands)
{
    const int n = operands[0];
    F(f->n, n);
    // With five arguments the pointer drops four slots; with one it stays, the single slot serving
    // as both argument and result.
    f->n -= n - 1;
    return 0;
}

// Follows the stack discipline of h_topn, but needs its own wrapper because bif_max_min takes a
// third argument that tells the maximum from the minimum.
template <bool IS_MAX>
int h_maxmin(expr_frame *f, const int32_t *operands)
{
    const int n = operands[0];
    bif_max_min(f->n, n, IS_MAX);
    f->n -= n - 1;
    return 0;
}

// A row of the table below. Plain handlers and template instances fit the same field because they
// share one signature.
struct reg {
    int op;
    expr_builtin fn;
};

// The wrapper in each row must suit both the number of arguments of the opcode and the parameter
// order of the kernel. All parameters are doubles, so the compiler catches a wrong count but not a
// wrong order. Within one family the order can differ: bif_F and bif_Ftail take the statistic
// first and need h3_stat_last_first, while bif_Fden and bif_invF take df1 and df2 first and use
// h3; likewise bif_t goes through h2 but bif_ttail through h2_swap. Check the kernel's declaration
// before adding or changing a row.
const reg handlers[] = {
    // normal, its logarithm and densities
    {OP_normal, h1<normal_cdf>},
    {OP_lnnormal, h1<lnnormal_cdf>},
    {OP_normalden3, h3<bif_normalden3>},
    {OP_lnnormalden3, h3<bif_lnnormalden3>},
    {OP_u_Eabsk, h3<bif_Eabsk>},
    {OP_binorm, h3<binormal_cdf>},
    {OP_trinormal6, h_trinormal6},
    {OP_trinormal7, h_trinormal7},
    // beta, t and F
    {OP_ibeta, h3<bif_ibeta>},
    {OP_ibetatail, h3<bif_ibetatail>},
    {OP_betaden, h3<bif_betaden>},
    {OP_invibeta, h3<bif_invibeta>},
    {OP_invibetatail, h3<bif_invibetatail>},
    {OP_F, h3_stat_last_first<bif_F>},
    {OP_fprob, h3_stat_last_first<bif_Ftail>},
    {OP_Fden, h3<bif_Fden>},
    {OP_invF, h3<bif_invF>},
    {OP_invfprob, h3<bif_invFtail>},
    {OP_t, h2<bif_t>},
    {OP_ttail, h2_swap<bif_ttail>},
    {OP_tden, h2<bif_tden>},
    {OP_tprob, h2_swap<bif_tprob>},
    {OP_invt, h_invt},
    {OP_invttail, h2_swap<bif_invttail>},
    // noncentral t
    {OP_nt, h3<bif_nt>},
    {OP_nttail, h3<bif_nttail>},
    {OP_ntden, h3<bif_ntden>},
    {OP_invnt, h3<bif_invnt>},
    {OP_invnttail, h3<bif_invnttail>},
    {OP_npnt, h3<bif_npnt>},
    // binomial, negative binomial, hypergeometric
    {OP_binomial, h3_counts<bif_binomial, false>},
    {OP_binomialtail, h3_counts<bif_binomialtail, false>},
    {OP_binomialp, h3<bif_binomialp>},
    {OP_invbinomial, h_invbinomial},
    {OP_invbinomialtail, h3<bif_invbinomialtail>},
    {OP_nbinomial, h3<bif_nbinomial>},
    {OP_nbinomialtail, h3<bif_nbinomialtail>},
    {OP_nbinomialp, h3<bif_nbinomialp>},
    {OP_invnbinomial, h3<bif_invnbinomial>},
    {OP_invnbinomialtail, h3<bif_invnbinomialtail>},
    {OP_hypergeometric, h4<bif_hypergeometric>},
    {OP_hypergeometricp, h4<bif_hypergeometricp>},
    {OP_E1overkBin, h3<bif_E1overkBin>},
    {OP_E1overkHyp, h3<bif_E1overkHyp>},
    // old versions
    {OP_u_invibeta_old, h3<bif_invibeta_old>},
    {OP_u_Ftail_old, h3_stat_last_first<bif_Ftail_old>},
    {OP_u_F_old, h3_stat_last_first<bif_F_old>},
    {OP_u_invFtail_old, h3<bif_invFtail_old>},
    {OP_u_invF_old, h3<bif_invF_old>},
    {OP_u_ttail_old, h2_swap<bif_ttail_old>},
    {OP_u_invttail_old, h2_swap<bif_invttail_old>},
    {OP_invt_old, h2_swap<bif_invt_old>},
    {OP_u_Binomial_old, h3_counts<bif_Binomial_old, true>},
    {OP_u_invbinomial_old, h3<bif_invbinomial_old>},
    // gamma, chi-squared, Poisson
    {OP_gammap, h2<bif_gammap>},
    {OP_gammaptail, h2<bif_gammaptail>},
    {OP_invgammap, h2<bif_invgammap>},
    {OP_invgammaptail, h2<bif_invgammaptail>},
    {OP_gammaden, h4<bif_gammaden>},
    {OP_chi2, h2_swap<bif_chi2>},
    {OP_chi2tail, h2_swap<bif_chi2tail>},
    {OP_invchi2, h2<bif_invchi2>},
    {OP_invchi2tail, h2<bif_invchi2tail>},
    {OP_chi2den, h2<bif_chi2den>},
    {OP_poisson, h2<bif_poisson>},
    {OP_poissontail, h2<bif_poissontail>},
    {OP_poissonp, h2<bif_poissonp>},
    {OP_invpoisson, h2<bif_invpoisson>},
    {OP_invpoissontail, h2<bif_invpoissontail>},
    {OP_u_gammap_old, h2<bif_gammap_old>},
    {OP_u_invgammap_old, h2<bif_invgammap_old>},
    {OP_u_chi2_old, h2_swap<bif_chi2_old>},
    {OP_u_chi2tail_old, h2_swap<bif_chi2tail_old>},
    {OP_u_invchi2_old, h2<bif_invchi2_old>},
    {OP_u_invchi2tail_old, h2<bif_invchi2tail_old>},
    {OP_invchi, h2<bif_invchi_old>},
    // incomplete gamma derivatives, digamma, trigamma
    {OP_dgammapda, h2<bif_dgammapda>},
    {OP_dgammapdx, h2<bif_dgammapdx>},
    {OP_dgammapdada, h2<bif_dgammapdada>},
    {OP_dgammapdadx, h2<bif_dgammapdadx>},
    {OP_dgammapdxdx, h2<bif_dgammapdxdx>},
    {OP_digamma, h1<bif_digamma>},
    {OP_trigamma, h1<bif_trigamma>},
    // 2F1 and Bessel polynomials
    {OP_u_hyp2f1, h1<bif_hyp2f1>},
    {OP_u_lnbk, h2<bif_lnbk>},
    {OP_u_dibk, h2<bif_dibk>},
    {OP_u_tribk, h2<bif_tribk>},
    // noncentral chi-squared, beta and F
    {OP_nchi, h3<bif_nchi2>},
    {OP_nchi2tail, h3<bif_nchi2tail>},
    {OP_nchi2den, h3<bif_nchi2den>},
    {OP_invnchi, h3<bif_invnchi2>},
    {OP_invnchi2tail, h3<bif_invnchi2tail>},
    {OP_npnchi2, h3<bif_npnchi2>},
    {OP_npnchi, h3<bif_npnchi2_old>},
    {OP_u_invnchi2_old, h3<bif_invnchi2_old>},
    {OP_nibeta, h4<bif_nibeta>},
    {OP_nbetaden, h4<bif_nbetaden>},
    {OP_invnibeta, h4<invnibeta_bisect>},
    {OP_u_invnibeta_old, h4<bif_invnibeta_old>},
    {OP_nF, h4<bif_nF>},
    {OP_nFden, h4<bif_nFden>},
    {OP_nFtail, h4<bif_nFtail>},
    {OP_invnF, h4<bif_invnF>},
    {OP_invnFtail, h4<bif_invnFtail>},
    {OP_u_invnFtail_old, h4<bif_invnFtail_old>},
    {OP_npnF, h4<bif_npnF>},
    // studentized range, Tukey, Dunnett
    {OP_srangeprob, h4<bif_srangeprob>},
    {OP_invsrangeprob, h4<bif_invsrangeprob>},
    {OP_tukeyprob, h3<bif_tukeyprob>},
    {OP_invtukeyprob, h3<bif_invtukeyprob>},
    {OP_dunnettprob, h3<bif_dunnettprob>},
    {OP_invdunnettprob, h3<bif_invdunnettprob>},
    // Cauchy, Laplace, exponential, Weibull
    {OP_cauchyden, h3<bif_cauchyden>},
    {OP_cauchy, h3<bif_cauchy>},
    {OP_cauchytail, h3<bif_cauchytail>},
    {OP_invcauchy, h3<bif_invcauchy>},
    {OP_invcauchytail, h3<bif_invcauchytail>},
    {OP_lncauchyden, h3<bif_lncauchyden>},
    {OP_laplaceden, h3<bif_laplaceden>},
    {OP_laplace, h3<bif_laplace>},
    {OP_laplacetail, h3<bif_laplacetail>},
    {OP_invlaplace, h3<bif_invlaplace>},
    {OP_invlaplacetail, h3<bif_invlaplacetail>},
    {OP_lnlaplaceden, h3<bif_lnlaplaceden>},
    {OP_exponential, h2<bif_exponential>},
    {OP_exponentialtail, h2<bif_exponentialtail>},
    {OP_exponentialden, h2<bif_exponentialden>},
    {OP_invexponential, h2<bif_invexponential>},
    {OP_invexponentialtail, h2<bif_invexponentialtail>},
    {OP_weibull3, h3_weibull<bif_weibull>},
    {OP_weibull4, h4<bif_weibull>},
    {OP_weibulltail3, h3_weibull<bif_weibulltail>},
    {OP_weibulltail4, h4<bif_weibulltail>},
    {OP_weibullden3, h3_weibull<bif_weibullden>},
    {OP_weibullden4, h4<bif_weibullden>},
    {OP_invweibull3, h3_weibull<bif_invweibull>},
    {OP_invweibull4, h4<bif_invweibull>},
    {OP_invweibulltail3, h3_weibull<bif_invweibulltail>},
    {OP_invweibulltail4, h4<bif_invweibulltail>},
    {OP_weibullph3, h3_weibull<bif_weibullph>},
    {OP_weibullph4, h4<bif_weibullph>},
    {OP_weibullphtail3, h3_weibull<bif_weibullphtail>},
    {OP_weibullphtail4, h4<bif_weibullphtail>},
    {OP_weibullphden3, h3_weibull<bif_weibullphden>},
    {OP_weibullphden4, h4<bif_weibullphden>},
    {OP_invweibullph3, h3_weibull<bif_invweibullph>},
    {OP_invweibullph4, h4<bif_invweibullph>},
    {OP_invweibullphtail3, h3_weibull<bif_invweibullphtail>},
    {OP_invweibullphtail4, h4<bif_invweibullphtail>},
    // logistic
    {OP_logistic1, h1_logistic<logistic_cdf_ms>},
    {OP_logistic2, h2_logistic<logistic_cdf_ms>},
    {OP_logistic3, h3<logistic_cdf_ms>},
    {OP_logisticden1, h1_logistic<logistic_den_ms>},
    {OP_logisticden2, h2_logistic<logistic_den_ms>},
    {OP_logisticden3, h3<logistic_den_ms>},
    {OP_logistictail1, h1_logistic<logistic_tail_ms>},
    {OP_logistictail2, h2_logistic<logistic_tail_ms>},
    {OP_logistictail3, h3<logistic_tail_ms>},
    {OP_invlogistic1, h1_logistic<invlogistic_ms>},
    {OP_invlogistic2, h2_logistic<invlogistic_ms>},
    {OP_invlogistic3, h3<invlogistic_ms>},
    {OP_invlogistictail1, h1_logistic<invlogistictail_ms>},
    {OP_invlogistictail2, h2_logistic<invlogistictail_ms>},
    {OP_invlogistictail3, h3<invlogistictail_ms>},
    // inverse Gaussian and log densities
    {OP_igaussianden, h3<igaussianden>},
    {OP_igaussian, h3<igaussian>},
    {OP_igaussiantail, h3<igaussiantail>},
    {OP_invigaussian, h3<invigaussian>},
    {OP_invigaussiantail, h3<invigaussiantail>},
    {OP_lnigaussianden, h3<lnigaussianden>},
    {OP_lnigammaden, h3<lnigammaden>},
    {OP_lngentden, h4<bif_lngentden>},
    // numeric utilities
    {OP_autocode, h_top<4, bif_autocode>},
    {OP_max, h_maxmin<true>},
    {OP_min, h_maxmin<false>},
    {OP_mod, h_top<2, bif_mod>},
    {OP_reldif, h_reldif},
    {OP_replay, h_replay},
    {OP_inrange, h3<bif_inrange>},
    {OP_cond, h_topn<bif_cond>},
    {OP_recode, h_topn<bif_recode>},
    {OP_irecode, h_topn<bif_irecode>},
    {OP_inlist, h_topn<bif_inlist>},
    {OP_clip, h3<bif_clip>},
    {OP_chop, h2<bif_chop>},
};

}  // namespace

// Hands every row of the table to the evaluator's registry. A new built-in of this group needs
// only a row above, not a change here.
void dist_fn_install()
{
    for (const reg &r : handlers) expr_builtin_register(r.op, r.fn);
}
