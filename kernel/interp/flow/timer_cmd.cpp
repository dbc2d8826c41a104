// timer clear|on|off|list [#]: the stopwatch timers from the command line;
// list leaves r(t#) and r(nt#) of each timer started.
#include "kernel/interp/commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/timers.h"
#include "kernel/output/text/disp.h"

int cmd_timer(int)
{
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
        double secs = 0, starts = 0;
        timer_value(k, &secs, &starts);
        if (starts == 0) continue;
        std::snprintf(name, sizeof name, "t%d", k);
        ret_set_scalar(name, secs, RESULT_VISIBLE);
        std::snprintf(name, sizeof name, "nt%d", k);
        ret_set_scalar(name, starts, RESULT_VISIBLE);
        char line[128];
        std::snprintf(line, sizeof line, " %3d: %9.2f /%9.0f = %12.4f\n", k, secs, starts,
                      secs / starts);
        if (disp_text(line)) return interp.break_flag;
    }
    return 0;
}
