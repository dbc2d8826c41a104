// The settings a unit of lines keeps to itself, saved and put back by the
// do-file runner around every unit but an included file.
#include "kernel/interp/settings/unit_settings.h"

#include <cstring>
#include <new>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/settings_interface.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/kmcl/kmcl_stream.h"

int unit_settings_save(unit_settings *out)
{
    out->more_setting = settings_iface.more;
    out->more = interp.more;
    out->rng_kind = ksettings.rng_kind;
    out->buildfvinfo = set_shared.buildfvinfo;
    out->coeftabresults = set_shared.coeftabresults;
    out->expr_revar = set_shared.expr_revar;
    out->fvtrack = perm_settings.fvtrack;
    out->emptycells = perm_settings.emptycells;
    out->marginscmd = set_shared.marginscmd;
    std::memcpy(out->function_locale, function_locale, sizeof out->function_locale);
    out->function_locale[FUNCTION_LOCALE_MAX] = '\0';
    try {
        out->prefix = setv.prefix;
        out->marginsatvars = setv.marginsatvars;
        out->marginsdxvars = setv.marginsdxvars;
        out->marginsmvars = setv.marginsmvars;
        out->marginsrevars = setv.marginsrevars;
    } catch (const std::bad_alloc &) {
        return 909;
    }
    return 0;
}

void unit_settings_restore(unit_settings *saved)
{
    // set more compares with the stored setting, so both go back together:
    // a later `set more on` must find the setting as c(more) shows it.
    settings_iface.more = saved->more_setting;
    if (interp.more != saved->more) {
        interp.more = saved->more;
        if (interp.results_stream)
            interp.results_stream->more_enabled = interp.more;
    }
    ksettings.rng_kind = saved->rng_kind;
    set_shared.buildfvinfo = saved->buildfvinfo;
    set_shared.coeftabresults = saved->coeftabresults;
    set_shared.expr_revar = saved->expr_revar;
    perm_settings.fvtrack = saved->fvtrack;
    perm_settings.emptycells = saved->emptycells;
    set_shared.marginscmd = saved->marginscmd;
    std::memcpy(function_locale, saved->function_locale, sizeof saved->function_locale);
    setv.prefix.swap(saved->prefix);
    setv.marginsatvars.swap(saved->marginsatvars);
    setv.marginsdxvars.swap(saved->marginsdxvars);
    setv.marginsmvars.swap(saved->marginsmvars);
    setv.marginsrevars.swap(saved->marginsrevars);
}
