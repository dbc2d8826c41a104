// Kavu's built-ins logistic(), logisticden(), logistictail(), invlogistic()
// and invlogistictail(), each with one argument (m = 0, s = 1), two (s and
// x, m = 0) or three (m, s, x), applied element by element through the
// distribution's kernels that the expression functions of the same names
// share (kernel/expr/mathfn/dist_logistic.h).
#include "kernel/expr/mathfn/dist_logistic.h"
#include "kernel/kavu/builtins/math/kbi_apply.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// The shorter forms: m = 0, and s = 1 with one argument.
template <double (*K)(double, double, double)>
double one_arg(double x)
{
    return K(0, 1, x);
}
template <double (*K)(double, double, double)>
double two_args(double s, double x)
{
    return K(0, s, x);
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
constexpr forms by_args{one_arg<K>, two_args<K>, K};

void kb_logistic(int32_t n, int32_t)
{
    kv_vm.running_builtin = "logistic()";
    by_count(n, by_args<logistic_cdf_ms>);
}
void kb_logisticden(int32_t n, int32_t)
{
    kv_vm.running_builtin = "logisticden()";
    by_count(n, by_args<logistic_den_ms>);
}
void kb_logistictail(int32_t n, int32_t)
{
    kv_vm.running_builtin = "logistictail()";
    by_count(n, by_args<logistic_tail_ms>);
}
void kb_invlogistic(int32_t n, int32_t)
{
    kv_vm.running_builtin = "invlogistic()";
    by_count(n, by_args<invlogistic_ms>);
}
void kb_invlogistictail(int32_t n, int32_t)
{
    kv_vm.running_builtin = "invlogistictail()";
    by_count(n, by_args<invlogistictail_ms>);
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
