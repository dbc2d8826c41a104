/*
 * Fills hook pointers and the slots of the query and set tables, through which other areas reach
 * the Java bridge. The restart handler just stores a flag in the shared java state. java_register
 * must run before anything calls through those slots.
 */
#include "kernel/java/registration.h"

#include "kernel/interp/settings/query_cmd.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_levels.h"
#include "kernel/java/geturi_builtin.h"
#include "kernel/java/java_bridge.h"
#include "kernel/java/java_settings.h"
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
    query_panels[QUERY_JAVA] = java_query_panel;
    set_pieces[SET_JAVA_HEAPINIT] = set_java_heapinit;
    set_pieces[SET_JAVA_HEAPMAX] = set_java_heapmax;
    set_pieces[SET_JAVA_VMPATH] = set_java_vmpath;
    geturi_fn_install();
}
