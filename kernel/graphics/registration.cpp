/*
 * Connects the graphics code to the rest of the kernel by storing functions in hook structs and
 * piece tables declared by other areas. graphics_register fills these slots and calls
 * serset_fn_install; the stored functions do their work later, when they are called through the
 * slot. Code that reaches graphics through a hook therefore depends on this registration having
 * run first. Short lambdas adapt a call where the slot's signature or result differs from the
 * graphics function behind it, and shut_graphs does the teardown at shutdown.
 */
#include "kernel/graphics/registration.h"

#include "kernel/data/data_hooks.h"
#include "kernel/docs/docs_hooks.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/draw/d2d_load.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/export/gr_jitter.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/serset/serset_builtins.h"
#include "kernel/graphics/gdi/gdi_query.h"
#include "kernel/graphics/screen/graph_text_width.h"
#include "kernel/graphics/semcanvas/sem_host.h"
#include "kernel/graphics/serset/serset_query.h"
#include "kernel/interp/macros/macro_hooks.h"
#include "kernel/graphics/legacy/gph_cmd.h"
#include "kernel/interp/flow/run_hooks.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/graphics/serset/serset_stream.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/output/output_hooks.h"
#include "kernel/programs/programs_hooks.h"

namespace {

// Kept graphs, the device of graphics-off drawing and their drawing state
// go before the sersets.
int shut_graphs(shutdown_run &run)
{
    // Below level 16 nothing is released and the piece still returns 0.
    if (run.level >= 16) {
        gr_device_free_all();
        gr_device_free(gr_static_device_if_made());
        // The current serset goes first; the loop then tries each number from 0 to 1999 without
        // asking whether it is in use.
        serset_drop_current();
        for (int n = 0; n < 2000; ++n)
            serset_drop(n);
    }
    return 0;
}

}  // namespace

void graphics_register()
{
    docs_hook.new_graphs_start = gr_new_graph_list_start;
    docs_hook.new_graphs_stop = gr_new_graph_list_stop;
    docs_hook.new_graphs = gr_new_graph_list;
    data_hook.discard_sersets = serset_drop_all;
    data_hook.sem_builder_open = [] { return sem_host_open_count() > 0; };
    data_hook.discard_graphs = [] {
        gr_close_current();
        graph_windows_discard();
        graph_tempfile_discard();
    };
    // The value leaves through x, and the return code tells the caller to read it as a number.
    creturn_pieces[CRETURN_JITTERSEED] = [](const char **, double *x) {
        *x = jitter_seed_new();
        return static_cast<int>(CRETURN_NUMBER);
    };
    set_pieces[SET_GRAPHICS] = set_graphics;
    settings_hook.d2d_load = gui_d2d_load;
    output_hook.graph_text_width = graph_text_width;
    programs_hook.serset_file_write = serset_file_write;
    programs_hook.serset_file_read = serset_file_read;
    shutdown_pieces[SHUT_GRAPHS] = shut_graphs;
    serset_fn_install();
    run_hook.gph_level_end = gph_level_end;
    macro_hook.gdi_query = gr_query_param;
    macro_hook.gedi_query = gedi_query;
    macro_hook.sedi_query = sedi_query;
    macfn_pieces[MACFN_SERSET] = [](parse_ctx *pc, const char *, char *out) { return serset_query_points(pc, out); };
}
