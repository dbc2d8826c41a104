// Settings bound directly to their values.
#include "kernel/interp/settings/settings_bound.h"

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/break_poll.h"

// Gives each setting a handler without arguments that reads its value from interp.parse and stores
// it in settings_bound or in the structure that owns it. The on/off settings share plain, and the
// 16-bit numbers share bounded; the remaining numbers call set_int_arg themselves. In the numeric
// handlers a non-zero code is returned before anything is stored, so a refused number leaves the
// old value.
settings_bound_state settings_bound;

namespace {

int plain(uint8_t *flag) { return set_on_off(&interp.parse, flag, 1); }

// An integer with nothing after it; outside the 16-bit range 1000, then the
// range check under the setting's name.
int bounded(const char *word, int32_t *field, int flags, int low, int high)
{
    int32_t n = 0, n16 = 0;
    if (int rc = set_int_arg(&n, &n16, SET_INT_LAST | flags))
        return rc;
    // The check and the store both use n16; n is only filled in along the way.
    if (int rc = int_range_check(word, n16, low, high))
        return rc;
    *field = n16;
    return 0;
}

}  // namespace

int set_beep() { return plain(&line_input.beep); }
int set_bmat() { return plain(&settings_bound.bmat); }
// This is the flag gate_open tests, so turning it on makes rows such as tol known to the next set
// command.
int set_debug() { return plain(&interp.debug); }
int set_di_g() { return plain(&ksettings.di_g); }
int set_dlgautoload() { return plain(&settings_bound.dlgautoload); }
int set_excelxlsxlargefile() { return plain(&settings_bound.excelxlsxlargefile); }
int set_getsockopt() { return plain(&setv.getsockopt); }
int set_guixeqcmd() { return plain(&setv.guixeqcmd); }
int set_graphexttext() { return plain(&interp.graphexttext); }
int set_java_debugger() { return plain(&setv.java_debugger); }
int set_java_jconsole() { return plain(&setv.java_jconsole); }
int set_java_http() { return plain(&setv.java_http); }
int set_loghelp() { return plain(&setv.loghelp); }
int set_plot() { return plain(&settings_bound.plot); }
int set_rssmat() { return plain(&settings_bound.rssmat); }
int set_tracecode() { return plain(&setv.tracecode); }
int set_tracetime() { return plain(&setv.tracetime); }
int set_update_oride() { return plain(&ksettings.update_oride); }
int set_dd_showcommand() { return plain(&line_input.dd_showcommand); }
int set_dd_showprompt() { return plain(&line_input.dd_showprompt); }
int set_dd_showresult() { return plain(&settings_bound.dd_showresult); }

int set_pollrate()
{
    int32_t n = 0;
    // SET_INT_NO16 goes with a null second pointer: the full 32-bit number is used.
    if (int rc = set_int_arg(&n, nullptr, SET_INT_LAST | SET_INT_NO16))
        return rc;
    winpoll.pollrate[0] = n;
    // Ten times the first rate, held at INT32_MAX because the product could overflow: 214748364
    // gives 2147483640, while 214748365 gives 2147483647.
    winpoll.pollrate[1] = n > INT32_MAX / 10 ? INT32_MAX : 10 * n;
    return 0;
}

int set_polltime()
{
    int32_t n = 0;
    if (int rc = set_int_arg(&n, nullptr, SET_INT_LAST | SET_INT_NO16))
        return rc;
    winpoll.polltime = (uint32_t)n;
    return 0;
}

int set_textsize()
{
    return bounded("textsize", &setv.textsize, SET_INT_NEGATIVE | SET_INT_ZERO, 1, 400);
}

int set_unlinktimeout() { return bounded("unlinktimeout", &file_layer.unlinktimeout, SET_INT_ZERO, 0, 5000); }
int set_postunlinktimeout()
{
    return bounded("postunlinktimeout", &file_layer.postunlinktimeout, SET_INT_ZERO, 0, 5000);
}

int set_result_refresh_rate()
{
    int32_t n = 0;
    // SET_INT_LAST is left out here, unlike in the other numbers, so this step does not insist
    // that the command ends after the number.
    if (int rc = set_int_arg(&n, nullptr, SET_INT_NO16))
        return rc;
    if (int rc = int_range_check("result_refresh_rate", n, 1, 120))
        return rc;
    return set_keep_value("result_refresh_rate", &perm_settings.result_refresh_rate, n);
}

int set_seed0()
{
    int32_t n = 0;
    // No range check follows, so the number goes to math_set_seed0 as read.
    if (int rc = set_int_arg(&n, nullptr, SET_INT_LAST | SET_INT_NEGATIVE | SET_INT_ZERO | SET_INT_NO16))
        return rc;
    math_set_seed0(n);
    return 0;
}

// Passes 0 where plain passes 1, so it cannot share that helper.
int set_dlgcert() { return set_on_off(&interp.parse, &settings_bound.dlgcert, 0); }
