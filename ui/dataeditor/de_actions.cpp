// The Data Editor's actions on the selection.
#include "ui/dataeditor/de_actions.h"
#include "ui/dataeditor/clip_forms.h"
#include "ui/dataeditor/clip_paste.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <QMainWindow>

#include "include/korva/host/dataset.h"
#include "include/korva/host/dialogs.h"
#include "include/korva/host/memory.h"
#include "include/korva/host/quote.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_link.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/paste_options_dialog.h"
#include "ui/dataeditor/windows/grid_menus.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/vallabels/vl_manage_dlg.h"

namespace {

// Turns what is selected in the data grid into a prefilled dialog or a command line. The enable
// tests and launchers look the grid up on every call and judge the selection as it stands at that
// moment. A launcher lets an argument builder put names and observation bounds into text and hands
// this to the dialog opener. Keep and drop instead ask the user and send their command through
// submit, which then puts the selection back to the current cell. Installing fills the grid's hook
// table with these functions, and removing clears that table except for one entry.
int open_dialog_default(const char *defname, const char *instance, const char *args, QWidget *owner)
{
    return host_dialog_open_by_name(defname, instance, false, args, owner, 1, nullptr);
}

// Room for every variable's name: 120,000 names of 129 bytes.
constexpr int VARLIST_NAMES = DATAED_VAR_LIMIT;
// At 120,000 names this is 120,000 * 129 + 8 = 15,480,008 bytes, far too much for a stack buffer.
constexpr size_t VARLIST_BYTES = (size_t)VARLIST_NAMES * 129 + 8;

// The work buffer for a selected variable list, freed when it goes.
struct work_buffer {
    // Null when the allocation fails, so a user tests p before handing it on. The struct owns the
    // memory through a plain pointer and must not be copied, or two destructors would free the
    // same block.
    char *p = static_cast<char *>(host_mem_alloc(VARLIST_BYTES));
    ~work_buffer() { host_mem_free(p); }
};

int32_t kind(const DataGrid *g) { return g->sel->cb.kind(g->sel); }

int32_t K() { return host_data_var_count(); }

// Adds the quotes and escapes nothing, so it suits variable names and lists. Text that may hold
// quotes of its own, such as the filter's expression, goes through host_quote_text instead.
std::string quoted(const std::string &s) { return "\"" + s + "\""; }

std::string cur_name(DataGrid *g)
{
    // Starts as an empty string, so the result is empty if no name is written for the current
    // column.
    char buf[160];
    buf[0] = '\0';
    dataed_cur_var_name(g, buf);
    return buf;
}

// The filter's text when a filter is in force ("if ..."), else empty.
std::string filter_if(const DataGrid *g)
{
    // The flag decides, not the text: with obs_filtered clear the answer is empty whatever if_text
    // still holds.
    if (!g->obs_filtered) return {};
    return g->if_text;
}

// Columns of a whole-column selection or of a block; rows of a whole-row
// selection only.
int64_t sel_columns(DataGrid *g) { return dataed_sel_col_count(g, 1); }
int64_t sel_rows(DataGrid *g) { return dataed_sel_row_count(g, 0); }

bool column_is_string(DataGrid *g, int64_t c)
{
    // Variable numbers start at 1. A column without a variable answers false here, which does not
    // make it numeric; columns_of_kind checks for that case separately.
    const int32_t v = dataed_col_var(g, c);
    return v > 0 && !host_data_var_is_numeric(v);
}

// The grid of the open Data Editor, ready, or null.
DataGrid *grid() { return de_editor_grid(); }

QWidget *owner() { return de_editor(); }

// A dialog that does not open (its definition file not installed) says
// which one it was.
void open(const char *defname, const char *instance, const std::string &args)
{
    // A null opener turns the launchers into no-ops. Otherwise a nonzero result is a failure, and
    // the user is told which definition did not open.
    if (!de_actions_open_dialog) return;
    if (const int rc = de_actions_open_dialog(defname, instance, args.c_str(), owner())) host_dialog_open_error_box(rc, defname);
}

bool ask(const QString &text, const QString &detail = QString())
{
    // The box takes plain char pointers, so the UTF-8 copies stay in locals until it has returned.
    // An empty detail is passed as null, not as an empty text.
    const QByteArray t = text.toUtf8(), d = detail.toUtf8();
    // Result 0 alone counts as consent; with any other answer the caller submits nothing.
    return gui_msgbox(GUI_MB_QUESTION, owner(), t.constData(), detail.isEmpty() ? nullptr : d.constData(),
                      nullptr) == 0;
}

void reset_selection(DataGrid *g)
{
    // The selection object and the grid's own first and last fields describe the same thing and
    // are set together, or they would disagree about what is selected.
    g->sel->cb.set_cell(g->sel, g->cur_row, g->cur_col);
    g->sel_first_col = g->sel_last_col = g->cur_col;
    g->sel_first_row = g->sel_last_row = g->cur_row;
    dataed_redraw(g);
}

bool submit(DataGrid *g, const std::string &command)
{
    // The selection is reset after this even when the command fails, so a caller must take names
    // and ranges out of it before submitting.
    const bool ok = g->ep.submit ? g->ep.submit(g, command.c_str()) : dataed_submit(g, command.c_str());
    reset_selection(g);
    return ok;
}

// With live filtering off and the data changed since the filter was
// applied, the rows shown are no longer the ones the filter's expression
// picks now, and a command limited by that expression would reach
// observations the user was never shown. The filter is applied anew first,
// and a selection of whole rows or of a block is kept over the same range
// of observations, so that the question counts what the command will
// reach. False when no row is left in that range.
bool rows_brought_up_to_date(DataGrid *g)
{
    // True means that the caller may go on, not that anything was changed. There is work to do
    // only when a filter is in force, its rows are stale and it has an expression.
    if (!g->obs_filtered || !g->filter_stale || filter_if(g).empty()) return true;
    GridSelection *s = g->sel;
    const int32_t k = kind(g);
    if (k != GSEL_ROWS && k != GSEL_BLOCK) return true;
    // A selection can reach below the last row: rows 8 to 15 in a grid of 10 become 8 to 10. One
    // that starts at row 11 has no observations to map and is left as it is.
    const int64_t last = std::min(s->last_row, g->n_rows);
    if (s->first_row < 1 || s->first_row > last) return true;
    // Row numbers change meaning once the filter is applied again, so the range is remembered in
    // observation numbers, which do not.
    const int64_t first_obs = dataed_row_obs(g, s->first_row), last_obs = dataed_row_obs(g, last);
    // The columns are collected before the selection is rebuilt below. Each next_col call gives
    // one column and moves the cursor on, and a null cursor ends the walk.
    std::vector<int64_t> cols;
    if (k == GSEL_BLOCK)
        for (void *c = s->cb.first_col(s); c;) cols.push_back(s->cb.next_col(s, &c));
    dataed_apply_obs_filter(g);
    // With no filter left after the new evaluation, row and observation numbers are the same and
    // the range only needs clipping to the row count.
    int64_t r1 = first_obs, r2 = std::min(last_obs, g->n_rows);
    if (g->obs_filtered && g->row_obs) {
        const int64_t *rows = g->row_obs, *end = g->row_obs + g->n_rows;
        // The row_obs array must be ascending for these searches. With rows showing observations
        // 2, 5, 9, 12 and a range of 4 to 9, r1 becomes 2 and r2 becomes 3, the rows of 5 and 9.
        // For a range of 6 to 8, r1 is 3 and r2 is 2, which the test below reads as empty.
        r1 = (std::lower_bound(rows, end, first_obs) - rows) + 1;
        r2 = std::upper_bound(rows, end, last_obs) - rows;
    }
    if (r1 > r2 || (k == GSEL_BLOCK && cols.empty())) {
        dataed_redraw(g);
        return false;
    }
    if (k == GSEL_ROWS) {
        // The last column is at least 1, so that the range stays valid when no column is shown.
        s->cb.set(s, GSEL_ROWS, 1, r1, std::max(dataed_col_count(g), 1), r2);
    } else {
        // The block's columns in their order of selection.
        s->cb.set(s, GSEL_BLOCK, cols.front(), r1, cols.front(), r2);
        // Starts at the second column because the first is already selected, and toggling it would
        // take it out again.
        for (size_t i = 1; i < cols.size(); ++i) s->cb.toggle_column(s, cols[i]);
    }
    // The cursor stays where it is if that row is still inside the range, and otherwise moves to
    // the range's first row.
    if (g->cur_row < r1 || g->cur_row > r2) g->cur_row = r1;
    dataed_cursor_moved(g, 0);
    dataed_redraw(g);
    return true;
}

}  // namespace

