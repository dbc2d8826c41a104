#include "kernel/interp/registration.h"

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/flow/brace_block.h"
#include "kernel/interp/flow/command_reset.h"
#include "kernel/interp/help/help_lookup.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/parse/syntax_cmd.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/startup_levels.h"
#include "kernel/output/kmcl/renderer_sources.h"

namespace {

bool di_g_on()
{
    return ksettings.di_g != 0;
}

bool update_oride_on()
{
    return ksettings.update_oride != 0;
}

// The variables a command made beyond those committed before it.
void drop_vars_after(int32_t count)
{
    dsa_store *store = dsa_sys.cur;
    if (store && (int64_t)dsa_sys.mirror.K > (int64_t)count)
        dsa_drop_vars_after(store, (uint32_t)count, 0);
}

}  // namespace

void interp_register()
{
    renderer_sources.help_alias = help_alias_lookup;
    renderer_sources.c_value_text = creturn_value_text;
    settings_startup_register();
    dispatch_hook.reset_language = command_reset_language;
    dispatch_hook.syntax_parse = syntax_run_parse;
    dispatch_hook.di_g_on = di_g_on;
    dispatch_hook.update_oride_on = update_oride_on;
    dispatch_hook.brace_block = cmd_brace_block;
    line_hook.expand_line = mac_expand_line;
    line_hook.drop_vars_after = drop_vars_after;
}
