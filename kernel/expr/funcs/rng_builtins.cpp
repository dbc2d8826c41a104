// The handlers and block forms of the random-number built-ins: each passes
// its arguments in source order with the generator code of its name. The
// block form applies the same kernel to a block of observations, one
// observation after the other, for the block evaluator.
#include "kernel/expr/funcs/rng_builtins.h"

#include <array>
#include <cstdint>

#include "kernel/expr/rng/rng_sort.h"
#include "kernel/expr/rvlib/rng_variates.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/expr/funcs/uniform_draws.h"

namespace {

// Turns generator functions into evaluator instructions at compile time. A kernel takes a plain
// array of doubles, with the generator code fixed as a template argument; handler wraps it for one
// evaluation on the stack, and block loops it over columns of observations. The handlers table
// joins both wrappers to an opcode. rng_fn_install registers the stack form from that table, and
// rng_op_block looks up the block form in it. Both forms must make the same draws in the same
// order, so a change to how one of them picks its generator belongs in the other too.
constexpr int PLAIN = 0, KISS32 = 1, MT64 = 2, MT64S = 3;

// Kernels over the arguments in source order.
using kernel = double (*)(const double *a);

// runiform() goes through the dispatcher (the legacy generator under old
// versions); the suffixed names draw from their generator directly.
template <int G>
double uniform0(const double *)
{
    return G == PLAIN ? bif_uniform_dispatch(PLAIN) : rng_uniform(G);
}

// F and G are template arguments, so each instantiation is an ordinary function of the one kernel
// type and can itself be a template argument of handler and block.
template <double (*F)(double, int), int G>
double k1(const double *a)
{
    return F(a[0], G);
}

template <double (*F)(double, double, int), int G>
double k2(const double *a)
{
    return F(a[0], a[1], G);
}

template <double (*F)(double, double, double, int), int G>
double k3(const double *a)
{
    return F(a[0], a[1], a[2], G);
}

// __sys_rndobs(lo, hi): an observation number in [lo, hi] (bounds truncated,
// 1 <= lo <= hi <= 2^40 - 1, else missing) from the sort generator, by the
// path its range chooses; the user's generators are not touched.
double sys_rndobs(const double *a)
{
    constexpr double top = 1099511627775.0;
    // The tests are written negated so that NaN, which fails every comparison, also ends here. The
    // order test sees the bounds before truncation: (3.7, 3.2) gives missing although both
    // truncate to 3. Nothing is drawn on this path.
    if (!(a[0] >= 1 && a[0] <= top) || !(a[1] >= 1 && a[1] <= top) || a[0] > a[1]) return missing_double(0);
    // The range must be set before the draw, which takes no bounds itself. The checks above keep
    // both casts well inside int64_t, and truncation keeps lo <= hi: (2.9, 5.1) sets 2 and 5.
    sortrng_set_range(static_cast<int64_t>(a[0]), static_cast<int64_t>(a[1]));
    return static_cast<double>(sortrng_draw());
}

// Hands both arguments over as doubles, without the test and truncation that sys_rndobs makes
// first.
double sys_kiss64(const double *a) { return sortrng_uniform_int(a[0], a[1]); }

// rnormal() is rnormal(0, 1) and rnormal(m) is rnormal(m, 1).
template <int G>
double rnormal0(const double *)
{
    return bif_rnormal(0, 1, G);
}

template <int G>
double rnormal1(const double *a)
{
    return bif_rnormal(a[0], 1, G);
}

// rlogistic() is rlogistic(0, 1) and rlogistic(s) is rlogistic(0, s).
template <int G>
double rlogistic0(const double *)
{
    return bif_rlogistic(0, 1, G);
}

template <int G>
double rlogistic1(const double *a)
{
    // The single argument goes to the second parameter here, unlike rnormal1: rlogistic(2) calls
    // bif_rlogistic(0, 2, G), while rnormal(2) calls bif_rnormal(2, 1, G).
    return bif_rlogistic(0, a[0], G);
}

// The two-argument Weibull forms have location 0.
template <double (*F)(double, double, double, int), int G>
double weibull2(const double *a)
{
    return F(a[0], a[1], 0, G);
}

// The evaluator's handler: the first argument is on top of the stack.
template <int A, kernel K>
int handler(expr_frame *f, const int32_t *)
{
    // One element more than needed, because an array of length zero is not valid C++ and A is 0
    // for forms without arguments.
    double a[A + 1];
    // Deeper arguments lie at lower addresses: with three arguments, a[0] is n[0], a[1] is n[-1]
    // and a[2] is n[-2].
    for (int j = 0; j < A; ++j) a[j] = f->n[-j];
    // K(a) is evaluated before expr_frame_num_result is entered, so the draw is finished before
    // the frame is changed.
    expr_frame_num_result(f, A, K(a));
    return 0;
}

template <int A, kernel K>
void block(const double *const *args, int k, double *out)
{
    double a[A + 1];
    for (int i = 0; i < k; ++i) {
        // The arguments of observation i are copied before out[i] is written, and later rows are
        // not touched yet. This is what lets out be the column of an argument; writing ahead of
        // the reads would break it.
        for (int j = 0; j < A; ++j) a[j] = args[j][i];
        out[i] = K(a);
    }
}

// The uniform block: the generator is resolved once, and mt64's draws are
// the inline step (the hot loop of generate u = runiform()).
template <int G>
void uniform_block(const double *const *, int k, double *out)
{
    // The same test as in bif_uniform_dispatch, made once for the block instead of at each draw.
    // Either version below 320 is enough: version 320 with user version 310 still takes the legacy
    // generator. The suffixed names skip the test, as they do in uniform0.
    if (G == PLAIN && (interp.version < 320 || interp.user_version < 320)) {
        for (int i = 0; i < k; ++i) out[i] = bif_uniform0();
        return;
    }
    const int g = rng_resolve(G);
    if (g == MT64) {
        // The same expression as the mt64 case of rng_uniform, so a block gives the values that
        // the handler would give one by one.
        for (int i = 0; i < k; ++i) out[i] = mt64_uniform_of(mt64_next());
        return;
    }
    // rng_uniform resolves the code again at each draw; only the mt64 loop above avoids that step.
    for (int i = 0; i < k; ++i) out[i] = rng_uniform(g);
}

// One table row. op also serves as an index in rng_op_block, so it must lie in 0 to EOP_MAX_CODE.
struct reg {
    int op;
    int arity;
    expr_builtin fn;
    rng_block_fn blk;
};

// Nothing checks A against the kernel, since all kernels share one type. A must equal the number
// of elements K reads: a k3 kernel in a row<2, ...> would compile and read a[2], which is never
// set.
template <int A, kernel K>
constexpr reg row(int op)
{
    return {op, A, handler<A, K>, block<A, K>};
}

// Differs from row only in the block form: uniform_block replaces the generic loop, while the
// handler still runs uniform0.
template <int G>
constexpr reg uniform_row(int op)
{
    return {op, 0, handler<0, uniform0<G>>, uniform_block<G>};
}

// One row per family and generator: plain, _kiss32, _mt64, _mt64s.
const reg handlers[] = {
    uniform_row<PLAIN>(OP_runiform0),
    uniform_row<KISS32>(OP_runiform_kiss320),
    uniform_row<MT64>(OP_runiform_mt640),
    uniform_row<MT64S>(OP_runiform_mt64s0),
    row<2, k2<bif_runiform, PLAIN>>(OP_runiform2),
    row<2, k2<bif_runiform, KISS32>>(OP_runiform_kiss322),
    row<2, k2<bif_runiform, MT64>>(OP_runiform_mt642),
    row<2, k2<bif_runiform, MT64S>>(OP_runiform_mt64s2),
    row<2, sys_rndobs>(OP_sys_rndobs),
    row<2, sys_kiss64>(OP_sys_kiss64),
    row<2, k2<bif_runiformint, PLAIN>>(OP_runiformint),
    row<2, k2<bif_runiformint, KISS32>>(OP_runiformint_kiss32),
    row<2, k2<bif_runiformint, MT64>>(OP_runiformint_mt64),
    row<2, k2<bif_runiformint, MT64S>>(OP_runiformint_mt64s),
    row<0, rnormal0<PLAIN>>(OP_rnormal0),
    row<0, rnormal0<KISS32>>(OP_rnormal_kiss320),
    row<0, rnormal0<MT64>>(OP_rnormal_mt640),
    row<0, rnormal0<MT64S>>(OP_rnormal_mt64s0),
    row<1, rnormal1<PLAIN>>(OP_rnormal1),
    row<1, rnormal1<KISS32>>(OP_rnormal_kiss321),
    row<1, rnormal1<MT64>>(OP_rnormal_mt641),
    row<1, rnormal1<MT64S>>(OP_rnormal_mt64s1),
    row<2, k2<bif_rnormal, PLAIN>>(OP_rnormal2),
    row<2, k2<bif_rnormal, KISS32>>(OP_rnormal_kiss322),
    row<2, k2<bif_rnormal, MT64>>(OP_rnormal_mt642),
    row<2, k2<bif_rnormal, MT64S>>(OP_rnormal_mt64s2),
    row<2, k2<bif_rbeta, PLAIN>>(OP_rbeta),
    row<2, k2<bif_rbeta, KISS32>>(OP_rbeta_kiss32),
    row<2, k2<bif_rbeta, MT64>>(OP_rbeta_mt64),
    row<2, k2<bif_rbeta, MT64S>>(OP_rbeta_mt64s),
    row<2, k2<bif_rgamma, PLAIN>>(OP_rgamma),
    row<2, k2<bif_rgamma, KISS32>>(OP_rgamma_kiss32),
    row<2, k2<bif_rgamma, MT64>>(OP_rgamma_mt64),
    row<2, k2<bif_rgamma, MT64S>>(OP_rgamma_mt64s),
    row<1, k1<bif_rchi2, PLAIN>>(OP_rchi2),
    row<1, k1<bif_rchi2, KISS32>>(OP_rchi2_kiss32),
    row<1, k1<bif_rchi2, MT64>>(OP_rchi2_mt64),
    row<1, k1<bif_rchi2, MT64S>>(OP_rchi2_mt64s),
    row<1, k1<bif_rt, PLAIN>>(OP_rt),
    row<1, k1<bif_rt, KISS32>>(OP_rt_kiss32),
    row<1, k1<bif_rt, MT64>>(OP_rt_mt64),
    row<1, k1<bif_rt, MT64S>>(OP_rt_mt64s),
    row<1, k1<bif_rpoisson, PLAIN>>(OP_rpoisson),
    row<1, k1<bif_rpoisson, KISS32>>(OP_rpoisson_kiss32),
    row<1, k1<bif_rpoisson, MT64>>(OP_rpoisson_mt64),
    row<1, k1<bif_rpoisson, MT64S>>(OP_rpoisson_mt64s),
    row<2, k2<bif_rbinomial, PLAIN>>(OP_rbinomial),
    row<2, k2<bif_rbinomial, KISS32>>(OP_rbinomial_kiss32),
    row<2, k2<bif_rbinomial, MT64>>(OP_rbinomial_mt64),
    row<2, k2<bif_rbinomial, MT64S>>(OP_rbinomial_mt64s),
    row<3, k3<bif_rhypergeometric, PLAIN>>(OP_rhypergeometric),
    row<3, k3<bif_rhypergeometric, KISS32>>(OP_rhypergeometric_kiss32),
    row<3, k3<bif_rhypergeometric, MT64>>(OP_rhypergeometric_mt64),
    row<3, k3<bif_rhypergeometric, MT64S>>(OP_rhypergeometric_mt64s),
    row<2, k2<bif_rnbinomial, PLAIN>>(OP_rnbinomial),
    row<2, k2<bif_rnbinomial, KISS32>>(OP_rnbinomial_kiss32),
    row<2, k2<bif_rnbinomial, MT64>>(OP_rnbinomial_mt64),
    row<2, k2<bif_rnbinomial, MT64S>>(OP_rnbinomial_mt64s),
    row<0, rlogistic0<PLAIN>>(OP_rlogistic0),
    row<0, rlogistic0<KISS32>>(OP_rlogistic_kiss320),
    row<0, rlogistic0<MT64>>(OP_rlogistic_mt640),
    row<0, rlogistic0<MT64S>>(OP_rlogistic_mt64s0),
    row<1, rlogistic1<PLAIN>>(OP_rlogistic1),
    row<1, rlogistic1<KISS32>>(OP_rlogistic_kiss321),
    row<1, rlogistic1<MT64>>(OP_rlogistic_mt641),
    row<1, rlogistic1<MT64S>>(OP_rlogistic_mt64s1),
    row<2, k2<bif_rlogistic, PLAIN>>(OP_rlogistic2),
    row<2, k2<bif_rlogistic, KISS32>>(OP_rlogistic_kiss322),
    row<2, k2<bif_rlogistic, MT64>>(OP_rlogistic_mt642),
    row<2, k2<bif_rlogistic, MT64S>>(OP_rlogistic_mt64s2),
    row<2, weibull2<bif_rweibull, PLAIN>>(OP_rweibull2),
    row<2, weibull2<bif_rweibull, KISS32>>(OP_rweibull_kiss322),
    row<2, weibull2<bif_rweibull, MT64>>(OP_rweibull_mt642),
    row<2, weibull2<bif_rweibull, MT64S>>(OP_rweibull_mt64s2),
    row<3, k3<bif_rweibull, PLAIN>>(OP_rweibull3),
    row<3, k3<bif_rweibull, KISS32>>(OP_rweibull_kiss323),
    row<3, k3<bif_rweibull, MT64>>(OP_rweibull_mt643),
    row<3, k3<bif_rweibull, MT64S>>(OP_rweibull_mt64s3),
    row<2, weibull2<bif_rweibullph, PLAIN>>(OP_rweibullph2),
    row<2, weibull2<bif_rweibullph, KISS32>>(OP_rweibullph_kiss322),
    row<2, weibull2<bif_rweibullph, MT64>>(OP_rweibullph_mt642),
    row<2, weibull2<bif_rweibullph, MT64S>>(OP_rweibullph_mt64s2),
    row<3, k3<bif_rweibullph, PLAIN>>(OP_rweibullph3),
    row<3, k3<bif_rweibullph, KISS32>>(OP_rweibullph_kiss323),
    row<3, k3<bif_rweibullph, MT64>>(OP_rweibullph_mt643),
    row<3, k3<bif_rweibullph, MT64S>>(OP_rweibullph_mt64s3),
    row<1, k1<bif_rexponential, PLAIN>>(OP_rexponential),
    row<1, k1<bif_rexponential, KISS32>>(OP_rexponential_kiss32),
    row<1, k1<bif_rexponential, MT64>>(OP_rexponential_mt64),
    row<1, k1<bif_rexponential, MT64S>>(OP_rexponential_mt64s),
    row<2, k2<bif_rigaussian, PLAIN>>(OP_rigaussian),
    row<2, k2<bif_rigaussian, KISS32>>(OP_rigaussian_kiss32),
    row<2, k2<bif_rigaussian, MT64>>(OP_rigaussian_mt64),
    row<2, k2<bif_rigaussian, MT64S>>(OP_rigaussian_mt64s),
    row<2, k2<bif_rlaplace, PLAIN>>(OP_rlaplace),
    row<2, k2<bif_rlaplace, KISS32>>(OP_rlaplace_kiss32),
    row<2, k2<bif_rlaplace, MT64>>(OP_rlaplace_mt64),
    row<2, k2<bif_rlaplace, MT64S>>(OP_rlaplace_mt64s),
    row<2, k2<bif_rcauchy, PLAIN>>(OP_rcauchy),
    row<2, k2<bif_rcauchy, KISS32>>(OP_rcauchy_kiss32),
    row<2, k2<bif_rcauchy, MT64>>(OP_rcauchy_mt64),
    row<2, k2<bif_rcauchy, MT64S>>(OP_rcauchy_mt64s),
};

}  // namespace

void rng_fn_install()
{
    // Only the stack form is registered; the block form is reached through rng_op_block alone.
    for (const reg &r : handlers) expr_builtin_register(r.op, r.fn);
}

rng_block_fn rng_op_block(int op, int *arity)
{
    // Built on the first call, which the language makes safe under concurrent first calls, and
    // only read afterwards. The empty braces leave null in slots without a row, and the extra
    // element makes EOP_MAX_CODE itself a valid index.
    static const auto rows = [] {
        std::array<const reg *, EOP_MAX_CODE + 1> t{};
        // If two rows carried the same opcode, the later one would win here. The pointers stay
        // valid because handlers lives as long as the program.
        for (const reg &r : handlers) t[static_cast<size_t>(r.op)] = &r;
        return t;
    }();
    // The bounds are tested before the slot is read, and the return comes before *arity is
    // written.
    if (op < 0 || op > EOP_MAX_CODE || !rows[static_cast<size_t>(op)]) return nullptr;
    *arity = rows[static_cast<size_t>(op)]->arity;
    return rows[static_cast<size_t>(op)]->blk;
}
