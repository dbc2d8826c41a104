// Edits in the grid as command lines.
#include "ui/dataeditor/grid_edit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "include/korva/host/dataset.h"
#include "include/korva/host/language.h"
#include "include/korva/host/quote.h"
#include "include/korva/host/session.h"
#include "include/korva/host/texts.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/grid_nav.h"
#include "ui/dataeditor/grid_text.h"
#include "ui/filedlg/file_dialogs.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/services/gui_services.h"

namespace {

constexpr size_t PARSE_MAX = 10000;

const char *var_name(int32_t v) { return host_data_var_name_ref(v); }

std::string in_obs(int64_t o) { return " in " + std::to_string(o); }

bool all_missing(int32_t v)
{
    const uint64_t n = host_data_shown_nobs();
    for (uint64_t r = 1; r <= n; ++r)
        if (!host_data_is_missing(host_data_num_cell(v, (int64_t)r))) return false;
    return true;
}

// A text as a string literal of the line (host_quote_text); empty, with
// *refused set, for one that no literal holds.
std::string literal(const std::string &text, bool *refused)
{
    std::string quoted;
    if (host_quote_text(text, quoted) != 0)
        *refused = true;
    return quoted;
}

// The replace of a date or time variable from a text and the mask.
std::string date_replace(const char *name, const char *format, const std::string &text, const std::string &mask,
                         int cls, bool *refused)
{
    const std::string t = literal(text, refused), m = literal(mask, refused);
    static const char *const fn[] = {"Clock", "clock", "date", "weekly", "monthly", "quarterly", "halfyearly",
                                     "yearly"};
    if (cls == DATAED_FMT_TB) {
        const char *p = std::strstr(format, "tb");
        std::string cal = p ? std::string(p + 2) : std::string();
        cal = cal.substr(0, cal.find(':'));
        return std::string("replace ") + name + " =  bofd(" + literal(cal, refused) + ",date(" + t + "," + m + "))";
    }
    return std::string("replace ") + name + " = " + fn[cls - DATAED_FMT_TC_LEAP] + "(" + t + "," + m + ")";
}

}  // namespace

bool dataed_parse_value(std::string *text, double *value)
{
    if (text->size() > PARSE_MAX) text->resize(PARSE_MAX);
    const std::string &s = *text;
    if (s.empty()) {
        *value = host_data_missing();
        return true;
    }
    if (s == ".") {
        *value = host_data_missing();
        return true;
    }
    if (s.size() == 2 && s[0] == '.' && s[1] >= 'a' && s[1] <= 'z') {
        *value = host_data_missing_k(s[1] - 'a' + 1);
        return true;
    }
    const char *expo = nullptr;
    const int kind = host_lang_number_text(s.c_str(), &expo);
    if (kind == 0) {
        std::string d = s;
        if (expo) d[(size_t)(expo - s.c_str())] = 'e';
        *value = std::strtod(d.c_str(), nullptr);
        return true;
    }
    if (kind == 1) {
        *value = host_lang_hex_number(s.c_str());
        return true;
    }
    std::string out;
    for (char c : s)
        if (c != '"') out += c;
    *text = out;
    return false;
}

std::string dataed_default_var_name(int k)
{
    if (k < 1) return std::string();
    const int count = host_data_var_count();
    int found = 0;
    for (int64_t n = (int64_t)count + 1;; ++n) {
        const std::string name = "var" + std::to_string(n);
        const int r = host_data_var_lookup(name.c_str());
        const bool taken = r >= 1 && r <= count;
        if (!taken && ++found == k) return name;
    }
}

std::string dataed_col_var_name(DataGrid *g, int64_t c)
{
    const int32_t count = dataed_col_count(g);
    if (c < 1) return std::string();
    if (c <= count) return var_name(dataed_col_var(g, c));
    return dataed_default_var_name((int)(c - count));
}

