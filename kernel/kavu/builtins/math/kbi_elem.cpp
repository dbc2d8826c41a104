// Elementwise elementary functions of real and complex matrices: each
// built-in hands the expression language's real kernel (with the
// expression's missing-value test) and the run-time's complex kernel to
// kv_apply_math; arg() takes the angle of complex elements.
#include <cmath>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/funcs/math_gamma.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_complex.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Elementwise math built-ins come from two paths. For most names, a macro generates a handler that
// checks the argument count and passes a real kernel, and a complex one where there is one, to
// kv_apply_math. The r_ wrappers turn missing input, and for some functions out-of-domain input,
// into M before the math routine sees it. arg() has its own handler, which validates the matrix,
// allocates a real result and runs arg_range over it, in chunks or in one call. The table at the
// end ties the names to the handlers.
constexpr double M = MATH_MISSING;
// Written as a negated comparison so that NaN counts as missing too; x >= M would be false for NaN
// and let it through.
inline bool miss(double x) { return !(x < M); }

// Zero passes and gives 0, whereas r_ln below must also reject zero, whose logarithm is minus
// infinity.
double r_sqrt(double x) { return miss(x) || x < 0 ? M : std::sqrt(x); }
double r_exp(double x) { return miss(x) ? M : bif_exp(x); }
double r_ln(double x) { return miss(x) || x <= 0 ? M : std::log(x); }
// The cutoff is exclusive: 1e18 itself is still evaluated, anything larger in magnitude gives
// missing. r_cos keeps the same limit.
double r_sin(double x) { return miss(x) || std::fabs(x) > 1e18 ? M : std::sin(x); }
double r_cos(double x) { return miss(x) || std::fabs(x) > 1e18 ? M : std::cos(x); }
double r_tan(double x) { return miss(x) ? M : bif_tan(x); }
double r_asin(double x) { return miss(x) ? M : bif_asin(x); }
double r_acos(double x) { return miss(x) ? M : bif_acos(x); }
double r_atan(double x) { return miss(x) ? M : std::atan(x); }
double r_lngamma(double x) { return miss(x) ? M : bif_lngamma(x); }
double r_factorial(double x) { return miss(x) ? M : sf_factorial(x); }

// The display name is stored here only for a wrong argument count; otherwise it travels to
// kv_apply_math as an argument.
#define KBI_MATH(name, display, realfn, complexfn)                                                                     \
    void kb_##name(int32_t n, int32_t)                                                                                 \
    {                                                                                                                  \
        if (n != 1) {                                                                                                  \
            kv_vm.running_builtin = display;                                                                           \
            kv_vm.error_word = 3001;                                                                                   \
            return;                                                                                                    \
        }                                                                                                              \
        kv_apply_math(display, realfn, complexfn);                                                                     \
    }

// A nullptr in the last place means the function has no complex kernel. Rows naming a bif_ or sf_
// function directly add no missing-value test of their own.
KBI_MATH(sqrt, "sqrt()", r_sqrt, kv_complex_sqrt)
KBI_MATH(exp, "exp()", r_exp, kv_complex_exp)
KBI_MATH(ln, "ln()", r_ln, kv_complex_log)
KBI_MATH(factorial, "factorial()", r_factorial, nullptr)
KBI_MATH(lnfactorial, "lnfactorial()", sf_lnfactorial_int, nullptr)
KBI_MATH(sin, "sin()", r_sin, kv_complex_sin)
KBI_MATH(cos, "cos()", r_cos, kv_complex_cos)
KBI_MATH(tan, "tan()", r_tan, kv_complex_tan)
KBI_MATH(sinh, "sinh()", bif_sinh, kv_complex_sinh)
KBI_MATH(cosh, "cosh()", bif_cosh, kv_complex_cosh)
KBI_MATH(asinr, "asinr()", r_asin, nullptr)
KBI_MATH(acosr, "acosr()", r_acos, nullptr)
KBI_MATH(atanr, "atanr()", r_atan, nullptr)
KBI_MATH(asinhr, "asinhr()", bif_asinh, nullptr)
KBI_MATH(acoshr, "acoshr()", bif_acosh, nullptr)
KBI_MATH(lngamma, "lngamma()", r_lngamma, kv_complex_lngamma)
KBI_MATH(expm1, "expm1()", bif_expm1, nullptr)
KBI_MATH(ln1p, "ln1p()", bif_ln1p, nullptr)
KBI_MATH(log1p, "log1p()", bif_log1p, nullptr)
KBI_MATH(ln1m, "ln1m()", bif_ln1m, nullptr)
KBI_MATH(log1m, "log1m()", bif_log1m, nullptr)

