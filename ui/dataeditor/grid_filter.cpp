// The grid's filters (see the header).
#include "ui/dataeditor/grid_filter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "include/korva/host/data_editor.h"
#include "include/korva/host/dataset.h"
#include "include/korva/host/memory.h"
#include "include/korva/host/session.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/msgbox/gui_msgbox.h"

const char DATAED_TOO_LONG_TEXT[] = "expression too long in this context; expression ignored\n";

namespace {

constexpr int LEVEL_ERROR = 3;

int64_t n_obs() { return (int64_t)host_data_shown_nobs(); }

void too_long() { host_session_print_at(LEVEL_ERROR, DATAED_TOO_LONG_TEXT); }

void clear_texts(DataGrid *g) { g->if_text[0] = g->in_text[0] = g->filter_text[0] = '\0'; }

void drop_rows(DataGrid *g)
{
    host_mem_free(g->row_obs);
    g->row_obs = nullptr;
    g->row_obs_cap = 0;
}

void no_memory(DataGrid *g)
{
    gui_msgbox(GUI_MB_ERROR, nullptr, "Unable to obtain memory for filter.", "The filter will be ignored.", nullptr);
    clear_texts(g);
}

void collapse_selection(DataGrid *g)
{
    if (g->sel->cb.kind(g->sel) != GSEL_CELL) g->sel->cb.set_cell(g->sel, g->cur_row, g->cur_col);
}

// The row list for a range of len observations: the old one while it is
// neither too short nor more than a twentieth too long, else a new one of
// exactly len entries. False when no block could be had.
bool rows_for(DataGrid *g, int64_t len)
{
    const int64_t c = g->row_obs_cap;
    if (g->row_obs && len - 1 < c && len >= (int64_t)(0.95 * (double)c)) return true;
    drop_rows(g);
    g->row_obs = static_cast<int64_t *>(host_mem_alloc(sizeof(int64_t) * (size_t)len));
    if (!g->row_obs) return false;
    g->row_obs_cap = len;
    return true;
}

// The row list for the filter's range of len observations (rows_for),
// null when no block could be had.
int64_t *filter_rows_for(void *grid, int64_t len)
{
    DataGrid *g = static_cast<DataGrid *>(grid);
    return rows_for(g, len) ? g->row_obs : nullptr;
}

void set_columns_state(DataGrid *g)
{
    g->vars_filtered = (int64_t)gcm_count(g->colmap) != dataed_var_total();
}

void apply_var_filter(DataGrid *g, const char *names, int count, bool keep_pane);

// The names (129-byte slots) of the shown columns that are selected (keep)
// or not (hide), and the variable filter set from them.
void filter_from_selection(DataGrid *g, bool keep)
{
    const GridSelection *s = g->sel;
    const int32_t count = dataed_col_count(g);
    if (s->cb.kind(s) != GSEL_COLUMNS || s->last_col > count) return;
    std::vector<char> names;
    int n = 0;
    for (int32_t c = 1; c <= count; ++c) {
        if (s->cb.col_selected(s, c) != keep) continue;
        const char *name = gcm_name(g->colmap, c - 1);
        if (g->vars_filtered && !dataed_var_passes_filter(g, name)) continue;
        names.resize((size_t)(n + 1) * GCM_NAME_SLOT, '\0');
        std::strncpy(names.data() + (size_t)n * GCM_NAME_SLOT, name, GCM_NAME_SLOT - 1);
        ++n;
    }
    apply_var_filter(g, names.data(), n, true);
}

}  // namespace

int64_t dataed_var_total()
{
    int64_t all = 0;
    for (int32_t v = 1, k = host_data_var_count(); v <= k; ++v)
        all += std::strcmp(host_data_var_name_ref(v), "(e)") != 0;
    return all;
}

int64_t dataed_row_obs(DataGrid *g, int64_t r)
{
    if (r < 1) return 0;
    if (!g->obs_filtered || !g->row_obs) return r;
    if (r <= g->n_rows) return g->row_obs[r - 1];
    // Through the list's own count: observations a command has added since
    // do not shift the rows below it until the filter is evaluated again.
    return r + g->row_obs_nobs - g->n_rows;
}

int dataed_parse_command(DataGrid *g)
{
    if (host_session_batch()) return 8002;
    host_browse_args args;
    if (int rc = host_de_browse_args(&args)) return rc;
    clear_texts(g);
    // A text is kept whole or not at all, and never dropped unsaid.
    std::string if_text, in_text;
    if (!args.if_exp.empty()) {
        if (args.if_exp.size() + 3 < (size_t)DATAED_IF_TEXT) if_text = "if " + args.if_exp;
        else too_long();
    }
    if (args.has_in) {
        if (args.in_range.size() + 3 < (size_t)DATAED_IN_TEXT) in_text = "in " + args.in_range;
        else too_long();
    }
    if (!args.vars.empty())
        g->colmap->cb.from_command_varlist(g->colmap, args.vars.data(), (int)args.vars.size());
    else
        g->colmap->cb.show_all(g->colmap);
    g->show_labels = args.show_labels ? 1 : 0;
    set_columns_state(g);
    if (!if_text.empty() || !in_text.empty()) dataed_set_obs_filter(g, if_text.c_str(), in_text.c_str());
    return 0;
}

