// The interpreter's 100 timers from Kavu: timer_clear(), timer_on(),
// timer_off() and timer_value().
#include <cmath>

#include "kernel/interp/core/timer_cmd.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// The timer a number names (1..100), 0 for none, -1 for a missing number.
int timer_arg(const KavuValue *t, int *which)
{
    if (int rc = kbi_need_value(t)) return rc;
    if (int rc = kbi_need_array(t)) return rc;
    if (int rc = kbi_need_real(t)) return rc;
    if (int rc = kbi_need_scalar(t)) return rc;
    const double x = kv_real(const_cast<KavuValue *>(t))[0];
    if (kbi_missing(x)) *which = -1;
    else if (x >= 1 && x < 101) *which = static_cast<int>(std::trunc(x));
    else *which = 0;
    return 0;
}

void kbi_timer_clear(int32_t n, int32_t)
{
    kv_vm.running_builtin = "timer_clear()";
    int t = -1;
    if (n == 1)
        if (int rc = timer_arg(kv_arg(n, 1), &t)) return kbi_fail(rc);
    if (t != 0) timer_clear(t);
    kbi_return_empty(n);
}

// A number naming no timer does nothing; the argument is still popped and
// the empty result pushed, as every built-in must.
void kbi_timer_on(int32_t n, int32_t)
{
    kv_vm.running_builtin = "timer_on()";
    int t = 0;
    if (int rc = timer_arg(kv_arg(n, 1), &t)) return kbi_fail(rc);
    if (t > 0) timer_on(t);
    kbi_return_empty(n);
}

void kbi_timer_off(int32_t n, int32_t)
{
    kv_vm.running_builtin = "timer_off()";
    int t = 0;
    if (int rc = timer_arg(kv_arg(n, 1), &t)) return kbi_fail(rc);
    if (t > 0) timer_off(t);
    kbi_return_empty(n);
}

// (seconds, starts); (., .) for a number naming no timer, as the
// interpreter's timer query answers.
void kbi_timer_value(int32_t n, int32_t)
{
    kv_vm.running_builtin = "timer_value()";
    int t = 0;
    if (int rc = timer_arg(kv_arg(n, 1), &t)) return kbi_fail(rc);
    KavuValue *r = kv_new_matrix(KV_REAL, 1, 2);
    if (!r) return;
    double *d = kv_real(r);
    d[0] = d[1] = MATH_MISSING;
    if (t > 0) timer_value(t, &d[0], &d[1]);
    kv_builtin_return(n, r);
}

}  // namespace

const KavuBuiltinImpl kbi_family_timers[] = {
    {"timer_clear", kbi_timer_clear},
    {"timer_on", kbi_timer_on},
    {"timer_off", kbi_timer_off},
    {"timer_value", kbi_timer_value},
    {nullptr, nullptr},
};
