#include "kernel/java/registration.h"

#include "kernel/interp/settings/startup_levels.h"
#include "kernel/java/geturi_builtin.h"
#include "kernel/java/java_bridge.h"
#include "kernel/java/javacall.h"
#include "kernel/programs/programs_hooks.h"

namespace {

void update_restart()
{
    java.update_in_progress = 1;
}

}  // namespace

void java_register()
{
    programs_hook.java_discard = [] { javacall_discard(); };
    startup_switch_hook.update_restart = update_restart;
    geturi_fn_install();
}