void dataed_set_obs_filter(DataGrid *g, const char *if_text, const char *in_text)
{
    if (g->filtering) return;
    if (!if_text) if_text = "";
    if (!in_text) in_text = "";
    const size_t li = std::strlen(if_text), ln = std::strlen(in_text);
    if (li < (size_t)DATAED_IF_TEXT) std::memcpy(g->if_text, if_text, li + 1);
    else {
        g->if_text[0] = '\0';
        too_long();
    }
    if (ln < (size_t)DATAED_IN_TEXT) std::memcpy(g->in_text, in_text, ln + 1);
    else {
        g->in_text[0] = '\0';
        too_long();
    }
    std::string f = g->if_text;
    if (!f.empty() && g->in_text[0]) f += ' ';
    f += g->in_text;
    std::memcpy(g->filter_text, f.c_str(), f.size() + 1);
    dataed_apply_obs_filter(g);
    dataed_refresh_now(g, 7, nullptr, 1);
}

void dataed_apply_obs_filter(DataGrid *g)
{
    if (g->filtering) return;
    g->filtering = 1;
    // The host's idle work first, until it has none left.
    if (!g->creating) host_session_idle_work();
    dataed_eval_obs_filter(g);
    if (!g->creating) {
        if (g->cur_row > g->n_rows + g->visible_rows) g->cur_row = std::max<int64_t>(g->n_rows, 1);
        dataed_show_current(g);
    }
    collapse_selection(g);
    dataed_redraw(g);
    g->filter_stale = 0;
    g->filtering = 0;
}

int dataed_eval_obs_filter(DataGrid *g)
{
    g->remembered_obs = dataed_row_obs(g, g->cur_row);
    g->n_rows = g->laid_out_rows = n_obs();
    g->obs_filtered = 0;
    if (!g->filter_text[0]) {
        drop_rows(g);
        g->cur_row = std::max<int64_t>(g->remembered_obs, 1);
        return 0;
    }
    int64_t kept = 0;
    int found = HOST_FILTER_ALL;
    const int rc = host_de_filter_rows(g->filter_text, filter_rows_for, g, &kept, &found);
    if (rc != 0) return rc;
    if (found == HOST_FILTER_NO_MEMORY) {
        no_memory(g);
    } else if (found == HOST_FILTER_KEPT) {
        g->n_rows = g->laid_out_rows = kept;
        g->row_obs_nobs = n_obs();
        g->obs_filtered = 1;
        // The remembered observation stays current when it passes.
        if (kept == 0 || g->row_obs[kept - 1] < g->remembered_obs) {
            g->cur_row = 1;
        } else {
            const int64_t *it = std::lower_bound(g->row_obs, g->row_obs + kept, g->remembered_obs);
            g->cur_row = *it == g->remembered_obs ? (it - g->row_obs) + 1 : 1;
        }
    } else {
        drop_rows(g);
    }
    return 0;
}

bool dataed_extend_obs(DataGrid *g, int64_t count)
{
    const int64_t n = n_obs();
    if (n >= count) return true;
    if (host_de_extend_obs(count) != 0) return false;
    if (!g->obs_filtered || !g->row_obs) return true;
    const int64_t rows = g->n_rows + (count - n);
    if (rows > g->row_obs_cap) {
        auto *grown = static_cast<int64_t *>(host_mem_alloc(sizeof(int64_t) * (size_t)rows));
        if (!grown) {
            no_memory(g);
            drop_rows(g);
            g->obs_filtered = 0;
            g->n_rows = g->laid_out_rows = n_obs();
            return true;
        }
        std::memcpy(grown, g->row_obs, sizeof(int64_t) * (size_t)g->n_rows);
        host_mem_free(g->row_obs);
        g->row_obs = grown;
        g->row_obs_cap = rows;
    }
    for (int64_t o = n + 1; o <= count; ++o) g->row_obs[g->n_rows++] = o;
    g->row_obs_nobs = count;
    g->laid_out_rows = g->n_rows;
    return true;
}

void dataed_set_var_filter(DataGrid *g, const char *names, int count) { apply_var_filter(g, names, count, false); }

namespace {

// The variable filter set from the names: in their own order, or with
// keep_pane the Variables pane's order kept (the selection's Hide and
// Show Only, which Unfilter undoes without moving a column).
void apply_var_filter(DataGrid *g, const char *names, int count, bool keep_pane)
{
    if (keep_pane) gcm_set_shown_names(g->colmap, names, count);
    else g->colmap->cb.set_names(g->colmap, names, count);
    set_columns_state(g);
    const int32_t cols = dataed_col_count(g);
    if (g->cur_col > cols) g->cur_col = std::max(1, cols - g->visible_cols);
    g->left_col = std::min(dataed_first_col_for(g, g->cur_col), std::max(cols, 1));
    g->sel->cb.set_cell(g->sel, g->cur_row, g->cur_col);
    if (g->live_filter) dataed_apply_obs_filter(g);
    else g->filter_stale = 1;
    dataed_refresh_now(g, 3, nullptr, 0);
}

}  // namespace

void dataed_hide_selected_vars(DataGrid *g) { filter_from_selection(g, false); }
void dataed_keep_selected_vars(DataGrid *g) { filter_from_selection(g, true); }

bool dataed_var_passes_filter(DataGrid *g, const char *name)
{
    return !g->vars_filtered || g->colmap->cb.is_shown(g->colmap, name);
}

void dataed_clear_filters(DataGrid *g, const char *)
{
    g->obs_filtered = 0;
    g->vars_filtered = 0;
    clear_texts(g);
    g->n_rows = g->laid_out_rows = n_obs();
    g->colmap->cb.show_all(g->colmap);
    dataed_refresh_now(g, 15, nullptr, 1);
}
