#include "kernel/data/registration.h"

#include "kernel/expr/dates/bcal.h"
#include "kernel/data/copies/postfile_cmd.h"
#include "kernel/data/copies/s57_cmd.h"
#include "kernel/data/copies/snapshot_cmd.h"
#include "kernel/data/discard_all.h"
#include "kernel/data/show/display_cmd.h"
#include "kernel/data/sort/sort_index.h"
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

}  // namespace

void data_register()
{
    settings_hook.discard_all = discard_all;
    matrix_hook.sort_index_by_vars = sort_index_by_vars;
    programs_hook.observation_base = display_observation_base;
    shutdown_pieces[SHUT_FILES] = shut_files;
    nobj_reload_hook.calendar_layout = bcal_layout;
}
