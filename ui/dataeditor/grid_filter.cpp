// The grid's filters (see the header).
#include "ui/dataeditor/grid_filter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/winhost/window/browse_cmd.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/msgbox/gui_msgbox.h"

const char DATAED_TOO_LONG_TEXT[] = "expression too long in this context; expression ignored\n";

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
// Observations evaluated per pass of the filter: the values of one pass
// are held at once, so the work memory does not grow with the dataset.
constexpr int64_t EVAL_CHUNK = 1 << 16;

int64_t n_obs() { return (int64_t)dsa_sys.mirror.N; }

void too_long() { disp_text_at(LEVEL_ERROR, DATAED_TOO_LONG_TEXT); }

std::string trimmed(const char *a, const char *b)
{
    while (a < b && (*a == ' ' || *a == '\t')) ++a;
    while (b > a && (b[-1] == ' ' || b[-1] == '\t')) --b;
    return std::string(a, b);
}

void clear_texts(DataGrid *g) { g->if_text[0] = g->in_text[0] = g->filter_text[0] = '\0'; }

void drop_rows(DataGrid *g)
{
    mem_free(g->row_obs);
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
    g->row_obs = static_cast<int64_t *>(mem_alloc(sizeof(int64_t) * (size_t)len));
    if (!g->row_obs) return false;
    g->row_obs_cap = len;
    return true;
}

// Appends to row_obs the observations first..last for which the condition
// holds (every one without a condition); false on Break.
bool keep_passing(syntax_ctx *sc, int64_t first, int64_t last, int64_t *kept, int64_t *row_obs)
{
    compiled_expr *cond = sc->has_if ? sc->if_expr : nullptr;
    if (!cond) {
        for (int64_t o = first; o <= last; ++o) row_obs[(*kept)++] = o;
        return true;
    }
    std::vector<double> vals((size_t)std::min<int64_t>(EVAL_CHUNK, last - first + 1));
    for (int64_t a = first; a <= last; a += EVAL_CHUNK) {
        if (interp.break_flag) return false;
        const int64_t b = std::min(last, a + EVAL_CHUNK - 1);
        // A failed evaluation counts as false, as count and list take it.
        if (expr_eval_obs_range(sc, cond, a, b, vals.data(), par_processors()) != 0) {
            for (int64_t o = a; o <= b; ++o)
                if (expr_eval_obs(sc, cond, o) != 0.0) row_obs[(*kept)++] = o;
            continue;
        }
        for (int64_t o = a; o <= b; ++o)
            if (vals[(size_t)(o - a)] != 0.0) row_obs[(*kept)++] = o;
    }
    return true;
}

void set_columns_state(DataGrid *g)
{
    g->vars_filtered = (int64_t)gcm_count(g->colmap) != dataed_var_total();
}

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
    dataed_set_var_filter(g, names.data(), n);
}

}  // namespace

int64_t dataed_var_total()
{
    int64_t all = 0;
    for (uint32_t v = 1; v <= dsa_sys.mirror.K; ++v)
        all += std::strcmp(dsa_sys.mirror.nam + (size_t)(v - 1) * DSA_NAME_SLOT, "(e)") != 0;
    return all;
}

int64_t dataed_row_obs(DataGrid *g, int64_t r)
{
    if (r < 1) return 0;
    if (!g->obs_filtered || !g->row_obs) return r;
    if (r <= g->n_rows) return g->row_obs[r - 1];
    return r + n_obs() - g->n_rows;
}