int (*de_actions_open_dialog)(const char *, const char *, const char *, QWidget *) = open_dialog_default;

// ---- enable tests ----

bool de_action_whole_grid(DataGrid *g)
{
    if (kind(g) != GSEL_BLOCK) return false;
    const GridSelection *s = g->sel;
    if (s->first_col != 1 || s->first_row != 1 || s->last_row != g->n_rows || s->last_col != dataed_col_count(g))
        return false;
    // Hidden observations or variables would go with "drop _all".
    if (g->obs_filtered || g->vars_filtered || g->filter_text[0] != '\0') return false;
    // Besides the filter flags, the shown rows and columns must match the dataset's own counts, so
    // a grid that is short of either one for another reason is refused too.
    return g->n_rows == (int64_t)host_data_shown_nobs() && dataed_col_count(g) == dataed_var_total();
}

bool gui_data_editor_can_replace()
{
    DataGrid *g = grid();
    if (!g || K() <= 0 || !g->edit_mode || kind(g) == GSEL_ROWS) return false;
    const int32_t k = kind(g);
    // The dialog receives one variable's name, so a selection of two or more columns is refused,
    // while a single cell is accepted at once.
    return k == GSEL_CELL || sel_columns(g) <= 1;
}

bool gui_data_editor_can_sort()
{
    DataGrid *g = grid();
    if (!g || K() <= 0 || g->n_rows < 1 || kind(g) == GSEL_ROWS) return false;
    if (kind(g) != GSEL_CELL && sel_columns(g) < 1) return false;
    // A cell or block sort can hand over observation bounds but not the filter's expression, so it
    // is refused while the expression hides rows. A whole-column sort passes no bounds and stays
    // available.
    if (filter_if(g).size() && kind(g) != GSEL_COLUMNS && g->n_rows != (int64_t)host_data_shown_nobs()) return false;
    return true;
}

