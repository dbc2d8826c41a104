// Run-time queries: args(), the machine constants, byteorder(), the
// version built-ins, isfleeting() and valofexternal().
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_class.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// The count starts from the running function's arg_count, and a hidden instance is taken off
// before it is returned. With no current function, or one whose subname is empty, the count goes
// back unchanged.
void kbi_args_fn(int32_t n, int32_t)
{
    kv_vm.running_builtin = "args()";
    int32_t count = kv_vm.arg_count;
    const KavuValue *f = kv_vm.cur_fn;
    if (f && f->name && f->name->name[0] && f->name->subname[0]) {
        // A class member function: a non-static one receives its instance
        // as a hidden first argument.
        const KavuValue *def = kv_find_function(kv_scope(), f->name->name, nullptr);
        // The member's static flag can only be read from a class definition, so a name that no
        // longer leads to one ends in error 3499 and no count is returned.
        if (!kv_is_classdef(def)) {
            kv_error_msg(3499, (std::string(f->name->name) + "() not found").c_str());
            return;
        }
        // A non-static member entered with arg_count 3 reports 2; a static one reports 3.
        if (!kv_class_member_static(def, f->name->subname)) --count;
    }
    kbi_return_real(n, count);
}

void kbi_mindouble(int32_t n, int32_t)
{
    kv_vm.running_builtin = "mindouble()";
    kbi_return_real(n, -0x1.fffffffffffffp+1023);
}
void kbi_maxdouble(int32_t n, int32_t)
{
    kv_vm.running_builtin = "maxdouble()";
    // Not the mirror of mindouble(): the exponent is 1022 rather than 1023, so this is about
    // 8.99e307 against -1.80e308.
    kbi_return_real(n, 0x1.fffffffffffffp+1022);
}
void kbi_smallestdouble(int32_t n, int32_t)
{
    kv_vm.running_builtin = "smallestdouble()";
    // The smallest positive normal double; subnormal values lie below it.
    kbi_return_real(n, 0x1p-1022);
}

// 2 when the machine stores the least significant byte first, else 1.
void kbi_byteorder(int32_t n, int32_t)
{
    kv_vm.running_builtin = "byteorder()";
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    kbi_return_real(n, first == 1 ? 2 : 1);
}

void kbi_korvaversion(int32_t n, int32_t)
{
    kv_vm.running_builtin = "korvaversion()";
    kbi_return_real(n, 1510);
}
void kbi_korvauserversion(int32_t n, int32_t)
{
    kv_vm.running_builtin = "korvauserversion()";
    kbi_return_real(n, interp.user_version);
}

// Without an argument this only reports the current version; with one it sets the version and
// returns a 0 x 0 matrix.
void kbi_korvasetversion(int32_t n, int32_t)
{
    kv_vm.running_builtin = "korvasetversion()";
    if (n == 0) return kbi_return_real(n, interp.version);
    const KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    double x = kbi_scalar_value(v);
    if (!kbi_missing(x)) x = std::floor(x + 0.5);
    // Checked before the cast, since converting a double outside int's range is undefined. Written
    // as a negated test so that a NaN fails too.
    if (!(x < 2147483647.0 && x > -2147483647.0)) return kbi_fail(3300);
    const int d = static_cast<int>(x);
    // The upper bound is the number kbi_korvaversion() returns; values in this range also fit the
    // int16_t fields below.
    if (d < 100 || d > 1510) return kbi_fail(3300);
    interp.version = static_cast<int16_t>(d);
    // A change made from a program leaves user_version alone, so korvauserversion() still gives
    // the earlier setting.
    if (!interp.from_program) interp.user_version = static_cast<int16_t>(d);
    // Derived from the version, so it must be set with it: 799 gives 0, 800 gives 1.
    interp.modern_missing = d >= 800 ? 1 : 0;
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    if (e) kv_builtin_return(n, e);
}

void kbi_callersversion(int32_t n, int32_t)
{
    kv_vm.running_builtin = "callersversion()";
    // Unlike korvasetversion(), this divides by 100: a stored 1510 is returned as 15.1.
    kbi_return_real(n, kv_vm.prev_version / 100.0);
}

void kbi_isfleeting(int32_t n, int32_t)
{
    kv_vm.running_builtin = "isfleeting()";
    const KavuValue *x = kv_arg(n, 1);
    // The function test comes first, so view and refcount are read only for other values. A
    // refcount of 2 still gives 1; 3 gives 0.
    kbi_return_real(n, !kv_is_function(x) && !x->view && x->refcount < 3 ? 1 : 0);
}

void kbi_valofexternal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "valofexternal()";
    const KavuValue *s = kv_arg(n, 1);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    std::string name;
    if (s->view) {
        name = kv_sview_get_at(s, 0, 0);
    } else {
        const void *e = static_cast<void *const *>(s->data)[0];
        name.assign(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
        name = name.c_str();  // up to the first zero byte
    }
    if (name.find(' ') != std::string::npos || name_check(name.c_str(), false) != 0) return kbi_fail(3300);
    KavuValue *g = kv_find_global(name.c_str());
    // An unknown global is no error: the caller gets a 0 x 0 real matrix.
    KavuValue *r = g ? kv_dup_value(g) : kv_new_matrix(KV_REAL, 0, 0);
    if (r) kv_builtin_return(n, r);
}

}  // namespace

// The two numbers are the fewest and most arguments; the minimum of 1 lets isfleeting() and
// valofexternal() read argument 1 without testing n. The null entry ends the table.
const KavuBuiltinImpl kbi_family_runtime[] = {
    {"args", kbi_args_fn, 0, 0},
    {"mindouble", kbi_mindouble, 0, 0},
    {"maxdouble", kbi_maxdouble, 0, 0},
    {"smallestdouble", kbi_smallestdouble, 0, 0},
    {"byteorder", kbi_byteorder, 0, 0},
    {"korvaversion", kbi_korvaversion, 0, 0},
    {"korvauserversion", kbi_korvauserversion, 0, 0},
    {"korvasetversion", kbi_korvasetversion, 0, 1},
    {"callersversion", kbi_callersversion, 0, 0},
    {"isfleeting", kbi_isfleeting, 1, 1},
    {"valofexternal", kbi_valofexternal, 1, 1},
    {nullptr, nullptr},
};
