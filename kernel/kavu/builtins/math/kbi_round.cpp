// Rounding and remainder built-ins: trunc(), floor(), ceil(), round() with
// one or two arguments, mod() and floatround(), on the expression
// language's kernels. The one-argument forms let missing values through
// unchanged (.a stays .a); mod() gives "." for a missing argument or a
// divisor at or below 0.
#include <cmath>

#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/expr/mathfn/num_utils.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

inline bool miss(double x) { return !(x < MATH_MISSING); }

double k_trunc(double x) { return miss(x) ? x : bif_trunc(x); }
double k_floor(double x) { return miss(x) ? x : std::floor(x); }
double k_ceil(double x) { return miss(x) ? x : -std::floor(-x); }
double k_round1(double x) { return bif_round(x, 1); }
double k_round2(double x, double y) { return bif_round(x, y); }
double k_floatround(double x) { return bif_float(x); }

double k_mod(double x, double y)
{
    // The expression's kernel reads its two arguments from a stack whose
    // top is the first and writes the result into the deepest slot.
    double s[2] = {y, x};
    bif_mod(&s[1]);
    return s[0];
}

void one(int32_t n, const char *name, kbi_kernel1 f)
{
    kv_vm.running_builtin = name;
    if (n != 1) {
        kv_vm.error_word = 3001;
        return;
    }
    kv_apply1(f);
}

void kb_trunc(int32_t n, int32_t) { one(n, "trunc()", k_trunc); }
void kb_floor(int32_t n, int32_t) { one(n, "floor()", k_floor); }
void kb_ceil(int32_t n, int32_t) { one(n, "ceil()", k_ceil); }
void kb_floatround(int32_t n, int32_t) { one(n, "floatround()", k_floatround); }

void kb_round(int32_t n, int32_t)
{
    kv_vm.running_builtin = "round()";
    if (n == 1) kv_apply1(k_round1);
    else if (n == 2) kv_apply2(k_round2);
    else kv_vm.error_word = 3001;
}

void kb_mod(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mod()";
    if (n != 2) {
        kv_vm.error_word = 3001;
        return;
    }
    kv_apply2(k_mod);
}

}  // namespace

const KavuBuiltinImpl kbi_family_round[] = {
    {"trunc", kb_trunc}, {"floor", kb_floor}, {"ceil", kb_ceil},       {"round", kb_round},
    {"mod", kb_mod},     {"floatround", kb_floatround}, {nullptr, nullptr},
};