std::vector<std::string> dataed_edit_commands(DataGrid *g, const char *typed, bool *mismatch, bool *refused)
{
    std::vector<std::string> cmds;
    *mismatch = false;
    *refused = false;
    // A text that no string literal holds makes no command at all.
    auto done = [&]() {
        if (*refused) cmds.clear();
        return cmds;
    };
    // 1.
    if (!g->edit_mode) return cmds;
    if (std::strcmp(typed, dataed_edit_text(g, g->cur_col, g->cur_row)) == 0) return cmds;
    // 2. Quoting is done where a text becomes a string literal
    // (host_quote_text through literal), so that no character of it acts in
    // the line.
    std::string text = typed;
    // 3.
    const int64_t o = dataed_row_obs(g, g->cur_row);
    const int64_t n = (int64_t)host_data_shown_nobs();
    const int32_t count = dataed_col_count(g);
    const std::string set_obs = "set obs " + std::to_string(o);
    if (g->cur_col > count) {
        // 4. New variables.
        const int empties = g->cur_col - count - 1;
        for (int k = 1; k <= empties; ++k) cmds.push_back("generate " + dataed_default_var_name(k) + " = .");
        double x = 0;
        const bool numeric = dataed_parse_value(&text, &x);
        if (o > n) cmds.push_back(set_obs);
        const std::string name = dataed_default_var_name(empties + 1);
        if (numeric) cmds.push_back("generate " + name + " = " + (text.empty() ? std::string(".") : text) + in_obs(o));
        else cmds.push_back("generate str " + name + " = " + literal(text, refused) + in_obs(o));
        return done();
    }
    // 5.
    const int32_t v = dataed_col_var(g, g->cur_col);
    if (v <= 0) return cmds;
    const char *name = var_name(v);
    const char *format = host_data_var_format_ref(v);
    const storage_type t = host_data_var_storage(v);
    std::string mask = dataed_date_mask(g);
    if (mask.size() > 128) mask.resize(128);
    const int cls = dataed_format_class_of(format);
    if (!storage_type_is_numeric(t)) {
        // 5a.
        if (o > n) cmds.push_back(set_obs);
        cmds.push_back(std::string("replace ") + name + " = " + literal(text, refused) + in_obs(o));
    } else if (!mask.empty() && cls >= DATAED_FMT_TC_LEAP && cls <= DATAED_FMT_TB) {
        // 5b.
        if (o > n) cmds.push_back(set_obs);
        cmds.push_back(date_replace(name, format, text, mask, cls, refused) + in_obs(o));
    } else {
        // 5c.
        double x = 0;
        const bool numeric = dataed_parse_value(&text, &x);
        if (!numeric) {
            if (!all_missing(v)) {
                *mismatch = true;
                return cmds;
            }
            cmds.push_back(std::string("tostring ") + name + ", replace");
            cmds.push_back(std::string("replace ") + name + " = \"\" if " + name + " == \".\"");
        }
        if (o > n) cmds.push_back(set_obs);
        if (!numeric) cmds.push_back(std::string("replace ") + name + " = " + literal(text, refused) + in_obs(o));
        else if (!text.empty()) cmds.push_back(std::string("replace ") + name + " = " + text + in_obs(o));
        else cmds.push_back(std::string("replace ") + name + " = ." + in_obs(o));
    }
    // 5d.
    if (!*refused) g->shown_text[0] = '\0';
    return done();
}

bool dataed_commit(DataGrid *g, const char *text)
{
    bool mismatch = false, refused = false;
    // The editor's text with a NUL in it: no string literal holds it, and
    // the text before the NUL is not what the user entered.
    if (text == g->shown_text && g->shown_nul && g->edit_mode) {
        gui_unquotable_text_box(nullptr, text);
        return false;
    }
    std::vector<std::string> cmds;
    try {
        cmds = dataed_edit_commands(g, text, &mismatch, &refused);
    } catch (...) {
        return false;
    }
    if (refused) {
        gui_unquotable_text_box(nullptr, text);
        return false;
    }
    if (mismatch) {
        const int32_t v = dataed_col_var(g, g->cur_col);
        char main_text[1024], detail[1024];
        host_text("ui_ex", "DATA_EDITOR_MSGBOX_TYPE_MISMATCH_NUMERIC", main_text, sizeof main_text);
        if (!host_text_printf(detail, sizeof detail, "ui_ex", "DATA_EDITOR_MSGBOX_TYPE_MISMATCH_NUMERIC_FMT", "%s",
                         v > 0 ? var_name(v) : ""))
            detail[0] = '\0';
        gui_msgbox(GUI_MB_ERROR, nullptr, main_text, detail, nullptr);
        return false;
    }
    if (cmds.empty()) return false;
    // Every line must fit the command buffer, and all of them the ring:
    // a line cut short, or an edit half submitted, would run something the
    // user did not type.
    if (const gui_line_fit why = gui_lines_fit(cmds.data(), cmds.size(), false)) {
        gui_line_refused(why);
        return false;
    }
    for (const std::string &c : cmds)
        if (!dataed_submit(g, c.c_str())) return false;
    return true;
}

