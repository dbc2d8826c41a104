/*
 * Looks up the running program with the search that interp.private_lookup selects.
 */
#include "kernel/programs/store/program_lines.h"

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/programs/store/program_store.h"

void *program_find_running(int32_t *line_count)
{
    int kind = 0;
    void *p = interp.private_lookup
                  ? program_find_visible(interp.program_name, interp.program_scope, &kind)
                  : program_find(interp.program_name, interp.program_scope, 1, &kind);
    // On null, line_count is left unwritten, so callers must test the pointer first.
    if (p)
        *line_count = nobj_record(p)->attribute;
    return p;
}
