/*
 * Plugs the document processor into the executor through the line and run hooks; two small
 * adapters fix the unused arguments and settle when a code stops the run.
 */
#include "kernel/docs/registration.h"

#include "kernel/docs/dyndoc.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/flow/run_hooks.h"

namespace {

void dyndoc_line(void *source, int flag, dd_state *doc)
{
    dyndoc_process_line(source, flag, 0, 0, doc);
}

// The processor's code when it stops the document; 0 to go on.
int dyndoc_stop(const dd_state *doc)
{
    int rc = dyndoc_state_rc(doc);
    // An error code with continue set yields 0.
    return rc != 0 && !dyndoc_state_continue(doc) ? rc : 0;
}

}  // namespace

void docs_register()
{
    line_hook.dyndoc_line = dyndoc_line;
    line_hook.dyndoc_stop = dyndoc_stop;
    run_hook.dyndoc_command_begin = dyndoc_html_command_begin;
    run_hook.dyndoc_command_end = dyndoc_html_command_end;
}