bool gui_data_editor_can_keep()
{
    DataGrid *g = grid();
    if (!g || !g->edit_mode || K() <= 0) return false;
    switch (kind(g)) {
    case GSEL_COLUMNS: return sel_columns(g) >= 1;
    case GSEL_ROWS: {
        char r[64];
        int64_t m = 0;
        // The range text is built and thrown away here; what matters is that a range exists and
        // that its count m is above zero.
        return dataed_sel_obs_text(g, r, &m, 0) && m > 0;
    }
    case GSEL_BLOCK: {
        char r[64];
        int64_t m = 0;
        return dataed_sel_obs_text(g, r, &m, 1) && m > 0 && sel_columns(g) >= 1;
    }
    default: return false;
    }
}

bool gui_data_editor_can_drop()
{
    DataGrid *g = grid();
    if (!g || !g->edit_mode || K() <= 0) return false;
    switch (kind(g)) {
    case GSEL_COLUMNS: return sel_columns(g) >= 1;
    case GSEL_ROWS: return sel_rows(g) >= 1;
    // A block can be dropped only when it is the whole grid, the one block case that
    // gui_data_editor_keep_drop carries out for drop.
    case GSEL_BLOCK: return de_action_whole_grid(g);
    default: return false;
    }
}

namespace {

// The common part of destring, tostring, encode and decode: the selection's
// columns all of the wanted kind (string when want_string).
bool columns_of_kind(DataGrid *g, bool want_string, bool exactly_one)
{
    if (K() <= 0 || g->n_rows < 1 || kind(g) == GSEL_ROWS) return false;
    // The second test matters when numeric is wanted: a column without a variable is "not string"
    // and would otherwise pass as numeric.
    if (kind(g) == GSEL_CELL) return column_is_string(g, g->cur_col) == want_string && dataed_col_var(g, g->cur_col) > 0;
    const int64_t cols = sel_columns(g);
    if (cols < 1 || (exactly_one && cols != 1)) return false;
    // The string-or-numeric verdict holds for whole columns only.
    const int kinds = dataed_sel_var_kinds(g);
    // Here 0 stands for string and 1 for numeric; any other verdict refuses both kinds of
    // conversion.
    return want_string ? kinds == 0 : kinds == 1;
}

}  // namespace

bool gui_data_editor_can_destring()
{
    DataGrid *g = grid();
    return g && columns_of_kind(g, true, false);
}

bool gui_data_editor_can_tostring()
{
    DataGrid *g = grid();
    return g && columns_of_kind(g, false, false);
}

