// Timers and the timer command.
#include "kernel/interp/core/timers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/disp.h"
#include "platform/clock.h"

timer_table timers;

namespace {

void reset_check()
{
    if (timers.reset_pending) timer_clear(-1);
}

void clear_one(int i)
{
    timers.seconds[i] = 0;
    timers.starts_lo[i] = 0;
    timers.starts_hi[i] = 0;
    timers.running[i] = 0;
    timers.started_at[i] = 0;
}

uint64_t starts_of(int i) { return (uint64_t)timers.starts_hi[i] << 32 | timers.starts_lo[i]; }

}  // namespace

void timer_clear(int n)
{
    if (n == -1) {
        for (int i = 0; i < TIMER_COUNT; ++i) clear_one(i);
        timers.reset_pending = 0;
        return;
    }
    reset_check();
    if (n >= 1 && n <= TIMER_COUNT) clear_one(n - 1);
}

void timer_on(int n)
{
    reset_check();
    if (n < 1 || n > TIMER_COUNT || timers.running[n - 1]) return;
    const int i = n - 1;
    const uint64_t s = starts_of(i) + 1;
    timers.starts_lo[i] = (uint32_t)s;
    timers.starts_hi[i] = (uint32_t)(s >> 32);
    timers.running[i] = 1;
    timers.started_at[i] = (int32_t)plat_clock_ms();
}

void timer_off(int n)
{
    reset_check();
    if (n < 1 || n > TIMER_COUNT || !timers.running[n - 1]) return;
    const int i = n - 1;
    // The clock wraps after 2^32 milliseconds: the difference is taken
    // modulo 2^32, which stays right across the wrap.
    const uint32_t elapsed = (uint32_t)plat_clock_ms() - (uint32_t)timers.started_at[i];
    timers.running[i] = 0;
    timers.seconds[i] += elapsed / 1000.0;
}

void timer_value(int n, double *seconds_out, double *starts_out)
{
    reset_check();
    if (n < 1 || n > TIMER_COUNT) {
        *seconds_out = missing_double(0);
        *starts_out = missing_double(0);
        return;
    }
    *seconds_out = timers.seconds[n - 1];
    *starts_out = (double)starts_of(n - 1);
}

int cmd_timer(int)
{
    reset_check();
    parse_ctx *pc = &interp.parse;
    char sub[11];
    std::snprintf(sub, sizeof sub, "%s", tok_next(pc, TOK_SEP_COMMAND));
    int number = -1;
    const char *t = tok_next(pc, TOK_SEP_COMMAND);
    if (t[0] != '\0') {
        if (int_text_check(t) != 0) return err_report(198);
        long long v = std::strtoll(t, nullptr, 10);
        if (v < 1 || v > TIMER_COUNT) return err_report(198);
        number = (int)v;
        if (tok_next(pc, TOK_SEP_COMMAND)[0] != '\0') return err_report(198);
    }
    if (std::strcmp(sub, "clear") == 0) {
        timer_clear(number);
        return 0;
    }
    if (std::strcmp(sub, "on") == 0 || std::strcmp(sub, "off") == 0) {
        if (number < 0) return err_report(198);
        if (sub[1] == 'n')
            timer_on(number);
        else
            timer_off(number);
        return 0;
    }
    if (std::strcmp(sub, "list") != 0) return err_report(198);
    const int first = number < 0 ? 1 : number, last = number < 0 ? TIMER_COUNT : number;
    for (int k = first; k <= last; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "t%d", k);
        ret_drop(name);
        std::snprintf(name, sizeof name, "nt%d", k);
        ret_drop(name);
        const uint64_t starts = starts_of(k - 1);
        if (starts == 0) continue;
        const double secs = timers.seconds[k - 1];
        std::snprintf(name, sizeof name, "t%d", k);
        ret_set_scalar(name, secs, RESULT_VISIBLE);
        std::snprintf(name, sizeof name, "nt%d", k);
        ret_set_scalar(name, (double)starts, RESULT_VISIBLE);
        char line[128];
        std::snprintf(line, sizeof line, " %3d: %9.2f /%9.0f = %12.4f\n", k, secs, (double)starts,
                      secs / (double)starts);
        if (disp_text(line)) return interp.break_flag;
    }
    return 0;
}
