// Program lookup in the named-object store. Programs are defined by the
// program command and by ado-files; until file scopes are kept, every
// program is global and the scope does not narrow the search.
#include "kernel/programs/program_lookup.h"

#include "kernel/interp/interp_state.h"
#include "kernel/interp/nobj_store.h"
#include "kernel/output/disp.h"

namespace {
constexpr int KIND_PLUGIN = 31;
}

void *program_find(const char *name, const char *scope, int flag, int *kind_out)
{
    (void)scope;
    (void)flag;
    if (void *p = nobj_find(name, NOBJ_PROGRAM, nullptr)) {
        if (kind_out)
            *kind_out = NOBJ_PROGRAM;
        return p;
    }
    if (void *p = nobj_find(name, KIND_PLUGIN, nullptr)) {
        if (kind_out)
            *kind_out = KIND_PLUGIN;
        return p;
    }
    return nullptr;
}

void *program_find_visible(const char *name, const char *scope, int *kind_out)
{
    return program_find(name, scope, 1, kind_out);
}

int plugin_invoke(void *record_copy, int kind, int a, int b)
{
    // No native plug-in can be loaded on this host yet: a plug-in record
    // has no entry point to call.
    (void)record_copy;
    (void)kind;
    (void)a;
    (void)b;
    return 199;
}

void trace_print_line(int expanded)
{
    // Trace lines show the line in the text style behind "- " (as read) or
    // "= " (after expansion).
    uint8_t saved = interp.output_level;
    interp.output_level = 1;
    disp_text(expanded ? "= " : "- ");
    disp_text(interp.cmdline + (interp.cmdline[0] == ' ' ? 1 : 0));
    disp_newline();
    interp.output_level = saved;
}

void update_check_prompt(int *shown)
{
    // The terminal host does not check for updates at start.
    if (shown)
        *shown = 0;
}

void window_title_update(int force)
{
    // The terminal host has no main window title.
    (void)force;
}