bool gui_data_editor_can_encode()
{
    DataGrid *g = grid();
    return g && columns_of_kind(g, true, true);
}

bool gui_data_editor_can_decode()
{
    DataGrid *g = grid();
    if (!g || !columns_of_kind(g, false, true)) return false;
    char vl[160];
    vl[0] = '\0';
    // Decode also needs a value label on the current variable. The buffer is emptied first, so one
    // left unwritten reads as no label.
    dataed_cur_var_vlabel(g, vl);
    return vl[0] != '\0';
}

bool gui_data_editor_can_generate()
{
    DataGrid *g = grid();
    return g && g->edit_mode && (kind(g) == GSEL_CELL || kind(g) == GSEL_COLUMNS);
}

bool gui_data_editor_can_insert_obs()
{
    DataGrid *g = grid();
    return g && g->edit_mode && (kind(g) == GSEL_CELL || kind(g) == GSEL_ROWS);
}

// ---- argument texts ----

std::string de_action_insobs_args(DataGrid *g, int insert)
{
    if (!insert) return "add";
    const int64_t r = g->cur_row, n = g->n_rows;
    char buf[96];
    // With the cursor on row 12 of 10 the text is 0 2 "", the distance past the end. On row 7 it
    // is 1 "" followed by the observation that row shows, which under a filter need not be 7.
    if (r > n) std::snprintf(buf, sizeof buf, "0 %lld \"\"", (long long)(r - n));
    else std::snprintf(buf, sizeof buf, "1 \"\" %lld", (long long)dataed_row_obs(g, r));
    return buf;
}

bool de_action_replace_args(DataGrid *g, std::string *out)
{
    const std::string v = cur_name(g);
    int64_t first = 0, last = 0, count = 0;
    // Without an observation range the dialog gets just the variable's name, and the filter is
    // left out as well.
    if (!dataed_sel_obs_range(g, &first, &last, &count)) {
        *out = quoted(v);
        return true;
    }
    std::string c = filter_if(g);
    // The dialog takes the bare expression, so "if price > 100" is handed over as "price > 100".
    if (c.compare(0, 3, "if ") == 0) c.erase(0, 3);
    char nums[64];
    std::snprintf(nums, sizeof nums, " %lld %lld", (long long)first, (long long)last);
    // The expression may hold quotes of its own (make=="VW") and macro
    // characters: quoted by the helper it reaches the dialog as one item.
    std::string expr;
    // A nonzero result means the expression cannot be written as one quoted item. The user is
    // told, and the false result keeps the dialog from opening with a damaged argument.
    if (host_quote_text(c, expr) != 0) {
        gui_unquotable_text_box(nullptr, c);
        return false;
    }
    *out = quoted(v) + " " + expr + nums;
    return true;
}

bool de_action_varlist_args(DataGrid *g, bool with_bounds, std::string *out)
{
    const int32_t k = kind(g);
    std::string list;
    if (k == GSEL_ROWS) return false;
    if (k == GSEL_CELL) {
        list = cur_name(g);
    } else {
        work_buffer w;
        if (!w.p) return false;
        int count = 0;
        // The output string is not written until the list is complete, so a failed call leaves it
        // as it was.
        if (!dataed_sel_varlist(g, w.p, VARLIST_NAMES, &count, 1)) return false;
        list = w.p;
    }
    *out = quoted(list);
    // Whole columns cover every observation and get no bounds. A block over mpg and price in
    // observations 3 to 8 gives "mpg price" 3 8.
    if (with_bounds && (k == GSEL_CELL || k == GSEL_BLOCK)) {
        int64_t first = 0, last = 0, count = 0;
        if (dataed_sel_obs_range(g, &first, &last, &count)) {
            char nums[64];
            std::snprintf(nums, sizeof nums, " %lld %lld", (long long)first, (long long)last);
            *out += nums;
        }
    }
    return true;
}

std::string de_action_encode_args(DataGrid *g)
{
    std::string a = quoted(cur_name(g));
    int64_t first = 0, last = 0, count = 0;
    // Decode uses this text too. Bounds are added for a single cell only; other selections send
    // just the name.
    if (kind(g) == GSEL_CELL && dataed_sel_obs_range(g, &first, &last, &count)) {
        char nums[64];
        std::snprintf(nums, sizeof nums, " %lld %lld", (long long)first, (long long)last);
        a += nums;
    }
    return a;
}

// ---- launchers ----

