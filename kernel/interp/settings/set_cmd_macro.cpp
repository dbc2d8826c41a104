// Setting values for the set macro function.
#include "kernel/interp/settings/set_cmd_macro.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/settings_interface.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/host_services.h"

namespace {

bool more_follows(parse_ctx *pc) { return tok_next(pc, SET_SEP_FULL)[0] != '\0'; }

// A fixed text, nothing may follow.
int fixed_text(parse_ctx *pc, char *out, const char *text)
{
    if (more_follows(pc))
        return err_report(198);
    std::strcpy(out, text);
    return 0;
}

// The state text of a generator: 1 kiss32, 2 mt64, 3 mt64s, 0 the one in
// force.
int state_text(parse_ctx *pc, char *out, int generator)
{
    if (more_follows(pc))
        return err_report(198);
    char buf[MT64S_STATE_LEN + 1] = {};
    generator = rng_resolve(generator);
    const char *s = generator == 1 ? kiss32_state_string(buf)
                  : generator == 2 ? mt64_state_string(buf)
                                   : mt64s_state_string(buf);
    std::strcpy(out, s);
    return 0;
}

// set display/log under version 6: the next word is linesize or pagesize.
int old_display(parse_ctx *pc, char *out)
{
    std::string w = tok_next(pc, SET_SEP_FULL);
    if (w == "linesize")
        return setting_int_text(pc, out, interp.linesize);
    if (w == "pagesize")
        return setting_int_text(pc, out, interp.pagesize);
    return err_report(198);
}

}  // namespace

int setting_int_text(parse_ctx *pc, char *out, int value)
{
    if (more_follows(pc))
        return err_report(198);
    std::sprintf(out, "%d", value);
    return 0;
}

int setting_onoff_text(parse_ctx *pc, char *out, int flag)
{
    if (more_follows(pc))
        return err_report(198);
    std::strcpy(out, flag ? "on" : "off");
    return 0;
}

int macfn_log_removed()
{
    interp.output_level = 3;
    disp_set_style();
    disp_kmcl("{p}The :log extended macro function works under version\n"
              "control but has been removed from Korva 7.  Modern\n"
              "programs obtain information about the current log using\n"
              "the returned values from the\n"
              "{help log} and {help cmdlog} commands.\n"
              "{p_end}\n");
    return 198;
}

int setting_value_text(parse_ctx *pc, char *out)
{
    out[0] = '\0';
    const char *t = tok_next(pc, SET_SEP_FULL);
    if (!*t)
        return err_report(198);
    const std::string n = t;
    const perm_settings_state &p = perm_settings;
    if (n == "adosize") return setting_int_text(pc, out, ado.adosize);
    if (n == "beep") return setting_onoff_text(pc, out, line_input.beep);
    if (n == "graphics") return setting_onoff_text(pc, out, set_shared.graphics);
    if (n == "graphexttext") return setting_onoff_text(pc, out, interp.graphexttext);
    if (n == "matsize") return setting_int_text(pc, out, ksettings.matsize);
    if (n == "kavucache") return setting_int_text(pc, out, p.kavucache);
    if (n == "maxiter") return setting_int_text(pc, out, p.maxiter);
    // The value set more holds (0 on, 1 off, or an old pause count), so
    // that set more `: set more' puts back what a program saved.
    if (n == "more") return setting_int_text(pc, out, settings_iface.more);
    if (n == "profiling") return setting_onoff_text(pc, out, setv.profiling);
    if (n == "rmsg") return setting_onoff_text(pc, out, interp.rmsg);
    if (n == "textsize") return setting_int_text(pc, out, setv.textsize);
    if (n == "trace") return setting_onoff_text(pc, out, interp.trace);
    if (n == "virtual") return fixed_text(pc, out, "off");
    if (n == "linesize") return setting_int_text(pc, out, interp.linesize);
    if (n == "pagesize") return setting_int_text(pc, out, interp.pagesize);
    if (n == "level" || n == "clevel") {
        char buf[LEVEL_TEXT_SIZE];
        fmt_level_text(buf, n == "level" ? p.cilevel : p.credlevel);
        return fixed_text(pc, out, buf);
    }
    if (n == "type")
        return fixed_text(pc, out, storage_type_name(static_cast<storage_type>(p.type)));
    if (n == "display")
        return interp.version < 700 ? old_display(pc, out) : err_report(198);
    if (n == "log")
        return interp.version < 700 ? old_display(pc, out) : macfn_log_removed();
    if (n == "logtype") return fixed_text(pc, out, p.logtype == 1 ? "text" : "kmcl");
    if (n == "dp") return fixed_text(pc, out, numfmt.dp_comma ? "comma" : "period");
    if (n == "kavufavor") return fixed_text(pc, out, p.kavufavor ? "speed" : "space");
    if (n == "seed" || n == "rngstate") return state_text(pc, out, 0);
    if (n == "seed_kiss32" || n == "rngstate_kiss32") return state_text(pc, out, 1);
    if (n == "seed_mt64" || n == "rngstate_mt64") return state_text(pc, out, 2);
    if (n == "seed_mt64s" || n == "rngstate_mt64s") return state_text(pc, out, 3);
    if (n == "rngstream") return setting_int_text(pc, out, mt64s_streams.stream);
    if (n == "rng") {
        static const char *const words[] = {"default", "kiss32", "mt64", "mt64s"};
        int g = ksettings.rng_kind;
        return fixed_text(pc, out, g >= 1 && g <= 4 ? words[g - 1] : "unknown");
    }
    return err_report(198);
}
