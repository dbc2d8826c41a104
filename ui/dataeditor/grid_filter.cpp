// The grid's filters as seen by the rest of the grid (see the header).
#include "ui/dataeditor/grid_filter.h"

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"

int64_t dataed_row_obs(DataGrid *g, int64_t r)
{
    if (r < 1) return 0;
    if (!g->obs_filtered || !g->row_obs) return r;
    if (r <= g->n_rows) return g->row_obs[r - 1];
    return r + (int64_t)dsa_sys.mirror.N - g->n_rows;
}

int dataed_parse_command(DataGrid *g)
{
    if (ksettings.batch_mode) return 8002;
    g->colmap->cb.show_all(g->colmap);
    g->vars_filtered = 0;
    return 0;
}

void dataed_set_obs_filter(DataGrid *, const char *, const char *) {}
void dataed_apply_obs_filter(DataGrid *g) { g->filter_stale = 0; }
void dataed_set_var_filter(DataGrid *, const char *, int) {}
void dataed_hide_selected_vars(DataGrid *) {}
void dataed_keep_selected_vars(DataGrid *) {}

bool dataed_var_passes_filter(DataGrid *g, const char *name)
{
    return !g->vars_filtered || g->colmap->cb.is_shown(g->colmap, name);
}

void dataed_clear_filters(DataGrid *g, const char *)
{
    g->obs_filtered = 0;
    g->vars_filtered = 0;
    g->if_text[0] = g->in_text[0] = g->filter_text[0] = '\0';
    g->n_rows = g->laid_out_rows = (int64_t)dsa_sys.mirror.N;
    g->colmap->cb.show_all(g->colmap);
    dataed_refresh_now(g, 15, nullptr, 1);
}
