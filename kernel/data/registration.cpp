#include "kernel/data/registration.h"

#include "kernel/expr/dates/bcal.h"
#include "kernel/data/copies/postfile_cmd.h"
#include "kernel/data/copies/s57_cmd.h"
#include "kernel/data/copies/snapshot_cmd.h"
#include "kernel/data/discard_all.h"
#include "kernel/data/show/display_cmd.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/data/commands.h"
#include "kernel/data/copies/preserve_restore.h"
#include "kernel/data/genrep/by_cmd.h"
#include "kernel/data/sort/sort_cmd.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/run_hooks.h"
#include "kernel/interp/macros/macro_hooks.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/nobj_reload.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/matrix/matrix_hooks.h"
#include "kernel/programs/programs_hooks.h"

namespace {

int shut_files(shutdown_run &run)
{
    if (run.level >= 20) {
        postfile_close_all();
        snapshot_erase(1);
        s57_stream_close();
    }
    return 0;
}

// preserve's part of a level of the runner: the unit's own slot, the
// restore of what it preserved, the caller's slot back.
int32_t level_preserve_enter()
{
    const int32_t caller = preserve_st.slot;
    preserve_st.slot = -1;
    return caller;
}

int level_preserve_restore()
{
    return preserve_st.slot != -1 ? cmd_restore(RESTORE_PLAIN) : 0;
}

void level_preserve_leave(int32_t caller_slot)
{
    preserve_st.slot = caller_slot;
}

// The display macro function: the display command's output into out.
int display_macfn(parse_ctx *, const char *, char *out)
{
    display_target t{out, mac_capacity()};
    return display_run(&t, 0);
}

}  // namespace

void data_register()
{
    settings_hook.discard_all = discard_all;
    matrix_hook.sort_index_by_vars = sort_index_by_vars;
    programs_hook.observation_base = display_observation_base;
    shutdown_pieces[SHUT_FILES] = shut_files;
    nobj_reload_hook.calendar_layout = bcal_layout;
    run_hook.by_enter = by_enter_program;
    run_hook.preserve_enter = level_preserve_enter;
    run_hook.preserve_restore = level_preserve_restore;
    run_hook.preserve_leave = level_preserve_leave;
    run_hook.sortpreserve_begin = sortpreserve_begin;
    run_hook.sortpreserve_end = sortpreserve_end;
    macfn_pieces[MACFN_DISPLAY] = display_macfn;
}
