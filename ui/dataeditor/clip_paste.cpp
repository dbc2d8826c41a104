// The grid's paste: the private block or the clipboard's text into the
// dataset, and its free names, log line and single-cell test.
#include "ui/dataeditor/clip_paste.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "include/korva/host/app_link.h"
#include "include/korva/host/data_editor.h"
#include "include/korva/host/dataset.h"
#include "include/korva/host/format.h"
#include "include/korva/host/language.h"
#include "include/korva/host/session.h"
#include "include/korva/host/texts.h"
#include "ui/dataeditor/clip_forms.h"
#include "ui/dataeditor/clip_text_reader.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/de_prefs.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_edit.h"
#include "ui/dataeditor/windows/grid_windows.h"
#include "ui/msgbox/gui_msgbox.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

namespace {

bool taken(const std::string &name) { return host_data_var_find(name.c_str()) > 0; }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool dataed_next_name(std::string *name)
{
    std::string &s = *name;
    const size_t n = s.size();
    if (n >= 4 && s[n - 3] == '_' && digit(s[n - 2]) && digit(s[n - 1])) {
        const int k = (s[n - 2] - '0') * 10 + (s[n - 1] - '0') + 1;
        if (k > 99) return true;
        char two[3];
        std::snprintf(two, sizeof two, "%02d", k);
        s.replace(n - 2, 2, two);
        return !taken(s);
    }
    if (n > 126) s.resize(n - 3);
    s += "_01";
    return host_name_rule_var(s.c_str()) != HOST_NAME_OK || !taken(s);
}

std::string dataed_paste_log_text(int64_t rows, int64_t columns)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "*(%lld %s, %lld %s pasted into data editor)\n", (long long)columns,
                  columns >= 2 ? "variables" : "variable", (long long)rows, rows >= 2 ? "observations" : "observation");
    return buf;
}

bool dataed_paste_single_cell(int64_t columns, int64_t data_rows, bool first_row_names, const std::string &cell)
{
    return columns == 1 && data_rows == 1 && !first_row_names && cell.size() <= 2045 &&
           cell.find_first_of("\r\n") == std::string::npos;
}

// ---- the paste ----------------------------------------------------------