void gui_data_editor_generate(int insert)
{
    DataGrid *g = grid();
    // The selection is tested again because the launcher can be called without its enable test
    // having run.
    if (!g || (kind(g) != GSEL_CELL && kind(g) != GSEL_COLUMNS)) return;
    open("generate", "generate_dta", insert ? quoted(cur_name(g)) : std::string());
}

void gui_data_editor_insert_obs(int insert)
{
    DataGrid *g = grid();
    if (!g) return;
    open("insobs", "insert_obs", de_action_insobs_args(g, insert));
}

void gui_data_editor_replace()
{
    DataGrid *g = grid();
    std::string a;
    if (!g || !de_action_replace_args(g, &a)) return;
    open("replace_dta", nullptr, a);
}

namespace {

void varlist_dialog(const char *defname, const char *instance, bool bounds)
{
    DataGrid *g = grid();
    std::string a;
    if (!g || !de_action_varlist_args(g, bounds, &a)) return;
    open(defname, instance, a);
}

}  // namespace

// Sort can be limited to a range of observations, so it asks for bounds; the two conversions below
// work on whole variables and do not.
void gui_data_editor_sort() { varlist_dialog("sort", "sort_dta", true); }
void gui_data_editor_destring() { varlist_dialog("destring", "destring_dta", false); }
void gui_data_editor_tostring() { varlist_dialog("tostring", "tostring_dta", false); }

void gui_data_editor_encode()
{
    if (DataGrid *g = grid()) open("encode", "encode_dta", de_action_encode_args(g));
}

void gui_data_editor_decode()
{
    if (DataGrid *g = grid()) open("decode", "decode_dta", de_action_encode_args(g));
}

void gui_data_editor_keep_drop(int keep)
{
    DataGrid *g = grid();
    if (!g) return;
    const std::string w = keep ? "keep" : "drop";
    // Serves both variable lists below, and each is copied into a string straight after it is
    // filled. A failed allocation ends the action before any question is asked.
    work_buffer buf;
    if (!buf.p) return;
    // The filter's expression as the grid evaluated it, escaped so that the
    // line's macro expansion gives it back unchanged (a "$" or a backquote
    // in a string of it stays itself); unset when it cannot be carried.
    std::string filter = filter_if(g), refused;
    if (!filter.empty()) {
        const std::string expr = filter.compare(0, 3, "if ") == 0 ? filter.substr(3) : filter;
        std::string escaped;
        if (host_quote_escape_text(expr, escaped) == 0) filter = "if " + escaped;
        else refused = expr;
    }
    // The refusal is reported only by a branch whose command needs the filter. Keeping or dropping
    // whole columns carries no filter and goes ahead regardless.
    auto filter_refused = [&] {
        if (refused.empty()) return false;
        gui_unquotable_text_box(nullptr, refused);
        return true;
    };
    // Call this only after filter_refused() has returned false, since filter still holds the
    // unescaped text when escaping failed. With range text 3/8 and filter "if x > 1", keep gives
    // "keep in 3/8 if x > 1".
    auto in_command = [&](const char *range) {
        std::string c = w + " in " + range;
        if (!filter.empty()) c += " " + filter;
        return c;
    };
    int k = 0;
    // 1. whole columns
    if (kind(g) == GSEL_COLUMNS && dataed_sel_varlist(g, buf.p, VARLIST_NAMES, &k, 0)) {
        const std::string list = buf.p;
        QString text;
        if (k == 1)
            text = gui_format_ui_ex(keep ? "DATA_EDITOR_MSGBOX_CONFIRM_KEEP_VAR_FMT" : "DATA_EDITOR_MSGBOX_CONFIRM_DROP_VAR_FMT",
                                    "%s", list.c_str());
        else
            text = gui_format_ui_ex(keep ? "DATA_EDITOR_MSGBOX_CONFIRM_KEEP_VARS_FMT" : "DATA_EDITOR_MSGBOX_CONFIRM_DROP_VARS_FMT",
                                    "%d", k);
        if (ask(text)) submit(g, w + " " + list);
        return;
    }
    // 2. whole rows
    if (!rows_brought_up_to_date(g)) return;
    // The range and count are read after the rows were brought up to date, so the question and the
    // command speak of the same observations.
    char range[64];
    int64_t m = 0;
    if (kind(g) == GSEL_ROWS && dataed_sel_obs_text(g, range, &m, 0)) {
        if (filter_refused()) return;
        QString text;
        if (m == 1)
            text = gui_text_ui_ex(keep ? "DATA_EDITOR_MSGBOX_CONFIRM_KEEP_OBS" : "DATA_EDITOR_MSGBOX_CONFIRM_DROP_OBS");
        else
            text = gui_format_ui_ex(keep ? "DATA_EDITOR_MSGBOX_CONFIRM_KEEP_OBS_FMT" : "DATA_EDITOR_MSGBOX_CONFIRM_DROP_OBS_FMT",
                                    "%lld", (long long)m);
        if (ask(text)) submit(g, in_command(range));
        return;
    }
    // 3. drop over the whole grid, only with nothing hidden
    if (!keep) {
        if (de_action_whole_grid(g) &&
            ask(gui_text_ui_ex("DATA_EDITOR_MSGBOX_CONFIRM_DROP_ALL_1"), gui_text_ui_ex("DATA_EDITOR_MSGBOX_CONFIRM_DROP_ALL_2")))
            submit(g, "drop _all");
        // Drop ends here for any other selection without a message; what follows is for keep
        // alone.
        return;
    }
    // 4. keep a block: its observations, then its variables
    if (kind(g) == GSEL_BLOCK && dataed_sel_obs_text(g, range, &m, 1) &&
        dataed_sel_varlist(g, buf.p, VARLIST_NAMES, &k, 1)) {
        // Copied out before the first submit, which resets the selection. The names stay valid
        // after observations have gone.
        const std::string list = buf.p;
        if (filter_refused()) return;
        if (!ask(gui_format_ui_ex("DATA_EDITOR_MSGBOX_CONFIRM_KEEP_VARS_AND_OBS_FMT", "%d %lld", k, (long long)m)))
            return;
        // Observations go first because the filter may name a variable that the second command
        // removes. The variables are touched only if the first command succeeded.
        if (submit(g, in_command(range))) submit(g, w + " " + list);
    }
}

