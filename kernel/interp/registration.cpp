/*
 * Connects the interpreter to the layers that call back into it, by storing its functions and the
 * addresses of some settings in their hook tables. interp_register fills the renderer, dispatcher
 * and line hooks, and hands the expression services to a helper. The small functions here adapt
 * settings and dataset calls to the signatures those tables expect.
 */
#include "kernel/interp/registration.h"

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/expr_services.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/flow/brace_block.h"
#include "kernel/interp/flow/command_reset.h"
#include "kernel/interp/help/help_lookup.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/parse/abbrev_builtin.h"
#include "kernel/interp/parse/syntax_cmd.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/startup_levels.h"
#include "kernel/output/kmcl/renderer_sources.h"

namespace {

// Reads the setting at each call, so a change made after registration takes effect at once.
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

// The value of a variable under a time-series operator's canonical text,
// for the evaluator; "." when the text is no operator.
double ts_value(const char *op, int var, int64_t obs)
{
    ts_operator parsed;
    return ts_op_reread(&parsed, op) ? 0x1p1023 : ts_op_value_mt(&parsed, var, obs);
}

// The services the expression language takes from the parser and the
// settings.
void expr_services_register()
{
    expr_services.c_value = creturn_value;
    expr_services.ts_load = ts_load_tsset;
    expr_services.find_revar = tsfv_find_revar;
    expr_services.ts_value = ts_value;
    // Addresses are stored here, not values, so the evaluator sees later changes to these
    // settings.
    expr_services.expr_revar = &set_shared.expr_revar;
    expr_services.irngalways64 = &set_shared.irngalways64;
    expr_services.set_separators = SET_SEP_FULL;
    expr_services.set_number_separators = SET_SEP_NUM;
    abbrev_fn_install();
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
    expr_services_register();
}
