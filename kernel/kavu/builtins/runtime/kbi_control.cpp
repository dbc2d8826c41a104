// Break and more-pause control (setbreakintr() ... setmoreonexit()), and
// the built-ins that end a statement or raise errors: exit(), error(),
// _error().
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/programs/store/error_cmd.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/settings_interface.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/runtime/kbi_runtime.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// A 1 x 1 real switch (3102, 3253, 3204, 3206 in the order given by the
// caller's table); on when not 0 (NaN and missing count as on).
int switch_arg(const KavuValue *v, bool scalar_before_real, bool *on)
{
    if (int rc = kbi_need_value(v)) return rc;
    // The order shows only when an argument breaks both rules: for a 2 x 2 string matrix setmore()
    // reports the scalar error, setbreakintr() the real one.
    if (scalar_before_real) {
        if (int rc = kbi_need_scalar(v)) return rc;
        if (int rc = kbi_need_real(v)) return rc;
    } else {
        if (int rc = kbi_need_real(v)) return rc;
        if (int rc = kbi_need_scalar(v)) return rc;
    }
    if (int rc = kbi_need_plain_view(v)) return rc;
    *on = kbi_scalar_value(v) != 0.0;
    return 0;
}

void kbi_setbreakintr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "setbreakintr()";
    bool on = false;
    if (int rc = switch_arg(kv_arg(n, 1), false, &on)) return kbi_fail(rc);
    // break_enable() hands back the setting that was in force before, and that is the result:
    // setbreakintr(1) while breaks are off returns 0.
    const int previous = break_enable(on ? 1 : 0);
    if (on) {
        // The pump runs before break_flag is tested, so a break flagged by then ends the call with
        // error 1 in place of a result. The new setting stays on even so.
        win_pump_pending(0);
        if (interp.break_flag) return kbi_fail(1);
    }
    kbi_return_real(n, previous ? 1 : 0);
}

void kbi_querybreakintr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "querybreakintr()";
    kbi_return_real(n, interp.breaks_enabled ? 1 : 0);
}

void kbi_breakkey(int32_t n, int32_t)
{
    kv_vm.running_builtin = "breakkey()";
    // Answers 1 only while breaks are disabled; with them enabled a set pending_break still gives
    // 0. Reading does not clear it, so repeated calls agree until breakkeyreset().
    kbi_return_real(n, !interp.breaks_enabled && interp.pending_break ? 1 : 0);
}

void kbi_breakkeyreset(int32_t n, int32_t)
{
    kv_vm.running_builtin = "breakkeyreset()";
    // Both marks go: pending_break is what breakkey() reports, and a break_flag left set would
    // make the next setbreakintr(1) end with error 1.
    interp.pending_break = 0;
    interp.break_flag = 0;
    kbi_return_empty(n);
}

void kbi_more(int32_t n, int32_t)
{
    if (interp.results_stream) kmcl_more_wait(interp.results_stream);
    kbi_return_empty(n);
}

}  // namespace

void kbi_more_setting(bool on)
{
    const int32_t value = on ? 0 : 1;
    // Nothing is written when the state already matches. A stored 2 counts as on, so switching on
    // leaves it at 2 instead of replacing it with 0.
    if ((settings_iface.more != 1) == on) return;
    settings_iface.more = value;
    interp.more = on ? 1 : 0;
    if (interp.results_stream) interp.results_stream->more_enabled = interp.more;
}