// ---- arg()

struct arg_job {
    // Holds 2n doubles, all real parts first and then all imaginary parts: with n = 3, element 1
    // is z[1] and z[4].
    const double *z;
    double *out;
    int64_t n;
};

// Handles the half-open range lo to hi. Ranges write disjoint elements of out, so chunks need no
// locking among themselves.
void arg_range(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    const arg_job &j = *static_cast<const arg_job *>(data);
    int32_t counter = 0;
    for (int64_t k = lo; k < hi; ++k) {
        // Only piece 0 polls, and the loop isn't cut short here; kb_arg checks the break flag
        // after the chunks finish.
        if (piece == 0) win_poll_counter(&counter, winpoll.pollrate[1]);
        const double re = j.z[k], im = j.z[k + j.n];
        // The angle lies in -pi to pi: -1 + 0i gives pi, and 0 + 0i gives 0 rather than missing.
        j.out[k] = miss(re) || miss(im) ? M : std::atan2(im, re);
    }
}

void kb_arg(int32_t n, int32_t)
{
    kv_vm.running_builtin = "arg()";
    if (n != 1) {
        kv_vm.error_word = 3001;
        return;
    }
    KavuValue *z = *kv_vm.top;
    if (kbi_refuse_function(z)) return;
    // Tested before the element type, so a view reports 3103 whatever it holds.
    if (z->view) {
        kv_vm.error_word = 3103;
        return;
    }
    if (z->eltype != KV_COMPLEX) {
        kv_vm.error_word = 3252;
        return;
    }
    if (interp_poll_break(winpoll.pollrate[0])) {
        kv_vm.error_word = 1;
        return;
    }
    KavuValue *out = kv_new_matrix(KV_REAL, static_cast<uint64_t>(z->rows), static_cast<uint64_t>(z->cols));
    if (!out) return;
    arg_job j{kv_real(z), kv_real(out), z->rows * z->cols};
    // Defaults for the serial path, kept when the partitioning call is skipped for one processor
    // or for fewer than two elements.
    int64_t chunk = j.n;
    bool parallel = false;
    if (par_processors() > 1 && j.n > 1) par_partition_long(j.n, par_thresholds.MIN_KAVUOP, &chunk, &parallel);
    if (parallel) {
        par_for_chunks(j.n, chunk, par.threads, arg_range, &j);
        // After a break the result is discarded; it hasn't been returned yet, so it must be freed
        // here.
        if (interp.break_flag) {
            kv_free_value(out);
            kv_vm.error_word = 1;
            return;
        }
    } else {
        // Passing piece 1 turns polling off, leaving the check before allocation as this path's
        // only explicit poll. An empty matrix also comes here and the loop does nothing.
        arg_range(0, j.n, 1, &j);
    }
    kv_builtin_return(1, out);
}

}  // namespace

// "log" and "ln" share one handler, so an argument-count error in log() is reported as "ln()". The
// null pair closes the table.
const KavuBuiltinImpl kbi_family_elem[] = {
    {"sqrt", kb_sqrt},       {"exp", kb_exp},       {"ln", kb_ln},         {"log", kb_ln},
    {"factorial", kb_factorial}, {"lnfactorial", kb_lnfactorial}, {"sin", kb_sin}, {"cos", kb_cos},
    {"tan", kb_tan},         {"sinh", kb_sinh},     {"cosh", kb_cosh},     {"asinr", kb_asinr},
    {"acosr", kb_acosr},     {"atanr", kb_atanr},   {"asinhr", kb_asinhr}, {"acoshr", kb_acoshr},
    {"lngamma", kb_lngamma}, {"expm1", kb_expm1},   {"ln1p", kb_ln1p},     {"log1p", kb_log1p},
    {"ln1m", kb_ln1m},       {"log1m", kb_log1m},   {"arg", kb_arg},       {nullptr, nullptr},
};