int dataed_parse_command(DataGrid *g)
{
    if (ksettings.batch_mode) return 8002;
    int labels = 1;
    if (int rc = browse_parse_arguments(&labels)) return rc;
    const syntax_ctx *sc = &syntax_global;
    clear_texts(g);
    // A text is kept whole or not at all, and never dropped unsaid.
    std::string if_text, in_text;
    if (sc->has_if && sc->if_expr->text_start && sc->if_expr->text_end) {
        const std::string exp = trimmed(sc->if_expr->text_start, sc->if_expr->text_end);
        if (exp.size() + 3 < (size_t)DATAED_IF_TEXT) if_text = "if " + exp;
        else too_long();
    }
    // The range as typed; a typed text longer than the parser keeps
    // (leading zeros) is written as its two observation numbers.
    if (sc->has_in) {
        std::string range = sc->in_text;
        if (range.size() + 1 >= (size_t)SYNTAX_IN_TEXT_SIZE)
            range = std::to_string(sc->first) + "/" + std::to_string(sc->last);
        if (range.size() + 3 < (size_t)DATAED_IN_TEXT) in_text = "in " + range;
        else too_long();
    }
    if (sc->has_varlist && sc->var_count > 0)
        g->colmap->cb.from_command_varlist(g->colmap, sc->varlist, sc->var_count);
    else
        g->colmap->cb.show_all(g->colmap);
    g->show_labels = labels ? 1 : 0;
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
    if (!g->creating && poll_host.idle)
        for (int count = 0; poll_host.idle(count); ++count) {
        }
    // Nothing the parse or the evaluation says is shown.
    const uint8_t quiet = interp.quiet_level, level = interp.output_level;
    interp.quiet_level = 5;
    dataed_eval_obs_filter(g);
    interp.quiet_level = quiet;
    interp.output_level = level;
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
    auto sc = std::make_unique<syntax_ctx>();
    if (int rc = syntax_ctx_init(sc.get())) return rc;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_ALLOWED;
    sc->in_setting = SYNTAX_ALLOWED;
    sc->options_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    // The interpreter's parse context reads the filter and is put back
    // on every way out.
    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    std::vector<char> text(g->filter_text, g->filter_text + std::strlen(g->filter_text) + 1);
    parse_ctx_point(&interp.parse, text.data());
    int rc = syntax_parse(&interp.parse, sc.get());
    const int64_t first = sc->first, last = sc->last;
    if (rc == 0 && (sc->has_if || sc->has_in) && last >= first && first >= 1) {
        const int64_t len = last - first + 1;
        if (!rows_for(g, len)) {
            no_memory(g);
        } else {
            int64_t kept = 0;
            keep_passing(sc.get(), first, last, &kept, g->row_obs);
            g->n_rows = g->laid_out_rows = kept;
            g->obs_filtered = 1;
            // The remembered observation stays current when it passes.
            if (kept == 0 || g->row_obs[kept - 1] < g->remembered_obs) {
                g->cur_row = 1;
            } else {
                const int64_t *it = std::lower_bound(g->row_obs, g->row_obs + kept, g->remembered_obs);
                g->cur_row = *it == g->remembered_obs ? (it - g->row_obs) + 1 : 1;
            }
        }
    } else if (rc == 0) {
        drop_rows(g);
    }
    parse_ctx_restore(&interp.parse, &saved);
    syntax_ctx_free(sc.get());
    return rc;
}

bool dataed_extend_obs(DataGrid *g, int64_t count)
{
    const int64_t n = n_obs();
    if (n >= count) return true;
    if (dsa_add_obs(dsa_sys.cur, count - n, 1) != 0) return false;
    dsa_mirror_load(dsa_sys.cur);
    if (!g->obs_filtered || !g->row_obs) return true;
    const int64_t rows = g->n_rows + (count - n);
    if (rows > g->row_obs_cap) {
        auto *grown = static_cast<int64_t *>(mem_alloc(sizeof(int64_t) * (size_t)rows));
        if (!grown) {
            no_memory(g);
            drop_rows(g);
            g->obs_filtered = 0;
            g->n_rows = g->laid_out_rows = n_obs();
            return true;
        }
        std::memcpy(grown, g->row_obs, sizeof(int64_t) * (size_t)g->n_rows);
        mem_free(g->row_obs);
        g->row_obs = grown;
        g->row_obs_cap = rows;
    }
    for (int64_t o = n + 1; o <= count; ++o) g->row_obs[g->n_rows++] = o;
    g->laid_out_rows = g->n_rows;
    return true;
}

void dataed_set_var_filter(DataGrid *g, const char *names, int count)
{
    g->colmap->cb.set_names(g->colmap, names, count);
    set_columns_state(g);
    const int32_t cols = dataed_col_count(g);
    if (g->cur_col > cols) g->cur_col = std::max(1, cols - g->visible_cols);
    g->left_col = std::min(dataed_first_col_for(g, g->cur_col), std::max(cols, 1));
    g->sel->cb.set_cell(g->sel, g->cur_row, g->cur_col);
    if (g->live_filter) dataed_apply_obs_filter(g);
    else g->filter_stale = 1;
    dataed_refresh_now(g, 3, nullptr, 0);
}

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