void dataed_enter(DataGrid *g, const char *text)
{
    const int32_t l = g->left_col;
    const int64_t t = g->top_row;
    if (dataed_commit(g, text)) {
        if (g->pending_top < DATAED_MAX_PENDING - 1) g->pending_moves[++g->pending_top] = DATAED_MOVE_DOWN;
    } else {
        dataed_move(g, DATAED_MOVE_DOWN);
    }
    dataed_set_editing(g, 0);
    dataed_layout(g);
    dataed_scroll_from(g, l, t);
    dataed_invalidate_change(g);
}

bool dataed_typed_change(DataGrid *g)
{
    return g->edit_mode && g->editing && std::strcmp(g->shown_text, dataed_edit_text(g, g->cur_col, g->cur_row)) != 0;
}

bool dataed_settle_edit(DataGrid *g)
{
    // The question's own loop may bring another way of moving (a click,
    // the window's deactivation): it waits for this answer.
    static bool asking = false;
    if (!g || !dataed_typed_change(g)) return true;
    if (asking) return false;
    asking = true;
    const int answer = dataed_frame.ask_cell_change ? dataed_frame.ask_cell_change(g) : 6;
    asking = false;
    // The question may have outlived the edit (its loop ran a refresh).
    if (!dataed_typed_change(g)) return true;
    if (answer == 6) dataed_commit(g, g->shown_text);
    dataed_set_editing(g, 0);
    if (answer != 6) {
        // Dropped on the user's word: the value box shows the cell again.
        dataed_cur_locked(g);
        dataed_show_value(g, dataed_edit_text(g, g->cur_col, g->cur_row), 0);
    }
    return true;
}

void dataed_set_editing(DataGrid *g, int on)
{
    on = on ? 1 : 0;
    if (g->editing == on) return;
    if (!on) {
        g->editing = 0;
        g->edit_dirty = 0;
        dataed_show_editor(g, 0);
    } else if (g->edit_mode) {
        if (dataed_cur_locked(g)) {
            host_session_beep();
        } else {
            g->editing = 1;
            dataed_scroll_to_cursor(g);
            if (dataed_cursor_visible(g)) dataed_show_editor(g, 1);
        }
    }
    if (g->sel->cb.kind(g->sel) != GSEL_CELL) g->sel->cb.set_cell(g->sel, g->cur_row, g->cur_col);
}

bool dataed_cur_locked(DataGrid *g)
{
    const int32_t v = dataed_col_var(g, g->cur_col);
    const int64_t o = dataed_row_obs(g, g->cur_row);
    // No cell (past the last variable or observation): no length either,
    // whatever the cell the cursor came from had.
    g->cur_is_strl = 0;
    g->cur_binary = 0;
    g->cur_capacity = -1;
    g->cur_locked = 0;
    if (v <= 0 || o < 1 || (uint64_t)o > host_data_shown_nobs()) return false;
    const storage_type t = host_data_var_storage(v);
    bool locked = false;
    if (t == ST_STRL) {
        int64_t n = 0;
        bool bin = false;
        const char *p = host_data_str_cell(v, o, &n, &bin);
        g->cur_is_strl = 1;
        g->cur_binary = bin ? 1 : 0;
        g->cur_capacity = (int32_t)std::min<int64_t>(n, INT32_MAX);
        if (bin) {
            locked = true;
        } else if (n > 2500) {
            int64_t chars = 0;
            const int64_t m = std::min<int64_t>(n, DATAED_CELL_TEXT);
            for (int64_t i = 0; i < m; ++i) chars += ((unsigned char)p[i] & 0xC0) != 0x80;
            locked = chars > 2500;
        }
    } else if (storage_type_is_str(t)) {
        g->cur_capacity = t;
    }
    g->cur_locked = locked ? 1 : 0;
    return locked;
}

void dataed_read_editor(DataGrid *g)
{
    // The in-cell editor is the frame's window; without one its text is
    // what the value box last showed.
    if (!g->editing) return;
    g->status_text[0] = '\0';
}

bool dataed_new_missing_var(uint16_t type)
{
    // The store fills a new variable's cells with its type's missing value
    // (empty strings for str#), so nothing is written here.
    const std::string name = dataed_default_var_name(1);
    return host_data_var_new(name.c_str(), type) == 0;
}