// ---- the hooks ----

void de_actions_install()
{
    // Most of these hooks ignore the grid they are given, because the functions behind them look
    // up the open editor's grid themselves.
    dataed_action_hooks &h = dataed_actions;
    h.frame_has_grid = [](DataGrid *g) { return g && g == de_editor_grid(); };
    h.can_replace = [](DataGrid *) { return gui_data_editor_can_replace(); };
    h.can_sort = [](DataGrid *) { return gui_data_editor_can_sort(); };
    h.can_keep_selected = [](DataGrid *) { return gui_data_editor_can_keep(); };
    h.can_drop_selected = [](DataGrid *) { return gui_data_editor_can_drop(); };
    h.can_destring = [](DataGrid *) { return gui_data_editor_can_destring(); };
    h.can_tostring = [](DataGrid *) { return gui_data_editor_can_tostring(); };
    h.can_encode = [](DataGrid *) { return gui_data_editor_can_encode(); };
    h.can_decode = [](DataGrid *) { return gui_data_editor_can_decode(); };
    h.launch_generate = [](DataGrid *, int insert) { gui_data_editor_generate(insert); };
    h.launch_replace = [](DataGrid *) { gui_data_editor_replace(); };
    h.launch_insobs = [](DataGrid *, int insert) { gui_data_editor_insert_obs(insert); };
    h.launch_sort = [](DataGrid *) { gui_data_editor_sort(); };
    h.paste_special = dataed_paste_special;
    h.launch_destring = [](DataGrid *) { gui_data_editor_destring(); };
    h.launch_tostring = [](DataGrid *) { gui_data_editor_tostring(); };
    h.launch_encode = [](DataGrid *) { gui_data_editor_encode(); };
    h.launch_decode = [](DataGrid *) { gui_data_editor_decode(); };
    // The hook's argument says drop while the function's says keep, so the value is turned round
    // here.
    h.keep_drop_selected = [](DataGrid *, int drop) { gui_data_editor_keep_drop(drop ? 0 : 1); };
    h.copy = dataed_copy;
    h.paste = dataed_paste_command;
    h.value_label_manager = [](DataGrid *) { gui_vlabel_manager_open(owner()); };
}

void de_actions_remove()
{
    dataed_action_hooks &h = dataed_actions;
    // This entry is not set by de_actions_install, so it is carried across the reset of the table
    // instead of being lost with the rest.
    const auto general = h.general_preferences;
    h = dataed_action_hooks{};
    h.general_preferences = general;
}