namespace {

constexpr int HEADER_MAX = 320;       // bytes of a names-row cell taken as its header text
constexpr int STRL_AS_NUMBER = 5299;  // bytes of a private strL read as a possible number

// What one paste collects on its way.
struct paste_run {
    DataGrid *g = nullptr;
    QWidget *owner = nullptr;
    int64_t n0 = 0;        // observations at the start
    int32_t count = 0;     // the grid's column count at the start
    std::vector<int32_t> target;
    std::vector<uint8_t> created;
    bool into_numeric = false;   // a value that is not a number met a numeric variable
    bool naming = false;         // a name could not be given
};

std::string ui_text(const char *key)
{
    char buf[2048];
    return host_text("ui_ex", key, buf, sizeof buf);
}

int box(int kind, QWidget *owner, const char *key, const char *detail_key)
{
    return gui_msgbox(kind, owner, ui_text(key).c_str(), detail_key ? ui_text(detail_key).c_str() : nullptr, nullptr);
}

// The owners of the paste's message boxes: the cell window, and the outer
// window for the selection's refusal (the active window without them).
QWidget *cell_window(DataGrid *g)
{
    if (g->hwnd_cells) return static_cast<GridCellsWidget *>(g->hwnd_cells);
    return QApplication::activeWindow();
}
QWidget *outer_window(DataGrid *g)
{
    if (g->hwnd_frame) return static_cast<GridFrameWidget *>(g->hwnd_frame);
    return QApplication::activeWindow();
}

void refresh_editor(DataGrid *g)
{
    if (g->ep.refresh) g->ep.refresh(g, 15, nullptr, 1);
}

storage_type var_type(int32_t v) { return host_data_var_storage(v); }
std::string var_name(int32_t v) { return host_data_var_name_ref(v); }
bool is_string(storage_type t) { return storage_type_is_str(t) || t == ST_STRL; }
bool is_string_code(uint16_t t) { return (t >= 1 && t <= ST_STR_MAX) || t == ST_STRL; }

// The observation grid row `row` stands for: its mapped one while filtered,
// counting on from the observations at the start below the shown rows.
int64_t row_obs(const paste_run &p, int64_t row)
{
    const DataGrid *g = p.g;
    if (!g->obs_filtered || !g->row_obs) return row;
    if (row <= g->n_rows) return g->row_obs[row - 1];
    return row + p.n0 - g->n_rows;
}

void text_line(const std::string &line) { host_session_print_at(1, line); }

// Text of a number as a Results line quotes it.
std::string obs_text(int64_t o) { return std::to_string((long long)o); }

void mismatch_line(paste_run &p, int32_t v, int64_t obs)
{
    p.into_numeric = true;
    text_line("(data not changed due to type mismatch; variable: " + var_name(v) + ", obs: " + obs_text(obs) + ")\n");
}

// The paste's writes: the store's own, which promote or widen the
// variable and count each cell.
int store_number(int32_t v, int64_t obs, double x) { return host_de_paste_number(v, obs, x); }
int store_number_run(int32_t v, int64_t first, const std::vector<double> &x)
{
    return host_de_paste_numbers(v, first, x.data(), (int64_t)x.size());
}
int store_text(int32_t v, int64_t obs, const std::string &text, int64_t widen_to)
{
    return host_de_paste_text(v, obs, text, widen_to);
}

// A text that the reader's number rule takes as a number, into *x.
bool text_number(std::string text, double *x)
{
    static const ClipTextReader plain{};
    int64_t len = 0;
    return ctr_parse_value(&plain, &text, x, &len) == 0;
}

std::string trim_blanks(const std::string &s)
{
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The first target variable, checked against the variable limit; false
// after the refusal.
bool first_target(paste_run &p, int64_t columns)
{
    DataGrid *g = p.g;
    const int32_t cv = g->cur_col <= p.count ? dataed_col_var(g, g->cur_col) : 0;
    const int64_t f = cv > 0 ? cv : (int64_t)host_data_var_count() + g->cur_col - p.count;
    if (f + columns > host_data_maxvar()) {
        box(GUI_MB_ERROR, p.owner, "DATA_EDITOR_MSGBOX_PASTE_TOO_MANY_VARS_1", "DATA_EDITOR_MSGBOX_PASTE_TOO_MANY_VARS_2");
        refresh_editor(g);
        return false;
    }
    return true;
}

// The variable of pasted column i, or 0 when the column has none yet.
int32_t existing_target(const paste_run &p, int64_t i)
{
    const int64_t c = p.g->cur_col + i;
    return c <= p.count ? dataed_col_var(p.g, c) : 0;
}

// Asks when a column's kind does not match its variable's; false to stop.
bool mismatch_question(paste_run &p, const std::function<bool(int64_t, bool)> &mismatches, int64_t columns)
{
    bool any = false;
    for (int64_t i = 0; i < columns && !any; ++i) {
        const int32_t v = existing_target(p, i);
        if (v > 0) any = mismatches(i, is_string(var_type(v)));
    }
    if (!any) return true;
    const std::string yes = ui_text("BTN_YES"), no = ui_text("BTN_NO");
    const int a = gui_msgbox(GUI_MB_WARNING, p.owner, ui_text("DATA_EDITOR_MSGBOX_PASTE_MISMATCH_WARNING_1").c_str(),
                             ui_text("DATA_EDITOR_MSGBOX_PASTE_MISMATCH_WARNING_2").c_str(), yes.c_str(), no.c_str(),
                             nullptr);
    if (a == 0) return true;
    refresh_editor(p.g);
    return false;
}

}  // namespace

// Byte variables for the empty columns left of the current one, so that
// the paste starts in the current column.
static bool dataed_paste_fill_vars(paste_run &p)
{
    const int64_t fillers = p.g->cur_col - p.count - 1;
    for (int64_t k = 0; k < fillers; ++k) {
        if (!dataed_new_missing_var(ST_BYTE)) {
            box(GUI_MB_ERROR, p.owner, "DATA_EDITOR_MSGBOX_ERROR_PASTING_NEW_VARIABLE",
                "DATA_EDITOR_MSGBOX_PASTE_OPERATION_ABORTED");
            return false;
        }
        host_de_paste_var_added();
    }
    return true;
}

namespace {

// The fillers, then one variable per pasted column: the column's own, or a
// new one of the type new_type(i) gives. False after the refusal.
bool make_targets(paste_run &p, int64_t columns, const std::function<uint16_t(int64_t)> &new_type)
{
    if (!dataed_paste_fill_vars(p)) {
        refresh_editor(p.g);
        return false;
    }
    p.target.assign((size_t)columns, 0);
    p.created.assign((size_t)columns, 0);
    for (int64_t i = 0; i < columns; ++i) {
        int32_t v = existing_target(p, i);
        if (v <= 0) {
            if (!dataed_new_missing_var(new_type(i))) {
                box(GUI_MB_ERROR, p.owner, "DATA_EDITOR_MSGBOX_NO_MEMORY_TO_ADD_VAR",
                    "DATA_EDITOR_MSGBOX_PASTE_OPERATION_ABORTED");
                refresh_editor(p.g);
                return false;
            }
            host_de_paste_var_added();
            v = host_data_var_count();
            p.created[(size_t)i] = 1;
        }
        p.target[(size_t)i] = v;
    }
    return true;
}

void cut_sort_list(const paste_run &p) { host_de_sort_cut_vars(p.target.data(), (int)p.target.size()); }

void paste_log(int64_t rows, int64_t columns)
{
    host_session_print_at(1, dataed_paste_log_text(rows, columns));
    host_session_flush_output();
}

// Observations up to obs; false after the message.
bool add_obs(paste_run &p, int64_t obs)
{
    if (host_de_paste_add_obs(obs) == 0) return true;
    box(GUI_MB_ERROR, p.owner, "DATA_EDITOR_MSGBOX_NO_MEMORY_TO_ADD_OBS", "DATA_EDITOR_MSGBOX_PASTE_OPERATION_ABORTED");
    host_session_print_at(3, "Clipboard paste aborted due to insufficient memory\n");
    if (host_session_queue_room() > 0) host_session_push_key('\r');
    else host_session_beep();
    refresh_editor(p.g);
    return false;
}

// The rename of a new variable to a name from the block.
void binary_name(paste_run &p, int32_t v, const std::string &source)
{
    if (host_name_rule_var(source.c_str()) != HOST_NAME_OK) {
        p.naming = true;
        return;
    }
    const int other = (int)host_data_var_find(source.c_str());
    if (other <= 0) {
        host_de_var_rename(v, source.c_str());   // a refusal prints its own message
        return;
    }
    if (other == v) return;
    std::string name = source;
    while (!dataed_next_name(&name)) {
    }
    if (host_name_rule_var(name.c_str()) != HOST_NAME_OK) {
        host_de_var_rename(v, name.c_str());
        return;
    }
    const int holder = (int)host_data_var_find(name.c_str());
    if (holder <= 0) {
        host_de_var_rename(v, name.c_str());
        return;
    }
    if (holder == v) return;
    text_line("(variable named \"" + source + "\" already exists; using name \"" + var_name(v) + "\")\n");
    p.naming = true;
}

// Names and labels a pasted column from its names-row cell.
void first_row_name(paste_run &p, int32_t v, const std::string &cell)
{
    const std::string header = cell.substr(0, std::min<size_t>(cell.size(), HEADER_MAX));
    std::vector<char> buf(header.begin(), header.end());
    buf.push_back('\0');
    host_lang_name_make(buf.data(), false);
    const std::string cand = buf.data();
    if (!cand.empty() && host_name_rule_var(cand.c_str()) != HOST_NAME_OK) {
        text_line("(invalid name \"" + header + "\"; naming new variable \"" + var_name(v) + "\")\n");
        p.naming = true;
        return;
    }
    const int holder = cand.empty() ? 0 : (int)host_data_var_find(cand.c_str());
    if (holder > 0 && holder != v) {
        text_line("(variable named \"" + cand + "\" already exists; using name \"" + var_name(v) + "\")\n");
        p.naming = true;
    } else if (holder == v) {
        return;
    } else if (!cand.empty()) {
        host_de_var_rename(v, cand.c_str());
    }
    size_t a = 0, b = header.size();
    while (b > 0 && header[b - 1] == '"') --b;
    while (a < b && header[a] == '"') ++a;
    const std::string label = header.substr(a, b - a);
    if (label != cand) host_de_var_label_set(v, label.c_str());
}

// The end of a paste that ran through: warnings, counters, the interface's
// refresh and a carriage return that wakes the kernel's line reader.
void finish(paste_run &p)
{
    if (p.into_numeric)
        box(GUI_MB_WARNING, p.owner, "DATA_EDITOR_MSGBOX_PASTING_STRING_INTO_NUMERIC_VARS",
            "DATA_EDITOR_MSGBOX_SEE_RESULTS_WINDOW_FOR_DETAILS");
    if (p.naming)
        box(GUI_MB_WARNING, p.owner, "DATA_EDITOR_MSGBOX_PASTE_PROBLEM_RENAMING_VARS",
            "DATA_EDITOR_MSGBOX_SEE_RESULTS_WINDOW_FOR_DETAILS");
    if ((p.into_numeric || p.naming) && QApplication::activeWindow()) QApplication::activeWindow()->activateWindow();
    host_de_paste_end();
    host_app_refresh_after_command();
    if (host_session_queue_room() > 0) host_session_push_key('\r');
    else host_session_beep();
}

void corrupt(QWidget *owner)
{
    box(GUI_MB_ERROR, owner, "DATA_EDITOR_MSGBOX_PASTE_CORRUPT", "DATA_EDITOR_MSGBOX_PASTE_OPERATION_ABORTED");
}

// One private cell of column c into variable v; the plan has checked that
// the cell, and a strL's bytes, lie inside the block.
int store_private(paste_run &p, const dataclip_column &c, const char *block, const char *cell, int32_t v,
                  int64_t obs)
{
    const bool target_string = is_string(var_type(v));
    if (c.type == ST_STRL) {
        const dataclip_strl ref = host_de_clip_strl_of(cell);
        const char *bytes = block + ref.offset;
        if (!target_string) {
            std::string t(bytes, strnlen(bytes, (size_t)std::min<int64_t>(ref.length, STRL_AS_NUMBER)));
            double x;
            if (text_number(t, &x)) return store_number(v, obs, x);
            mismatch_line(p, v, obs);
            return 0;
        }
        return host_de_paste_strl(v, obs, bytes, ref.length, ref.kind != DATACLIP_STRL_TEXT);
    }
    if (storage_type_is_str(c.type)) {
        const std::string t(cell, strnlen(cell, (size_t)c.width));
        if (!target_string) {
            double x;
            if (text_number(t, &x)) return store_number(v, obs, x);
            mismatch_line(p, v, obs);
            return 0;
        }
        return store_text(v, obs, t, c.width);
    }
    const double x = host_de_clip_cell_double(c.type, cell);
    if (!target_string) return store_number(v, obs, x);
    char buf[HOST_FMT_TEXT_BUF];
    host_fmt_number_to(buf, c.format.empty() ? "%9.0g" : c.format.c_str(), x);
    const std::string raw = buf;
    return store_text(v, obs, trim_blanks(raw), (int64_t)raw.size());
}

}  // namespace

int dataed_paste_private_block(DataGrid *g, const char *block, int64_t size)
{
    paste_run p;
    p.g = g;
    p.owner = cell_window(g);
    p.n0 = (int64_t)host_data_shown_nobs();
    p.count = dataed_col_count(g);
    // The whole block is read and checked before anything changes: a block
    // that claims more cells or strL bytes than it holds is refused here,
    // with the dataset as it was.
    dataclip_plan plan;
    const int rc = host_de_clip_plan_read(block, size, (int32_t)getpid(), &plan);
    if (rc == DATACLIP_CORRUPT) {
        corrupt(p.owner);
        return DATAED_PASTE_REFUSED;
    }
    if (rc == DATACLIP_EMPTY) {
        refresh_editor(g);
        return DATAED_PASTE_DONE;
    }
    const std::vector<dataclip_column> &cols = plan.cols;
    const int64_t columns = plan.h.columns, rows = plan.h.rows;
    if (!first_target(p, columns)) return DATAED_PASTE_REFUSED;
    auto mism = [&](int64_t i, bool target_string) { return is_string_code(cols[(size_t)i].type) != target_string; };
    if (!mismatch_question(p, mism, columns)) return DATAED_PASTE_REFUSED;
    if (!make_targets(p, columns, [&](int64_t i) { return cols[(size_t)i].new_type; })) return DATAED_PASTE_STOPPED;
    paste_log(rows, columns);
    cut_sort_list(p);
    if (!add_obs(p, row_obs(p, g->cur_row + rows - 1))) return DATAED_PASTE_STOPPED;
    for (int64_t i = 0; i < columns; ++i) {
        const dataclip_column &c = cols[(size_t)i];
        const int32_t v = p.target[(size_t)i];
        host_de_sort_cut_vars(&v, 1);
        if (!g->obs_filtered && !is_string_code(c.type) && !is_string(var_type(v))) {
            // Numbers into a numeric variable, observations in a row: the
            // column at once.
            std::vector<double> x((size_t)rows);
            host_de_clip_column_doubles(plan, block, (size_t)i, rows, x.data());
            if (int src = store_number_run(v, g->cur_row, x)) {
                host_de_strl_memory_error(src);
                return DATAED_PASTE_STOPPED;
            }
        } else {
            for (int64_t j = 0; j < rows; ++j) {
                const char *cell = dataclip_cell(plan, block, (size_t)i, j);
                if (int src = store_private(p, c, block, cell, v, row_obs(p, g->cur_row + j))) {
                    host_de_strl_memory_error(src);
                    return DATAED_PASTE_STOPPED;
                }
            }
        }
        if (!p.created[(size_t)i]) continue;
        host_de_paste_describe_var(v, c.label, c.format, c.vlabel);
        binary_name(p, v, c.name);
    }
    finish(p);
    return DATAED_PASTE_DONE;
}

int dataed_paste_text_block(DataGrid *g, ClipTextReader *r, bool first_row_names)
{
    paste_run p;
    p.g = g;
    p.owner = cell_window(g);
    p.n0 = (int64_t)host_data_shown_nobs();
    p.count = dataed_col_count(g);
    if (ctr_set_use_names(r, first_row_names) != CTR_OK) {
        box(GUI_MB_ERROR, p.owner, "DATA_EDITOR_MSGBOX_CLIPBOARD_DATA_NOT_VALID",
            "DATA_EDITOR_MSGBOX_PASTE_OPERATION_ABORTED");
        return DATAED_PASTE_REFUSED;
    }
    const int64_t columns = ctr_columns(r);
    const int64_t rows = std::max<int64_t>(r->lines - (first_row_names ? 1 : 0), 0);
    if (columns == 0 || rows == 0) {
        refresh_editor(g);
        return DATAED_PASTE_DONE;
    }
    if (columns == 1 && rows == 1 && !first_row_names) {
        std::string cell;
        ctr_rewind(r);
        if (ctr_next_cell(r, &cell) == CTR_OK && dataed_paste_single_cell(columns, rows, first_row_names, cell)) {
            dataed_commit(g, cell.c_str());
            return DATAED_PASTE_CELL_EDIT;
        }
    }
    if (!first_target(p, columns)) return DATAED_PASTE_REFUSED;
    auto mism = [&](int64_t i, bool target_string) {
        if (first_row_names && rows < 2) return false;
        return target_string ? !ctr_column_is_text(r, i) : ctr_column_is_text(r, i);
    };
    if (!mismatch_question(p, mism, columns)) return DATAED_PASTE_REFUSED;
    if (!make_targets(p, columns, [&](int64_t i) { return (uint16_t)(ctr_column_is_text(r, i) ? 1 : ST_BYTE); }))
        return DATAED_PASTE_STOPPED;
    paste_log(rows, columns);
    cut_sort_list(p);
    // The cells follow the data rows from the top. Numbers for a numeric
    // variable are kept in runs of consecutive observations and stored a
    // run at a time (one promotion check and store loop per run).
    r->cursor = nullptr;
    std::string cell;
    struct number_run {
        int64_t first = 0;
        std::vector<double> x;
    };
    std::vector<number_run> runs((size_t)columns);
    auto flush = [&](int64_t i) {
        number_run &u = runs[(size_t)i];
        if (u.x.empty()) return 0;
        const int rc = store_number_run(p.target[(size_t)i], u.first, u.x);
        u.x.clear();
        return rc;
    };
    auto flush_all = [&] {
        for (int64_t i = 0; i < columns; ++i)
            if (int rc = flush(i)) return rc;
        return 0;
    };
    auto stop_on = [&](int rc) {
        box(GUI_MB_ERROR, p.owner, "DATA_EDITOR_MSGBOX_ERROR_PASTING_DATA", "DATA_EDITOR_MSGBOX_SEE_RESULTS_WINDOW_FOR_DETAILS");
        host_de_strl_memory_error(rc);
        return DATAED_PASTE_STOPPED;
    };
    // Whether each target holds strings, asked once: the paste promotes a
    // numeric variable and widens a string one, never changes its kind.
    std::vector<char> text_target((size_t)columns);
    for (int64_t i = 0; i < columns; ++i) text_target[(size_t)i] = is_string(var_type(p.target[(size_t)i]));
    constexpr size_t RUN = 4096;
    for (int64_t j = 0; j < rows; ++j) {
        const int64_t obs = row_obs(p, g->cur_row + j);
        if (!add_obs(p, obs)) {
            flush_all();
            return DATAED_PASTE_STOPPED;
        }
        for (int64_t i = 0; i < columns; ++i) {
            if (ctr_next_cell(r, &cell) != CTR_OK) {
                flush_all();
                box(GUI_MB_ERROR, p.owner, "DATA_EDITOR_MSGBOX_ERROR_PASTING_DATA",
                    "DATA_EDITOR_MSGBOX_SEE_RESULTS_WINDOW_FOR_DETAILS");
                return DATAED_PASTE_STOPPED;
            }
            const int32_t v = p.target[(size_t)i];
            int rc = 0;
            if (text_target[(size_t)i]) {
                double x;
                int64_t len = 0;
                ctr_parse_value(r, &cell, &x, &len);   // strips quotes from a string cell when asked
                rc = store_text(v, obs, cell, (int64_t)cell.size());
            } else {
                double x;
                int64_t len = 0;
                number_run &u = runs[(size_t)i];
                if (ctr_parse_value(r, &cell, &x, &len) == 0) {
                    if (!u.x.empty() && obs != u.first + (int64_t)u.x.size()) rc = flush(i);
                    if (u.x.empty()) u.first = obs;
                    u.x.push_back(x);
                    if (rc == 0 && u.x.size() >= RUN) rc = flush(i);
                } else {
                    rc = flush(i);   // the cell keeps its value
                    mismatch_line(p, v, obs);
                }
            }
            if (rc) return stop_on(rc);
        }
    }
    if (int rc = flush_all()) return stop_on(rc);
    cut_sort_list(p);
    if (first_row_names) {
        ctr_rewind(r);
        for (int64_t i = 0; i < columns; ++i) {
            ctr_next_cell(r, &cell);
            first_row_name(p, p.target[(size_t)i], cell);
        }
    }
    finish(p);
    return DATAED_PASTE_DONE;
}

namespace {

// A paste writes into the data at once, while the lines the grid has
// submitted (an edit just entered) wait in the keyboard ring and would run
// after it, over what was pasted: no paste until they have run.
bool grid_lines_waiting(DataGrid *g)
{
    if (!g->cmd_pending) return false;
    host_session_beep();
    return true;
}

}  // namespace

int dataed_paste(DataGrid *g, const void *options)
{
    if (grid_lines_waiting(g)) return DATAED_PASTE_REFUSED;
    ClipTextReader *r = cliptext_reader_create();
    QWidget *owner = cell_window(g);
    if (!r) {
        box(GUI_MB_ERROR, owner, "DATA_EDITOR_MSGBOX_CLIPBOARD_DATA_NOT_VALID", "DATA_EDITOR_MSGBOX_PASTE_OPERATION_ABORTED");
        return DATAED_PASTE_REFUSED;
    }
    const auto *o = static_cast<const dataed_paste_options *>(options);
    if (o) {
        ctr_set_delimiter(r, o->delimiter);
        ctr_set_quote_handling(r, o->quotes != 0);
        ctr_set_strip_quotes(r, o->strip_quotes != 0);
    } else {
        ctr_set_delimiter(r, ctr_delimiter_code('\t', false, true, false));
        ctr_set_strip_quotes(r, false);
    }
    int result = DATAED_PASTE_REFUSED;
    if (ctr_detect(r) != CTR_OK) {
        box(GUI_MB_ERROR, owner, "DATA_EDITOR_MSGBOX_CLIPBOARD_DATA_NOT_VALID", "DATA_EDITOR_MSGBOX_PASTE_OPERATION_ABORTED");
    } else if (r->text.empty()) {
        // An empty text has no rows to ask about or paste.
        refresh_editor(g);
        result = DATAED_PASTE_DONE;
    } else {
        bool names = o ? o->first_row_names != 0 : false;
        bool go = true;
        if (!o && ctr_names_detected(r)) {
            const std::string a = ui_text("BTN_VARIABLE_NAMES"), b = ui_text("BTN_DATA"),
                              c = ui_text("BTN_CANCEL");
            const int k = gui_msgbox(GUI_MB_INFO, owner,
                                     ui_text("DATA_EDITOR_MSGBOX_CONFIRM_TREAT_FIRST_ROW_AS_VARNAMES_OR_DATA_1").c_str(),
                                     ui_text("DATA_EDITOR_MSGBOX_CONFIRM_TREAT_FIRST_ROW_AS_VARNAMES_OR_DATA_2").c_str(),
                                     a.c_str(), b.c_str(), c.c_str(), nullptr);
            if (k == 0) names = true;
            else if (k != 1) go = false;
        }
        if (go) result = dataed_paste_text_block(g, r, names);
    }
    ctr_destroy(r);
    return result;
}

void dataed_paste_command(DataGrid *g)
{
    if (grid_lines_waiting(g)) return;
    if (g->sel->cb.kind(g->sel) != GSEL_CELL) {
        box(GUI_MB_ERROR, outer_window(g), "DATA_EDITOR_MSGBOX_CANNOT_PASTE_INTO_SELECTION_1",
            "DATA_EDITOR_MSGBOX_CANNOT_PASTE_INTO_SELECTION_2");
        return;
    }
    if (g->obs_filtered && gui_data_editor_confirm_paste_filtered(CDePrefManager::Instance(), outer_window(g)) != 6)
        return;
    if (!g->edit_mode) return;
    const QClipboard *cb = QGuiApplication::clipboard();
    const QMimeData *md = cb ? cb->mimeData() : nullptr;
    if (!md) return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const QString mime = QString::fromLatin1(DATACLIP_MIME);
    if (md->hasFormat(mime)) {
        const QByteArray b = md->data(mime);
        dataed_paste_private_block(g, b.constData(), (int64_t)b.size());
    } else if (md->hasText()) {
        dataed_paste(g, nullptr);
    }
    QGuiApplication::restoreOverrideCursor();
}
