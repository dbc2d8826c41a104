#include "kernel/interp/registration.h"

#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/flow/brace_block.h"
#include "kernel/interp/flow/command_reset.h"
#include "kernel/interp/parse/syntax_cmd.h"
#include "kernel/interp/settings/kernel_settings.h"
#include "kernel/interp/settings/startup_levels.h"

namespace {

bool di_g_on()
{
    return ksettings.di_g != 0;
}

}  // namespace

void interp_register()
{
    settings_startup_register();
    dispatch_hook.reset_language = command_reset_language;
    dispatch_hook.syntax_parse = syntax_run_parse;
    dispatch_hook.di_g_on = di_g_on;
    dispatch_hook.brace_block = cmd_brace_block;
}
