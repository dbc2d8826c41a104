// The handlers of the random-number built-ins: each passes its arguments in
// source order (the first on top of the stack) with the generator code of
// its name.
#include "kernel/expr/rng_builtins.h"

#include "kernel/estimation/rng_variates.h"
#include "kernel/expr/expr_ops.h"
#include "kernel/expr/expr_vm.h"
#include "kernel/expr/uniform_draws.h"

namespace {

// Each handler is a template over a variate function and one of these generator codes, so a table
// row such as r2<bif_rbeta, MT64> becomes an ordinary function that the evaluator reaches through
// a pointer. A handler reads its arguments from the frame's number stack, calls F once and leaves
// one number behind. It returns 0 even when that number is missing, because rejected parameters
// show up in the value and not in the return code. The codes go to the variate functions unchanged
// and must keep the values those functions document.
constexpr int PLAIN = 0, KISS32 = 1, MT64 = 2, MT64S = 3;

// With a single argument the result overwrites the argument's own slot, so the stack depth stays
// the same and expr_frame_num_result is not needed.
template <double (*F)(double, int), int G>
int r1(expr_frame *f, const int32_t *)
{
    f->n[0] = F(f->n[0], G);
    return 0;
}

template <double (*F)(double, double, int), int G>
int r2(expr_frame *f, const int32_t *)
{
    // The stack grows upwards with the first argument on top, so rbeta(2, 5) has 2 in n[0] and 5
    // in n[-1] and calls F(2, 5, G). Both slots are read before expr_frame_num_result is entered;
    // its count must equal the number of arguments the form takes.
    expr_frame_num_result(f, 2, F(f->n[0], f->n[-1], G));
    return 0;
}

template <double (*F)(double, double, double, int), int G>
int r3(expr_frame *f, const int32_t *)
{
    // For rhypergeometric(50, 10, 5) this reads 50 from n[0], 10 from n[-1] and 5 from n[-2].
    // Swapping two indices would still compile and would silently exchange parameters, since all
    // are doubles.
    expr_frame_num_result(f, 3, F(f->n[0], f->n[-1], f->n[-2], G));
    return 0;
}

// runiform() goes through the dispatcher (the legacy generator under old
// versions); the suffixed names draw from their generator directly.
template <int G>
int runiform0(expr_frame *f, const int32_t *)
{
    // The count is 0 because there is no argument whose slot could take the result. G is fixed at
    // compile time, so each instance has one constant branch.
    expr_frame_num_result(f, 0, G == PLAIN ? bif_uniform_dispatch(PLAIN) : rng_uniform(G));
    return 0;
}

// rnormal() is rnormal(0, 1) and rnormal(m) is rnormal(m, 1).
template <int G>
int rnormal0(expr_frame *f, const int32_t *)
{
    // The draw is made even though no argument is given, so every evaluation advances the
    // generator; the result must not be folded into a constant.
    expr_frame_num_result(f, 0, bif_rnormal(0, 1, G));
    return 0;
}

template <int G>
int rnormal1(expr_frame *f, const int32_t *)
{
    // The lone argument is the mean and stays in first position; the standard deviation is fixed
    // at 1.
    f->n[0] = bif_rnormal(f->n[0], 1, G);
    return 0;
}

// rlogistic() is rlogistic(0, 1) and rlogistic(s) is rlogistic(0, s).
template <int G>
int rlogistic0(expr_frame *f, const int32_t *)
{
    expr_frame_num_result(f, 0, bif_rlogistic(0, 1, G));
    return 0;
}

template <int G>
int rlogistic1(expr_frame *f, const int32_t *)
{
    // Unlike rnormal with one argument, the lone argument here is the second parameter, the scale,
    // and the location is 0. Copying the rnormal1 pattern would turn rlogistic(3) into a location
    // of 3 with scale 1.
    f->n[0] = bif_rlogistic(0, f->n[0], G);
    return 0;
}

// The two-argument Weibull forms have location 0.
template <double (*F)(double, double, double, int), int G>
int weibull2(expr_frame *f, const int32_t *)
{
    // The location is the third parameter of F, so rweibull(2, 5) becomes F(2, 5, 0, G), the same
    // draw as rweibull(2, 5, 0). The count is still 2, the number of arguments on the stack, not
    // the 3 passed to F.
    expr_frame_num_result(f, 2, F(f->n[0], f->n[-1], 0, G));
    return 0;
}

// Ties an evaluator operation code to its handler. The suffix digit of a code gives the argument
// count of the form, so the row's template must read that many arguments.
struct reg {
    int op;
    expr_builtin fn;
};

// One row per family and generator: plain, _kiss32, _mt64, _mt64s.
const reg handlers[] = {
    {OP_runiform0, runiform0<PLAIN>},
    {OP_runiform_kiss320, runiform0<KISS32>},
    {OP_runiform_mt640, runiform0<MT64>},
    {OP_runiform_mt64s0, runiform0<MT64S>},
    {OP_runiform2, r2<bif_runiform, PLAIN>},
    {OP_runiform_kiss322, r2<bif_runiform, KISS32>},
    {OP_runiform_mt642, r2<bif_runiform, MT64>},
    {OP_runiform_mt64s2, r2<bif_runiform, MT64S>},
    {OP_runiformint, r2<bif_runiformint, PLAIN>},
    {OP_runiformint_kiss32, r2<bif_runiformint, KISS32>},
    {OP_runiformint_mt64, r2<bif_runiformint, MT64>},
    {OP_runiformint_mt64s, r2<bif_runiformint, MT64S>},
    {OP_rnormal0, rnormal0<PLAIN>},
    {OP_rnormal_kiss320, rnormal0<KISS32>},
    {OP_rnormal_mt640, rnormal0<MT64>},
    {OP_rnormal_mt64s0, rnormal0<MT64S>},
    {OP_rnormal1, rnormal1<PLAIN>},
    {OP_rnormal_kiss321, rnormal1<KISS32>},
    {OP_rnormal_mt641, rnormal1<MT64>},
    {OP_rnormal_mt64s1, rnormal1<MT64S>},
    {OP_rnormal2, r2<bif_rnormal, PLAIN>},
    {OP_rnormal_kiss322, r2<bif_rnormal, KISS32>},
    {OP_rnormal_mt642, r2<bif_rnormal, MT64>},
    {OP_rnormal_mt64s2, r2<bif_rnormal, MT64S>},
    {OP_rbeta, r2<bif_rbeta, PLAIN>},
    {OP_rbeta_kiss32, r2<bif_rbeta, KISS32>},
    {OP_rbeta_mt64, r2<bif_rbeta, MT64>},
    {OP_rbeta_mt64s, r2<bif_rbeta, MT64S>},
    {OP_rgamma, r2<bif_rgamma, PLAIN>},
    {OP_rgamma_kiss32, r2<bif_rgamma, KISS32>},
    {OP_rgamma_mt64, r2<bif_rgamma, MT64>},
    {OP_rgamma_mt64s, r2<bif_rgamma, MT64S>},
    {OP_rchi2, r1<bif_rchi2, PLAIN>},
    {OP_rchi2_kiss32, r1<bif_rchi2, KISS32>},
    {OP_rchi2_mt64, r1<bif_rchi2, MT64>},
    {OP_rchi2_mt64s, r1<bif_rchi2, MT64S>},
    {OP_rt, r1<bif_rt, PLAIN>},
    {OP_rt_kiss32, r1<bif_rt, KISS32>},
    {OP_rt_mt64, r1<bif_rt, MT64>},
    {OP_rt_mt64s, r1<bif_rt, MT64S>},
    {OP_rpoisson, r1<bif_rpoisson, PLAIN>},
    {OP_rpoisson_kiss32, r1<bif_rpoisson, KISS32>},
    {OP_rpoisson_mt64, r1<bif_rpoisson, MT64>},
    {OP_rpoisson_mt64s, r1<bif_rpoisson, MT64S>},
    {OP_rbinomial, r2<bif_rbinomial, PLAIN>},
    {OP_rbinomial_kiss32, r2<bif_rbinomial, KISS32>},
    {OP_rbinomial_mt64, r2<bif_rbinomial, MT64>},
    {OP_rbinomial_mt64s, r2<bif_rbinomial, MT64S>},
    {OP_rhypergeometric, r3<bif_rhypergeometric, PLAIN>},
    {OP_rhypergeometric_kiss32, r3<bif_rhypergeometric, KISS32>},
    {OP_rhypergeometric_mt64, r3<bif_rhypergeometric, MT64>},
    {OP_rhypergeometric_mt64s, r3<bif_rhypergeometric, MT64S>},
    {OP_rnbinomial, r2<bif_rnbinomial, PLAIN>},
    {OP_rnbinomial_kiss32, r2<bif_rnbinomial, KISS32>},
    {OP_rnbinomial_mt64, r2<bif_rnbinomial, MT64>},
    {OP_rnbinomial_mt64s, r2<bif_rnbinomial, MT64S>},
    {OP_rlogistic0, rlogistic0<PLAIN>},
    {OP_rlogistic_kiss320, rlogistic0<KISS32>},
    {OP_rlogistic_mt640, rlogistic0<MT64>},
    {OP_rlogistic_mt64s0, rlogistic0<MT64S>},
    {OP_rlogistic1, rlogistic1<PLAIN>},
    {OP_rlogistic_kiss321, rlogistic1<KISS32>},
    {OP_rlogistic_mt641, rlogistic1<MT64>},
    {OP_rlogistic_mt64s1, rlogistic1<MT64S>},
    {OP_rlogistic2, r2<bif_rlogistic, PLAIN>},
    {OP_rlogistic_kiss322, r2<bif_rlogistic, KISS32>},
    {OP_rlogistic_mt642, r2<bif_rlogistic, MT64>},
    {OP_rlogistic_mt64s2, r2<bif_rlogistic, MT64S>},
    {OP_rweibull2, weibull2<bif_rweibull, PLAIN>},
    {OP_rweibull_kiss322, weibull2<bif_rweibull, KISS32>},
    {OP_rweibull_mt642, weibull2<bif_rweibull, MT64>},
    {OP_rweibull_mt64s2, weibull2<bif_rweibull, MT64S>},
    {OP_rweibull3, r3<bif_rweibull, PLAIN>},
    {OP_rweibull_kiss323, r3<bif_rweibull, KISS32>},
    {OP_rweibull_mt643, r3<bif_rweibull, MT64>},
    {OP_rweibull_mt64s3, r3<bif_rweibull, MT64S>},
    {OP_rweibullph2, weibull2<bif_rweibullph, PLAIN>},
    {OP_rweibullph_kiss322, weibull2<bif_rweibullph, KISS32>},
    {OP_rweibullph_mt642, weibull2<bif_rweibullph, MT64>},
    {OP_rweibullph_mt64s2, weibull2<bif_rweibullph, MT64S>},
    {OP_rweibullph3, r3<bif_rweibullph, PLAIN>},
    {OP_rweibullph_kiss323, r3<bif_rweibullph, KISS32>},
    {OP_rweibullph_mt643, r3<bif_rweibullph, MT64>},
    {OP_rweibullph_mt64s3, r3<bif_rweibullph, MT64S>},
    {OP_rexponential, r1<bif_rexponential, PLAIN>},
    {OP_rexponential_kiss32, r1<bif_rexponential, KISS32>},
    {OP_rexponential_mt64, r1<bif_rexponential, MT64>},
    {OP_rexponential_mt64s, r1<bif_rexponential, MT64S>},
    {OP_rigaussian, r2<bif_rigaussian, PLAIN>},
    {OP_rigaussian_kiss32, r2<bif_rigaussian, KISS32>},
    {OP_rigaussian_mt64, r2<bif_rigaussian, MT64>},
    {OP_rigaussian_mt64s, r2<bif_rigaussian, MT64S>},
    {OP_rlaplace, r2<bif_rlaplace, PLAIN>},
    {OP_rlaplace_kiss32, r2<bif_rlaplace, KISS32>},
    {OP_rlaplace_mt64, r2<bif_rlaplace, MT64>},
    {OP_rlaplace_mt64s, r2<bif_rlaplace, MT64S>},
    {OP_rcauchy, r2<bif_rcauchy, PLAIN>},
    {OP_rcauchy_kiss32, r2<bif_rcauchy, KISS32>},
    {OP_rcauchy_mt64, r2<bif_rcauchy, MT64>},
    {OP_rcauchy_mt64s, r2<bif_rcauchy, MT64S>},
};

}  // namespace

void rng_fn_install()
{
    // The table is the sole link between codes and handlers here, so a new variate or generator
    // needs its own rows.
    for (const reg &r : handlers) expr_builtin_register(r.op, r.fn);
}