namespace {

void kbi_setmore(int32_t n, int32_t)
{
    kv_vm.running_builtin = "setmore()";
    // Without an argument this is a query that returns 1 or 0; with one it sets and returns an
    // empty result.
    if (n == 0) return kbi_return_real(n, settings_iface.more != 1 ? 1 : 0);
    bool on = false;
    if (int rc = switch_arg(kv_arg(n, 1), true, &on)) return kbi_fail(rc);
    kbi_more_setting(on);
    kbi_return_empty(n);
}

void kbi_setmoreonexit(int32_t n, int32_t)
{
    kv_vm.running_builtin = "setmoreonexit()";
    bool on = false;
    if (int rc = switch_arg(kv_arg(n, 1), true, &on)) return kbi_fail(rc);
    // The first call wins while more_flag is set: setmoreonexit(0) followed by setmoreonexit(1)
    // keeps more_value at 0. Later arguments are still checked.
    if (!kv_vm.more_flag) {
        kv_vm.more_flag = 1;
        kv_vm.more_value = on ? 1 : 0;
    }
    kbi_return_empty(n);
}

// ---- exit(), error(), _error()

void kbi_exit(int32_t n, int32_t)
{
    if (n == 0) {
        kv_vm.error_word = KV_ERR_EXIT;
        return;
    }
    kv_vm.running_builtin = "exit()";
    const KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    if (int rc = kbi_need_plain_view(v)) return kbi_fail(rc);
    const double x = kbi_scalar_value(v);
    // Phrased as a negated range so that NaN, which fails every comparison, is refused too. The
    // upper bound keeps the cast to int32_t defined.
    if (!(x >= 0 && x <= 2147483647.0)) return kbi_fail(3300);
    kv_vm.running_builtin = nullptr;
    const int32_t rc = static_cast<int32_t>(x);
    // Return codes are stored negated, apart from the positive numbers of _error(): exit(498)
    // stores -498. The fraction is already cut, so exit(0.5) ends like exit(0).
    kv_vm.error_word = rc == 0 ? KV_ERR_EXIT : -rc;
}

void kbi_error(int32_t n, int32_t)
{
    kv_vm.running_builtin = "error()";
    const KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (int rc = kbi_need_real(v)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    kbi_return_real(n, error_code_msg(kv_real(const_cast<KavuValue *>(v))[0]));
}

// The text of a string scalar up to its first zero byte.
std::string c_text(const KavuValue *s)
{
    const void *e = static_cast<void *const *>(s->data)[0];
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e))).c_str();
}

void kbi_error_raise(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_error()";
    const KavuValue *a = kv_arg(n, 1);
    // With one argument its type picks the form: a string raises 3498 with that text, a number
    // raises that number without a text of its own.
    if (n == 1) {
        if (int rc = kbi_need_value(a)) return kbi_fail(rc);
        if (int rc = kbi_need_array(a)) return kbi_fail(rc);
        if (a->eltype != KV_REAL && a->eltype != KV_STRING) return kbi_fail(3255);
        if (int rc = kbi_need_scalar(a)) return kbi_fail(rc);
        if (a->eltype == KV_STRING) {
            const std::string text = c_text(a);
            // Counts bytes after c_text() has cut the text at a zero byte: 100 pass, 101 give
            // 3300.
            if (text.size() > 100) return kbi_fail(3300);
            kv_vm.running_builtin = nullptr;
            kv_error_msg(3498, text.c_str());
            return;
        }
        const double x = kv_real(const_cast<KavuValue *>(a))[0];
        // Testing against 1 before the cast keeps 0.5 from becoming error word 0; 498.9 passes and
        // is stored as 498.
        if (!(x >= 1 && x <= 2147483647.0)) return kbi_fail(3300);
        kv_vm.running_builtin = nullptr;
        kv_vm.error_word = static_cast<int32_t>(x);
        return;
    }
    const KavuValue *m = kv_arg(n, 2);
    // The number is checked in full before the message, so when both are bad the number's error is
    // the one reported.
    if (int rc = kbi_need_value(a)) return kbi_fail(rc);
    if (int rc = kbi_need_array(a)) return kbi_fail(rc);
    if (int rc = kbi_need_real(a)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(a)) return kbi_fail(rc);
    if (int rc = kbi_need_value(m)) return kbi_fail(rc);
    if (int rc = kbi_need_array(m)) return kbi_fail(rc);
    if (int rc = kbi_need_string(m)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(m)) return kbi_fail(rc);
    const double x = kv_real(const_cast<KavuValue *>(a))[0];
    const std::string text = c_text(m);
    if (!(x >= 1 && x <= 2147483647.0) || text.size() > 100) return kbi_fail(3300);
    kv_vm.running_builtin = nullptr;
    kv_error_msg(static_cast<int32_t>(x), text.c_str());
}

}  // namespace

// The two numbers are the fewest and most arguments. The handlers do not check n themselves:
// kbi_error_raise() takes any count but 1 to mean that a second argument is there. The null name
// closes the table.
const KavuBuiltinImpl kbi_family_control[] = {
    {"setbreakintr", kbi_setbreakintr, 1, 1},
    {"querybreakintr", kbi_querybreakintr, 0, 0},
    {"breakkey", kbi_breakkey, 0, 0},
    {"breakkeyreset", kbi_breakkeyreset, 0, 0},
    {"more", kbi_more, 0, 0},
    {"setmore", kbi_setmore, 0, 1},
    {"setmoreonexit", kbi_setmoreonexit, 1, 1},
    {"exit", kbi_exit, 0, 1},
    {"error", kbi_error, 1, 1},
    {"_error", kbi_error_raise, 1, 2},
    {nullptr, nullptr},
};
