// The grid record: creation, the entry-point table, the selection queries
// of the frame's menus, the value box and status texts, the refresh after a
// command and the submission of command lines.
#include "ui/dataeditor/data_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <QFont>
#include <QFontMetrics>

#include "include/korva/host/dataset.h"
#include "include/korva/host/format.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "ui/dataeditor/clip_paste.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_edit.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_find.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/dataeditor/grid_print.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/services/gui_services.h"

// Builds a grid record, answers questions about its cursor and selection, and carries its state to
// the frame. Creation fills the table of entry points, resets the state, settles the columns and
// then measures and lays out. Later changes pass through dataed_refresh, which brings filter,
// cursor, selection and layout into step and ends in dataed_cursor_moved, where the value box and
// status pane get their texts. Those texts leave through this hook table, which starts zeroed, so
// the functions here test a hook before calling it.
dataed_frame_hooks dataed_frame;

namespace {

const char *var_name(int32_t v) { return host_data_var_name_ref(v); }

// Copies at most max_bytes bytes and then the NUL, so buf needs room for max_bytes + 1. A longer
// text is cut, not refused.
void copy_out(char *buf, const char *text, size_t max_bytes)
{
    size_t n = std::strlen(text);
    if (n > max_bytes) n = max_bytes;
    std::memcpy(buf, text, n);
    buf[n] = '\0';
}

// Gives 0 when the cursor stands on no variable, as in a grid without columns, where cur_col is
// still 1. The callers therefore test v > 0 before asking the host about it.
int32_t cur_var(const DataGrid *g) { return dataed_col_var(g, g->cur_col); }

// A count as the status pane writes it: "%20.0gc" without its blanks.
std::string count_text(int64_t n)
{
    char buf[HOST_FMT_TEXT_BUF];
    host_fmt_number_to(buf, "%20.0gc", (double)n);
    std::string s = buf;
    const size_t a = s.find_first_not_of(' ');
    const size_t b = s.find_last_not_of(' ');
    // A text of blanks alone leaves both positions at npos, and substr would throw on that, so it
    // becomes an empty string.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

void put_status(DataGrid *g, const std::string &text)
{
    // An unchanged text is not sent to the frame again, so cursor updates may call this freely.
    if (text == g->status_text) return;
    // While the record is being created the text is not stored either. Otherwise the same text
    // sent after creation would be taken for one already shown.
    if (g->creating) return;
    copy_out(g->status_text, text.c_str(), DATAED_STATUS_TEXT - 1);
    if (dataed_frame.set_status) dataed_frame.set_status(g, g->status_text);
}

// Whether a selection of the frame's queries counts: whole columns, or
// blocks too when any is set.
bool columns_kind(const DataGrid *g, int any)
{
    const int32_t k = g->sel->cb.kind(g->sel);
    return k == GSEL_COLUMNS || (any && k == GSEL_BLOCK);
}

bool rows_kind(const DataGrid *g, int any)
{
    const int32_t k = g->sel->cb.kind(g->sel);
    return k == GSEL_ROWS || (any && k == GSEL_BLOCK);
}

void fill_entries(DataGrid *g)
{
    dataed_entries &e = g->ep;
    // Clearing the table first leaves the slots that get no function, unused25 to unused27, null.
    std::memset(&e, 0, sizeof e);
    e.redraw = dataed_redraw;
    e.cur_var_name = dataed_cur_var_name;
    e.cur_var_label = dataed_cur_var_label;
    e.cur_var_format = dataed_cur_var_format;
    e.cur_var_type = dataed_cur_var_type;
    e.cur_var_vlabel = dataed_cur_var_vlabel;
    e.sel_varlist = dataed_sel_varlist;
    e.sel_var_count = dataed_sel_var_count;
    e.sel_var_kinds = dataed_sel_var_kinds;
    e.sel_obs_text = dataed_sel_obs_text;
    e.sel_obs_range = dataed_sel_obs_range;
    e.sel_col_count = dataed_sel_col_count;
    e.sel_row_count = dataed_sel_row_count;
    e.hide_selected_vars = dataed_hide_selected_vars;
    e.set_var_filter = dataed_set_var_filter;
    e.keep_selected_vars = dataed_keep_selected_vars;
    e.var_passes_filter = dataed_var_passes_filter;
    e.clear_filters = dataed_clear_filters;
    e.first_var_name = dataed_first_var_name;
    e.last_var_name = dataed_last_var_name;
    e.var_before_sel = dataed_var_before_sel;
    e.var_after_sel = dataed_var_after_sel;
    e.first_col_selected = dataed_first_col_selected;
    e.last_col_selected = dataed_last_col_selected;
    e.key_up = dataed_key_up;
    e.key_down = dataed_key_down;
    e.key_left = dataed_key_left;
    e.key_right = dataed_key_right;
    e.show_current = dataed_show_current;
    e.paste = dataed_paste;
    e.status_cell = dataed_status_cell;
    e.set_editing = dataed_set_editing;
    // Two slots of the table lead to the same function, so a change to dataed_set_editing reaches
    // callers of both.
    e.set_editing2 = dataed_set_editing;
    e.cur_locked = dataed_cur_locked;
    e.resize = dataed_resize;
    e.col_text_colour = dataed_col_text_colour;
    e.header_colour = dataed_header_colour;
    e.place_editor = dataed_place_editor;
    e.enter = dataed_enter;
    e.set_obs_filter = dataed_set_obs_filter;
    e.refresh = dataed_refresh;
    e.submit = dataed_submit;
    e.goto_var = dataed_goto_var;
    e.goto_obs = dataed_goto_obs;
    e.select_all = dataed_select_all;
    e.focus = dataed_focus;
    e.apply_font = dataed_apply_font;
    e.parse_command = dataed_parse_command;
    e.row_obs = dataed_row_obs;
    e.digits = dataed_digits;
    e.print_cell_text = dataed_print_cell_text;
    e.print_possible = dataed_print_possible;
    e.print_rows = dataed_print_rows;
    e.print_cols = dataed_print_cols;
    e.print_last_row = dataed_print_last_row;
    e.print_rows_per_page = dataed_print_rows_per_page;
    e.print_pages_down = dataed_print_pages_down;
    e.print_chars_per_page = dataed_print_chars_per_page;
    e.print_pages_across = dataed_print_pages_across;
    e.print_page_count = dataed_print_page_count;
    e.print_page_columns = dataed_print_page_columns;
    e.print_fit_text = dataed_print_fit_text;
    e.find = dataed_find;
}

void measure_font(DataGrid *g)
{
    // Without a font the earlier metrics stay as they are.
    if (!g->font) return;
    const QFontMetrics fm(*g->font);
    g->text_height = fm.height() + 1;
    g->char_width = std::max(fm.averageCharWidth(), 1);
}

void scroll_scale(DataGrid *g)
{
    // The smallest whole scale, at least 1, that brings n_rows divided by it within a signed
    // 32-bit integer. 3,000,000,000 rows give 2; an empty dataset gives 1.
    g->vscroll_scale = std::max(1.0, std::ceil((double)g->n_rows / 2147483647.0));
}

}  // namespace

const char *dataed_date_mask(DataGrid *g)
{
    // Both a missing hook and a null answer become "", so callers can use the result without a
    // null test.
    const char *m = dataed_frame.date_mask ? dataed_frame.date_mask(g) : nullptr;
    return m ? m : "";
}

int32_t dataed_col_var(const DataGrid *g, int64_t c)
{
    // Grid columns count from 1 and the column map from 0. The range is tested on the 64-bit
    // value, before the cast to int could turn a huge column into a valid index.
    return c >= 1 && c <= GCM_MAX_VARS ? gcm_varnum(g->colmap, (int)(c - 1)) : 0;
}

int32_t dataed_col_count(const DataGrid *g) { return gcm_count(g->colmap); }

int dataed_create_window(int mode, void *parent, DataGrid *g, int parse_args)
{
    (void)parent;
    // 1.
    fill_entries(g);
    // 2.
    g->hwnd_frame = nullptr;
    dataed_palette_setup(g);
    g->n_rows = (int64_t)host_data_shown_nobs();
    g->if_text[0] = g->in_text[0] = g->filter_text[0] = '\0';
    g->row_obs = nullptr;
    g->row_obs_cap = 0;
    g->row_obs_nobs = 0;
    g->filtering = 0;
    g->obs_filtered = g->vars_filtered = 0;
    // pending_top is the index of the newest entry of pending_moves, so -1 means that none is
    // waiting.
    g->pending_top = -1;
    g->cmd_pending = 0;
    g->show_labels = 1;
    g->edit_dirty = 0;
    g->edit_mode = mode ? 1 : 0;
    g->live_filter = 1;
    // 3.
    if (parse_args) {
        if (int rc = dataed_parse_command(g)) return rc;
    } else {
        // Either branch has to settle the columns before the count below is compared with the
        // dataset.
        g->colmap->cb.show_all(g->colmap);
    }
    // 4.
    uint32_t all = 0;
    // Variables named "(e)" are left out of the total. With 12 variables, one of them so named, 11
    // columns are enough for all_vars_shown to be set.
    for (uint32_t v = 1; v <= (uint32_t)host_data_var_count(); ++v) all += std::strcmp(var_name((int32_t)v), "(e)") != 0;
    g->all_vars_shown = (uint32_t)dataed_col_count(g) == all;
    g->top_row = 1;
    g->left_col = 1;
    g->vscroll_pos = 1;
    g->visible_cols = 1;
    g->remembered_obs = 1;
    g->find_result = -1;
    g->font = nullptr;
    g->back_dc = g->back_bitmap = nullptr;
    g->sel->cb.set_cell(g->sel, 1, 1);
    dataed_set_cur_row(g, 1);
    dataed_set_cur_col(g, 1);
    // The previous cell starts equal to the cursor, so the new grid records no move.
    g->prev_col = g->cur_col;
    g->prev_row = g->cur_row;
    // 5. The windows are the frame's; the grid's font and metrics are set
    // up here so that it lays out without them.
    g->font = new QFont(g->logfont ? *g->logfont : QFont());
    measure_font(g);
    scroll_scale(g);
    dataed_layout(g);
    dataed_col_widths(g);
    // The layout runs a second time so that it works from the widths just set. dataed_resize and
    // dataed_apply_font keep the same order.
    dataed_layout(g);
    return 0;
}

void dataed_destroy_window(DataGrid *g)
{
    delete g->font;
    // With the pointer cleared, a second call deletes null, which does nothing.
    g->font = nullptr;
}

void dataed_redraw(DataGrid *g)
{
    gsel_rect_t r;
    g->sel->cb.rect(&r, g->sel);
    g->sel_first_col = (int32_t)r.first_col;
    g->sel_first_row = r.first_row;
    g->sel_last_col = (int32_t)r.last_col;
    g->sel_last_row = r.last_row;
    // The kind is recorded along with the rectangle, so the sel_ fields describe one and the same
    // selection when the repaint is asked for.
    g->sel_kind_seen = (uint32_t)g->sel->cb.kind(g->sel);
    g->prev_col = g->cur_col;
    g->prev_row = g->cur_row;
    dataed_invalidate(g);
}

void dataed_invalidate(DataGrid *g) { dataed_windows_repaint(g); }

void dataed_cur_var_name(DataGrid *g, char *buf)
{
    const int32_t v = cur_var(g);
    // The buffer needs 129 bytes: a name of up to 128 and the NUL. It gets an empty string when
    // the cursor is on no variable.
    copy_out(buf, v > 0 ? var_name(v) : "", 128);
}

void dataed_cur_var_label(DataGrid *g, char *buf)
{
    buf[0] = '\0';
    const int32_t v = cur_var(g);
    if (v <= 0) return;
    // A variable label holds at most 320 bytes.
    const std::string_view label = host_data_var_label_view(v);
    // A string_view need not end in a NUL, so the label is copied by its length and terminated by
    // hand. The buffer needs 321 bytes.
    const size_t n = std::min<size_t>(label.size(), 320);
    std::memcpy(buf, label.data(), n);
    buf[n] = '\0';
}

void dataed_cur_var_format(DataGrid *g, char *buf)
{
    const int32_t v = cur_var(g);
    // The buffer needs 57 bytes here, against 32 for the type name and 129 for the value label
    // name below.
    copy_out(buf, v > 0 ? host_data_var_format_ref(v) : "", 56);
}

void dataed_cur_var_type(DataGrid *g, char *buf)
{
    const int32_t v = cur_var(g);
    copy_out(buf, v > 0 ? host_data_type_name(host_data_var_storage(v)) : "", 31);
}

void dataed_cur_var_vlabel(DataGrid *g, char *buf)
{
    const int32_t v = cur_var(g);
    copy_out(buf, v > 0 ? host_data_var_vallab_ref(v) : "", 128);
}

bool dataed_sel_varlist(DataGrid *g, char *buf, int size, int *count, int any)
{
    *count = 0;
    if (!columns_kind(g, any)) return false;
    std::string list;
    const int32_t cols = dataed_col_count(g);
    // The selection's columns are walked with a cursor that next_col moves on as it returns each
    // column; a null cursor ends the loop.
    void *cur = g->sel->cb.first_col(g->sel);
    while (cur) {
        const int64_t c = g->sel->cb.next_col(g->sel, &cur);
        // A selection may reach into the empty columns right of the last variable. These are
        // skipped and not counted.
        if (c < 1 || c > cols) continue;
        if (!list.empty()) list += ' ';
        list += var_name(dataed_col_var(g, c));
        ++*count;
    }
    if (list.empty()) return false;
    // Compacting comes before the size test, so a list that is too long in full may still fit.
    if (host_pref_compact_varlist()) host_data_varlist_compact(list);
    // size counts names, not bytes: each is given 129 bytes, a name of 128 and its blank or NUL. A
    // size of 2 therefore allows 258 bytes. A list that does not fit is refused whole and buf
    // stays untouched, although *count is already set.
    if (list.size() + 1 > (size_t)size * 129) return false;
    std::memcpy(buf, list.c_str(), list.size() + 1);
    return true;
}

bool dataed_sel_var_count(DataGrid *g, int *count, int any)
{
    *count = 0;
    if (!columns_kind(g, any)) return false;
    // Unlike dataed_sel_varlist, which skips empty columns, this refuses a selection that reaches
    // past the last variable.
    if (g->sel->last_col > dataed_col_count(g)) return false;
    *count = (int)g->sel->cb.col_count(g->sel, -1);
    return *count > 0;
}

int dataed_sel_var_kinds(DataGrid *g)
{
    // 3 means that the selection is not one of whole columns or that it runs past the last
    // variable. Otherwise the answer is 2 for string and numeric variables mixed, 1 for numeric
    // ones alone and 0 when no numeric one was found.
    if (g->sel->cb.kind(g->sel) != GSEL_COLUMNS || g->sel->last_col > dataed_col_count(g)) return 3;
    bool str = false, num = false;
    void *cur = g->sel->cb.first_col(g->sel);
    while (cur) {
        const int32_t v = dataed_col_var(g, g->sel->cb.next_col(g->sel, &cur));
        if (v <= 0) continue;
        if (host_data_var_is_numeric(v)) num = true;
        else str = true;
    }
    return str && num ? 2 : num ? 1 : 0;
}

bool dataed_sel_obs_text(DataGrid *g, char *buf, int64_t *count, int any)
{
    *count = 0;
    if (!rows_kind(g, any)) return false;
    const GridSelection *s = g->sel;
    // The rows are checked before they are turned into observation numbers, so a selection left
    // over from a longer dataset gives no text.
    if (s->last_row > g->n_rows || s->first_row < 1) return false;
    const int64_t a = dataed_row_obs(g, s->first_row), b = dataed_row_obs(g, s->last_row);
    *count = s->last_row - s->first_row + 1;
    // The numbers are observations, while *count counts grid rows. If a filter maps rows 1 to 3 to
    // observations 2, 5 and 9, the text is "2/9" and the count 3. Two 64-bit numbers, the slash
    // and the NUL take at most 42 of the 48 bytes.
    if (a == b) std::snprintf(buf, 48, "%lld", (long long)a);
    else std::snprintf(buf, 48, "%lld/%lld", (long long)a, (long long)b);
    return true;
}

bool dataed_sel_obs_range(DataGrid *g, int64_t *first, int64_t *last, int64_t *count)
{
    const int32_t k = g->sel->cb.kind(g->sel);
    // Serves single cells and blocks; whole rows are refused here and belong to
    // dataed_sel_obs_text. On false the three outputs are left unset.
    if (k != GSEL_CELL && k != GSEL_BLOCK) return false;
    const GridSelection *s = g->sel;
    if (s->last_row > g->n_rows || s->first_row < 1) return false;
    *first = dataed_row_obs(g, s->first_row);
    *last = dataed_row_obs(g, s->last_row);
    *count = s->last_row - s->first_row + 1;
    return true;
}

int64_t dataed_sel_col_count(DataGrid *g, int any)
{
    // With any at 0 a block counts as no columns; with any set its columns are counted too.
    if (!columns_kind(g, any)) return 0;
    return g->sel->cb.col_count(g->sel, dataed_col_count(g));
}

int64_t dataed_sel_row_count(DataGrid *g, int any)
{
    if (!rows_kind(g, any)) return 0;
    return g->sel->cb.row_count(g->sel);
}

bool dataed_first_var_name(DataGrid *g, char *buf)
{
    const int32_t v = dataed_col_var(g, 1);
    copy_out(buf, v > 0 ? var_name(v) : "", 128);
    return buf[0] != '\0';
}

bool dataed_last_var_name(DataGrid *g, char *buf)
{
    // With no columns this asks for column 0, which dataed_col_var answers with 0, so the name is
    // empty and the result false.
    const int32_t v = dataed_col_var(g, dataed_col_count(g));
    copy_out(buf, v > 0 ? var_name(v) : "", 128);
    return buf[0] != '\0';
}

bool dataed_var_before_sel(DataGrid *g, char *buf)
{
    buf[0] = '\0';
    const int64_t c = g->sel->first_col;
    // A selection that starts in column 1 has no left neighbour.
    if (c <= 1) return false;
    const int32_t v = dataed_col_var(g, c - 1);
    if (v <= 0) return false;
    copy_out(buf, var_name(v), 128);
    return true;
}

bool dataed_var_after_sel(DataGrid *g, char *buf)
{
    buf[0] = '\0';
    const int64_t c = g->sel->last_col;
    // Also covers a selection that ends in the empty columns, beyond the last variable.
    if (c >= dataed_col_count(g)) return false;
    const int32_t v = dataed_col_var(g, c + 1);
    if (v <= 0) return false;
    copy_out(buf, var_name(v), 128);
    return true;
}

bool dataed_first_col_selected(DataGrid *g)
{
    // Selected rows run across the full width, so they include column 1 without asking
    // col_selected.
    if (g->sel->cb.kind(g->sel) == GSEL_ROWS) return true;
    return g->sel->cb.col_selected(g->sel, 1);
}

bool dataed_last_col_selected(DataGrid *g)
{
    const int32_t n = dataed_col_count(g);
    // Tested before the kind, so that selected rows in a grid without columns do not count as
    // holding a last column.
    if (n < 1) return false;
    if (g->sel->cb.kind(g->sel) == GSEL_ROWS) return true;
    return g->sel->cb.col_selected(g->sel, n);
}

void dataed_status_cell(DataGrid *g)
{
    const std::string name = dataed_col_var_name(g, g->cur_col);
    // Writes the name and the observation, such as "price[12]". The number is held at 1 or more,
    // also when the row has no observation.
    put_status(g, name + "[" + std::to_string(std::max<int64_t>(dataed_row_obs(g, g->cur_row), 1)) + "]");
}

void dataed_status_size(DataGrid *g)
{
    const GridSelection *s = g->sel;
    switch (s->cb.kind(s)) {
    case GSEL_BLOCK:
        // A block of 3 rows and 2 columns reads "3R x 2C"; whole rows or columns show one count,
        // and a single cell shows its name and observation instead.
        put_status(g, count_text(s->cb.row_count(s)) + "R x " + count_text(s->cb.col_count(s, -1)) + "C");
        break;
    case GSEL_ROWS:
        put_status(g, count_text(s->cb.row_count(s)) + "R");
        break;
    case GSEL_COLUMNS:
        put_status(g, count_text(s->cb.col_count(s, -1)) + "C");
        break;
    default:
        dataed_status_cell(g);
        break;
    }
}

int dataed_format_class_of(const char *format)
{
    char f[57];
    copy_out(f, format ? format : "", 56);
    // At least two bytes, the first a percent sign, are required, so the reads at p[0] and f[n -
    // 1] below stay inside the text.
    if (std::strlen(f) < 2 || f[0] != '%') return DATAED_FMT_NONE;
    const char *p = f + 1;
    // A minus after the percent sign does not affect the class and is stepped over: "%-9s" is
    // judged like "%9s".
    if (*p == '-') ++p;
    const size_t n = std::strlen(f);
    // Date formats are told by the letters at the front and must be tested first, because what
    // follows them may end in any letter. "%tdNN/DD/YY" is settled by its "td".
    if (p[0] == 't' && p[1]) {
        switch (p[1]) {
        case 'C': return DATAED_FMT_TC_LEAP;
        case 'c': return DATAED_FMT_TC;
        case 'd': return DATAED_FMT_TD;
        case 'w': return DATAED_FMT_TW;
        case 'm': return DATAED_FMT_TM;
        case 'q': return DATAED_FMT_TQ;
        case 'h': return DATAED_FMT_TH;
        case 'y': return DATAED_FMT_TY;
        case 'b': return DATAED_FMT_TB;
        default: return DATAED_FMT_NONE;
        }
    }
    // A plain "%d" start is classed with "%td", whatever follows it.
    if (p[0] == 'd') return DATAED_FMT_TD;
    const char last = f[n - 1];
    const char before = n >= 2 ? f[n - 2] : 0;
    if (last == 's') return DATAED_FMT_STRING;
    // A final c after f or g is looked through: "%8.2fc" is fixed like "%8.2f", and "%9.0gc" is
    // general like "%9.0g".
    if (last == 'f' || (last == 'c' && before == 'f')) return DATAED_FMT_FIXED;
    if (last == 'g' || (last == 'c' && before == 'g')) return DATAED_FMT_GENERAL;
    if (last == 'e') return DATAED_FMT_EXP;
    return DATAED_FMT_NONE;
}

int dataed_format_class(DataGrid *g)
{
    const int32_t v = cur_var(g);
    return v > 0 ? dataed_format_class_of(host_data_var_format_ref(v)) : DATAED_FMT_NONE;
}

void dataed_show_value(DataGrid *g, const char *text, int focus)
{
    copy_out(g->shown_text, text, DATAED_CELL_TEXT - 1);
    // Each new text clears the NUL mark, so a caller that knows of a NUL in the value has to set
    // it after this call.
    g->shown_nul = 0;
    if (dataed_frame.show_value)
        dataed_frame.show_value(g, g->shown_text, g->cur_locked, g->cur_binary, dataed_format_class(g), focus);
    // A refresh after a command hands the keys back to the cells while the
    // Data Editor is the active window (a value entered in the value box
    // leaves it, so that the next one typed replaces the next cell).
    if (focus) dataed_windows_focus_if_active(g);
}

void dataed_cursor_moved(DataGrid *g, int focus)
{
    // During an edit the value box keeps what is being typed; the status text below still follows
    // the cursor.
    if (!g->editing) {
        // The result is dropped: the call is made for the state that dataed_show_value passes on
        // to the frame.
        dataed_cur_locked(g);
        dataed_show_value(g, dataed_edit_text(g, g->cur_col, g->cur_row), focus);
    }
    if (g->sel->cb.kind(g->sel) != GSEL_CELL) dataed_status_size(g);
    else dataed_status_cell(g);
}

void dataed_resize(DataGrid *g, int width, int height)
{
    // Negative sizes are taken as 0 before the layout sees them.
    g->client_width = std::max(width, 0);
    g->client_height = std::max(height, 0);
    dataed_layout(g);
    dataed_col_widths(g);
    dataed_layout(g);
}

void dataed_refresh(DataGrid *g, int flags, const int64_t *old_top_left, int focus)
{
    // The filter is applied first because it decides which rows the refresh then counts and lays
    // out. Without live filtering the rows stay as they are and are marked stale.
    if (g->live_filter) dataed_apply_obs_filter(g);
    else g->filter_stale = 1;
    dataed_refresh_now(g, flags, old_top_left, focus);
}

void dataed_refresh_now(DataGrid *g, int flags, const int64_t *old_top_left, int focus)
{
    // Flags of 0 ask for nothing. Bits 2 and 8 renew the column widths, and 2, 4 or 8 lead to a
    // full redraw. Other bits alone update just the value box and status, unless moves are
    // pending.
    if (g->creating || flags == 0) return;
    // With an observation filter on, n_rows holds the number of rows that passed it and must not
    // be replaced by the dataset's count.
    if (!g->obs_filtered) g->n_rows = (int64_t)host_data_shown_nobs();
    scroll_scale(g);
    // The old corner is taken now, because the steps below may change left_col and top_row and
    // dataed_scroll_from needs the position from before them.
    const int32_t old_left = old_top_left ? (int32_t)old_top_left[0] : g->left_col;
    const int64_t old_top = old_top_left ? old_top_left[1] : g->top_row;
    const int32_t count = dataed_col_count(g);
    // 1. The scroll bars take their range from laid_out_rows (the frame's).
    // 2.
    if (flags & (2 | 8)) {
        if (!(flags & 8) && g->cur_col > count) {
            // If the columns shrink from 10 to 6 with the cursor in 9 and left_col at 8, both
            // become 6. With no columns left the cursor goes to 1. Bit 8 skips this correction.
            g->cur_col = std::max(count, 1);
            if (g->left_col > g->cur_col) g->left_col = g->cur_col;
        }
        dataed_col_widths(g);
    }
    // 3.
    if (g->pending_top >= 0) {
        // The moves need an up-to-date layout to work on. They are taken from the top, so the one
        // stored last runs first, and each is off the stack before dataed_move is called.
        dataed_layout(g);
        while (g->pending_top >= 0) dataed_move(g, g->pending_moves[g->pending_top--]);
    } else if (!(flags & (2 | 4 | 8))) {
        dataed_cursor_moved(g, focus);
        return;
    }
    // 4.
    const GridSelection *s = g->sel;
    // A selection that now reaches past the last column or row shrinks to the cursor's cell, so
    // later queries do not work with cells that are gone.
    if (s->cb.kind(s) != GSEL_CELL && (s->last_col > count || s->last_row > g->n_rows))
        g->sel->cb.set_cell(g->sel, g->cur_row, g->cur_col);
    // 5.
    dataed_layout(g);
    dataed_redraw(g);
    dataed_scroll_from(g, old_left, old_top);
    dataed_cursor_moved(g, focus);
}

bool dataed_submit(DataGrid *g, const char *command)
{
    // The line and its carriage return go in whole or not at all: a cut
    // line would join the user's next one.
    if (!gui_submit_command_text(command))
        return false;
    // Set once the line has been accepted; a refused line leaves the mark as it was.
    g->cmd_pending = 1;
    return true;
}

void dataed_focus(DataGrid *g) { dataed_windows_focus(g); }

void dataed_apply_font(DataGrid *g)
{
    delete g->font;
    g->font = new QFont(g->logfont ? *g->logfont : QFont());
    // The new font has to be measured before the layout, which works from the text height and
    // character width.
    measure_font(g);
    dataed_layout(g);
    dataed_col_widths(g);
    dataed_layout(g);
    dataed_redraw(g);
}

int dataed_digits(DataGrid *, int64_t n)
{
    // A minus sign counts as a digit: 1000 gives 4 and -5 gives 2.
    return (int)std::to_string(n).size();
}
