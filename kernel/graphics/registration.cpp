#include "kernel/graphics/registration.h"

#include "kernel/data/data_hooks.h"
#include "kernel/docs/docs_hooks.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/gdi/gdi_query.h"
#include "kernel/graphics/serset/serset_query.h"
#include "kernel/interp/macros/macro_hooks.h"
#include "kernel/graphics/legacy/gph_cmd.h"
#include "kernel/interp/flow/run_hooks.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/interp/core/kernel_startup.h"

namespace {

// Kept graphs, the device of graphics-off drawing and their drawing state
// go before the sersets.
int shut_graphs(shutdown_run &run)
{
    if (run.level >= 16) {
        gr_device_free_all();
        gr_device_free(gr_static_device_if_made());
        serset_drop_current();
        for (int n = 0; n < 2000; ++n)
            serset_drop(n);
    }
    return 0;
}

// The window layer's saved preferences: on the terminal host, the
// translator settings.
int shut_prefs(shutdown_run &run)
{
    if (run.level >= 20)
        prefs_translators_save();
    return 0;
}

}  // namespace

void graphics_register()
{
    docs_hook.new_graphs_start = gr_new_graph_list_start;
    docs_hook.new_graphs_stop = gr_new_graph_list_stop;
    docs_hook.new_graphs = gr_new_graph_list;
    data_hook.discard_graphs = [] {
        gr_close_current();
        graph_window_close("_all");
        graph_tempfile_discard();
    };
    shutdown_pieces[SHUT_GRAPHS] = shut_graphs;
    shutdown_pieces[SHUT_PREFS] = shut_prefs;
    run_hook.gph_level_end = gph_level_end;
    macro_hook.gdi_query = gr_query_param;
    macro_hook.gedi_query = gedi_query;
    macro_hook.sedi_query = sedi_query;
    macfn_pieces[MACFN_SERSET] = [](parse_ctx *pc, const char *, char *out) { return serset_query_points(pc, out); };
}
