// The interpreter's 100 timers from Kavu: timer_clear(), timer_on(),
// timer_off() and timer_value().
#include <cmath>
#include <cstring>
#include <utility>

#include "kernel/interp/core/timers.h"
#include "kernel/kavu/compiler/kavu_memory.h"
#include "kernel/kavu/vm/kv_order.h"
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

// sys_memory(): the five rows of the kavu memory report as (count, bytes).
void kbi_sys_memory(int32_t n, int32_t)
{
    kv_vm.running_builtin = "sys_memory()";
    const kv_memory_figures t = kv_memory_totals();
    KavuValue *r = kv_new_matrix(KV_REAL, 5, 2);
    if (!r) return;
    const double rows[5][2] = {{static_cast<double>(t.n_al), static_cast<double>(t.m_al)},
                               {static_cast<double>(t.n_ado), static_cast<double>(t.m_ado)},
                               {static_cast<double>(t.n_def), static_cast<double>(t.m_def)},
                               {static_cast<double>(t.n_m), static_cast<double>(t.m_m)},
                               {0, static_cast<double>(t.overhead)}};
    std::memcpy(kv_real(r), rows, sizeof rows);
    kv_builtin_return(n, r);
}

// _testflopin(A) / _testflopout(A): the storage-order conversions of the
// LAPACK calls, exposed for tests; A's row and column counts change places.
void kbi_testflopin(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_testflopin()";
    KavuValue *A = kv_arg(n, 1);
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (kv_flopin(A)) return;
    std::swap(A->rows, A->cols);
    kbi_return_empty(n);
}

void kbi_testflopout(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_testflopout()";
    KavuValue *A = kv_arg(n, 1);
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    std::swap(A->rows, A->cols);
    if (kv_flopout(A)) {
        std::swap(A->rows, A->cols);
        return;
    }
    kbi_return_empty(n);
}

}  // namespace

const KavuBuiltinImpl kbi_family_timers[] = {
    {"sys_memory", kbi_sys_memory, 0, 0},
    {"_testflopin", kbi_testflopin, 1, 1},
    {"_testflopout", kbi_testflopout, 1, 1},
    {"timer_clear", kbi_timer_clear, 0, 1},
    {"timer_on", kbi_timer_on, 1, 1},
    {"timer_off", kbi_timer_off, 1, 1},
    {"timer_value", kbi_timer_value, 1, 1},
    {nullptr, nullptr},
};
