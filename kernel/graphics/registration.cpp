#include "kernel/graphics/registration.h"

#include "kernel/data/data_hooks.h"
#include "kernel/docs/docs_hooks.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gdi/gdi_cmd.h"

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
}
