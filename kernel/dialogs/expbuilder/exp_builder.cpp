// The expression builder's window, buttons, modal loop and insertion.
#include "kernel/dialogs/expbuilder/exp_builder.h"

#include <cstring>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/expbuilder/exp_categories.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/programs/cls/cls_item.h"

// Runs one modal window in which the user composes an expression for an edit field. exp_dialog
// makes the window, has its children laid out and filled, runs the host's modal loop and clears up
// afterwards. Meanwhile the host reports events: a tree choice fills the list, a list choice fills
// the description, and an activated item or a pressed button puts text at the edit field's
// selection. OK copies the whole text back to the target; Cancel leaves the target alone. This
// single state object serves each opening in turn, so two builders cannot be open together.
exp_builder exp_state;
// Points to exp_state while a builder is open and is null otherwise. It both refuses a second
// builder and lets state_of reject events for a window that is gone.
exp_builder *exp_open_mark = nullptr;
// 1 while the modal loop should go on; stop clears it.
uint8_t exp_running = 0;
// Any hook may be unset, so each use tests it first. Some calls then fall back to the dialog host,
// others report failure or do nothing.
exp_host_hooks exp_host;

namespace {

// Screen scales, set by exp_dialog before any size is computed and read for the window and its
// children.
double sx = 1, sy = 1;

// The cast drops the fraction: a width of 21 at scale 1.25 is 26.25 and becomes 26.
int32_t scale_x(int v) { return (int32_t)(v * sx); }
int32_t scale_y(int v) { return (int32_t)(v * sy); }

std::string ui_ex(const char *key)
{
    // Local storage for the lookup; returning a std::string copies the text before the buffer goes
    // away.
    char buf[1024];
    return l10n_text("ui_ex", key, buf, sizeof buf);
}

void error_box(const std::string &text) { dlg_msgbox(DLG_ICON_ERROR, nullptr, text.c_str(), nullptr); }

// A window's text, through the builder's host or the dialog host.
bool text_of(dlg_window w, std::string *out)
{
    // Cleared first, so a null window leaves an empty text and not the caller's old one.
    out->clear();
    if (!w) return false;
    if (exp_host.get_text) return exp_host.get_text(w, out);
    return dlg_get_window_text(w, out);
}

void set_text(dlg_window w, const char *text)
{
    if (!w) return;
    if (exp_host.set_text) exp_host.set_text(w, text);
    else dlg_set_window_text(w, text);
}

bool selection_of(dlg_window w, int *start, int *end)
{
    *start = *end = 0;
    if (exp_host.get_selection) return exp_host.get_selection(w, start, end);
    return dlg_get_selection(w, start, end);
}

void select(dlg_window w, int start, int end)
{
    if (exp_host.set_selection) exp_host.set_selection(w, start, end);
    else dlg_set_selection(w, start, end);
}

// False when the window or the hook is missing; there is no fallback to the dialog host here, and
// a button click reports this failure to its caller.
bool replace_selection(dlg_window w, const std::string &text)
{
    return w && exp_host.replace_selection && exp_host.replace_selection(w, text.c_str());
}

void focus(dlg_window w)
{
    if (!w) return;
    if (exp_host.set_focus) exp_host.set_focus(w);
    else dlg_set_focus(w);
}

// The number of characters (code points) of a UTF-8 text.
int char_count(const std::string &s)
{
    int n = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped: "é" is the two bytes C3 A9,
    // of which only C3 counts.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The expression as the builder moves it: the window's whole text, so
// that OK never gives back less than the builder was given (a text too long
// for a command line is refused whole when the command is run).
std::string expression_of(dlg_window w)
{
    std::string t;
    text_of(w, &t);
    return t;
}

// Takes unscaled layout units and scales them here, so callers must not scale first. st->window
// must be set already, as it becomes the parent.
dlg_window make_child(exp_builder *st, int kind, int32_t id, int x, int y, int w, int h, const char *text)
{
    if (!exp_host.create_child) return nullptr;
    exp_child_request r;
    r.kind = kind;
    r.parent = st->window;
    r.id = id;
    r.x = scale_x(x);
    r.y = scale_y(y);
    r.width = scale_x(w);
    r.height = scale_y(h);
    r.text = text ? text : "";
    return exp_host.create_child(&r);
}

// Null for any window but the open builder's, so a click that arrives late or for another window
// is ignored.
exp_builder *state_of(dlg_window window)
{
    return exp_open_mark && exp_open_mark->window == window ? exp_open_mark : nullptr;
}

bool is_builder_button(int32_t id)
{
    if (id == EXP_ID_OK || id == EXP_ID_CANCEL) return true;
    for (const exp_button_spec &b : exp_keypad_buttons())
        if (b.id == id) return true;
    for (const exp_button_spec &b : exp_operator_buttons())
        if (b.id == id) return true;
    return false;
}

const char *label_of(int32_t id)
{
    for (const exp_button_spec &b : exp_keypad_buttons())
        if (b.id == id) return b.label;
    for (const exp_button_spec &b : exp_operator_buttons())
        if (b.id == id) return b.label;
    return "";
}

// Only asks the loop to end. The window and the state's handles stay valid until run_modal returns
// to exp_dialog, which does the destroying.
void stop(exp_builder *st)
{
    exp_running = 0;
    if (exp_host.end_modal && st && st->window) exp_host.end_modal(st->window);
}

}  // namespace

const std::vector<exp_button_spec> &exp_keypad_buttons()
{
    // Built on the first call and kept for the program's life, so references to it stay good.
    static const std::vector<exp_button_spec> keys = [] {
        struct slot { int n; const char *label; int x, y, w; };
        const slot slots[] = {
            {0, "7", 288, 96, 21},   {1, "8", 312, 96, 21},   {2, "9", 336, 96, 21},
            {3, "4", 288, 123, 21},  {4, "5", 312, 123, 21},  {5, "6", 336, 123, 21},
            {6, "1", 288, 150, 21},  {7, "2", 312, 150, 21},  {8, "3", 336, 150, 21},
            {10, "0", 288, 177, 45}, {11, ".", 336, 177, 21},
            {12, "|", 288, 204, 21}, {13, "&&", 312, 204, 21}, {14, "!", 336, 204, 21},
        };
        std::vector<exp_button_spec> v;
        // Identifiers step by 4 per slot number: "0" has slot 10 and gets EXP_ID_KEYPAD_FIRST +
        // 40. No key has slot 9, so + 36 is unused.
        for (const slot &s : slots) v.push_back({s.label, s.x, s.y, s.w, 24, EXP_ID_KEYPAD_FIRST + 4 * s.n});
        return v;
    }();
    return keys;
}

const std::vector<exp_button_spec> &exp_operator_buttons()
{
    static const std::vector<exp_button_spec> ops = [] {
        const char *labels[12] = {"/", "==", "*", ">", "-", "<", "+", ">=", "^", "<=", "( )", "!="};
        const int ys[6] = {96, 118, 140, 162, 184, 206};
        std::vector<exp_button_spec> v;
        // Even entries go in the left column and odd ones in the right, two to a row. Entry 7,
        // ">=", lands at x 385 and y ys[3] = 162, with identifier first + 28. The last row is 22
        // high instead of 20.
        for (int i = 0; i < 12; ++i)
            v.push_back({labels[i], i % 2 ? 385 : 362, ys[i / 2], 21, i < 10 ? 20 : 22, EXP_ID_OPERATOR_FIRST + 4 * i});
        return v;
    }();
    return ops;
}

// ---- opening ------------------------------------------------------------------------

bool exp_dialog(ctrlinfo *ctrl, dlg_window target)
{
    sy = dlg_dpi_scale();
    sx = dlg_dpi_scale_x();
    if (exp_open_mark) {
        error_box(ui_ex("EXP_BUILDER_MSGBOX_ONLY_ONE_EXP_BUILDER_MAY_BE_OPEN"));
        return false;
    }
    cls_item *control = ctrl ? ctrl->cck : nullptr;
    // Without an explicit target, the control's own edit window, held in its cwnd2 member,
    // receives the expression.
    if (!target) {
        target = control ? dlg_member_window(control, "cwnd2") : nullptr;
        if (!target) {
            dlg_debug("exp_dialog target not found\n");
            return false;
        }
    }
    dlg_window owner = ctrl ? ctrl->hr : nullptr;
    if (!exp_host.create_window) return false;
    exp_window_request req;
    const std::string title = ui_ex("EXP_TITLE_EXPRESSION_BUILDER");
    req.title = title.c_str();
    req.width = scale_x(EXP_WINDOW_WIDTH);
    req.height = scale_y(EXP_WINDOW_HEIGHT);
    dlg_rect r;
    if (owner && dlg_window_rect(owner, &r)) {
        // Centres the builder on its owner: an owner from 100 to 900 and a builder 400 wide give
        // 100 + 400 - 200 = 300.
        req.x = r.left + (r.right - r.left) / 2 - req.width / 2;
        req.y = r.top + (r.bottom - r.top) / 2 - req.height / 2;
    }
    req.owner = owner;
    req.state = &exp_state;
    dlg_window w = exp_host.create_window(&req);
    if (!w) return false;

    exp_builder *st = &exp_state;
    // Must precede the layout, since make_child takes its parent from here.
    st->window = w;
    exp_open_mark = st;
    st->ctrl = ctrl;
    st->control = control;
    st->target = target;
    st->edit = st->tree = st->list = st->description = st->category_label = nullptr;
    st->tree_category = 0;
    {
        bool present = false;
        double mode = 0;
        if (cls_item *m = control ? dlg_member_of(control, "mode") : nullptr)
            if (cls_kind_of(m) == CLS_DOUBLE) {
                present = true;
                mode = cls_get_double(m);
            }
        // A mode member that is absent or not a number is passed as not present, which leaves the
        // default to exp_mode_from_value.
        st->mode = exp_mode_from_value(mode, present);
    }
    // The buttons are tried only if the layout succeeded. On failure the open mark must be
    // cleared, or each later opening would be refused as a second builder.
    if (exp_builder_layout(st) || exp_builder_buttons(st)) {
        if (exp_host.destroy_window) exp_host.destroy_window(w);
        exp_open_mark = nullptr;
        error_box(ui_ex("EXP_BUILDER_MSGBOX_UNABLE_TO_CREATE_DIALOG"));
        return false;
    }
    dlg_top_windows_changed();
    // Remembered once, so that the disabling before the loop and the enabling after it are paired
    // even if the main window changes in between.
    const bool main_frame = dlg_main_window() != nullptr;
    if (main_frame) dlg_disable_dialog_parent(w, 1);

    exp_running = 1;
    // Returns when the builder is closed. Without the hook the window is torn down at once.
    if (exp_host.run_modal) exp_host.run_modal(w);
    exp_running = 0;

    // Done before the destruction because the call still needs the window handle.
    if (main_frame) dlg_disable_dialog_parent(w, 0);
    if (exp_host.destroy_window) exp_host.destroy_window(w);
    exp_open_mark = nullptr;
    st->window = st->edit = st->tree = st->list = st->description = st->category_label = nullptr;
    dlg_top_windows_changed();
    // True tells that the builder was shown, not that OK was pressed.
    return true;
}

// 0 on success, 1 at the first child that cannot be made; exp_dialog then destroys the whole
// window.
int exp_builder_layout(exp_builder *st)
{
    st->edit = make_child(st, EXP_CHILD_EDIT, EXP_ID_EDIT, 10, 10, 306, 59, "");
    if (!st->edit) return 1;
    const std::string text = expression_of(st->target);
    replace_selection(st->edit, text);
    const std::string label = ui_ex("EXP_LBL_CATEGORY");
    st->category_label = make_child(st, EXP_CHILD_LABEL, 0, 10, 79, 396, 14, label.c_str());
    if (!st->category_label) return 1;
    st->tree = make_child(st, EXP_CHILD_TREE, EXP_ID_TREE, 10, 95, 130, 134, "");
    if (!st->tree) return 1;
    st->tree_category = 0;
    st->list = make_child(st, EXP_CHILD_LIST, EXP_ID_LIST, 148, 95, 130, 134, "");
    if (!st->list) return 1;
    st->description = make_child(st, EXP_CHILD_DESCRIPTION, EXP_ID_DESCRIPTION, 10, 239, 396, 40, "");
    if (!st->description) return 1;
    // The tree is filled last, so a selection event that the host sends during the fill finds the
    // list and the description in place.
    return exp_tree_fill(st);
}

int exp_builder_buttons(exp_builder *st)
{
    for (const exp_button_spec &b : exp_keypad_buttons())
        if (!make_child(st, EXP_CHILD_BUTTON, b.id, b.x, b.y, b.width, b.height, b.label)) return 1;
    const std::string ok = ui_ex("BTN_OK"), cancel = ui_ex("BTN_CANCEL");
    if (!make_child(st, EXP_CHILD_BUTTON, EXP_ID_OK, 326, 14, 80, 20, ok.c_str())) return 1;
    if (!make_child(st, EXP_CHILD_BUTTON, EXP_ID_CANCEL, 326, 44, 80, 20, cancel.c_str())) return 1;
    for (const exp_button_spec &b : exp_operator_buttons())
        if (!make_child(st, EXP_CHILD_BUTTON, b.id, b.x, b.y, b.width, b.height, b.label)) return 1;
    return 0;
}

// ---- events ---------------------------------------------------------------------------

void exp_tree_selection_changed(exp_builder *st, int64_t category)
{
    // The unsigned comparison also rejects negative values: -1 becomes the largest 64-bit number
    // and fails the test.
    if (!st || (uint64_t)category > (uint64_t)EXP_CATEGORY_MAX) return;
    st->tree_category = (int32_t)category;
    exp_category_selected(st, (int)category);
}

// Returns 1 only when text could not be inserted. A foreign window, an unknown identifier, OK and
// Cancel all give 0.
int exp_builder_click(dlg_window window, int32_t id)
{
    exp_builder *st = state_of(window);
    if (!st) return 0;
    // Enter and Escape reach the builder as the commands 1 and 2, which
    // belong to no button: they change nothing.
    if (!is_builder_button(id)) return 0;
    if (id == EXP_ID_OK) {
        const std::string text = expression_of(st->edit);
        // The target is written before the loop is stopped, while the edit field still exists.
        set_text(st->target, text.c_str());
        stop(st);
        return 0;
    }
    if (id == EXP_ID_CANCEL) {
        stop(st);
        return 0;
    }
    std::string label = exp_cut_utf8(label_of(id), EXP_LABEL_BYTES);
    // The caption doubles the ampersand because a single one marks a shortcut key in button
    // captions; the expression gets one "&".
    if (label == "&&") label.pop_back();
    if (label == "( )") {
        if (!replace_selection(st->edit, "( )")) return 1;
        int a = 0, b = 0;
        selection_of(st->edit, &a, &b);
        // With the caret after the inserted "( )", at 4 say, it moves to 2, just behind the
        // opening bracket. If the host left the new text selected, 1 to 4, the selection shrinks
        // to the blank, 2 to 3.
        if (a == b) a = b = a - 2;
        else ++a, --b;
        select(st->edit, a, b);
        focus(st->edit);
        return 0;
    }
    if (!replace_selection(st->edit, label)) return 1;
    focus(st->edit);
    return 0;
}

void exp_builder_command(exp_builder *st, int32_t id)
{
    if (!st) return;
    if (exp_builder_click(st->window, id) == 1) error_box("Unable to handle the mouse click");
}

void exp_builder_close(exp_builder *st) { stop(st); }

// ---- categories and items ------------------------------------------------------------

int exp_tree_fill(exp_builder *st)
{
    if (!st || !st->tree || !exp_host.tree_add) return 1;
    void *root = nullptr, *second = nullptr;
    // Rows must come parent first. For levels 1, 2, 3, 2 the third row hangs under the second, and
    // the fourth goes back under the root. A new level 1 row clears second, so nothing hangs under
    // the previous root's branch.
    for (const exp_tree_item &it : exp_tree_items(st->mode)) {
        void *parent = it.level == 1 ? nullptr : it.level == 2 ? root : second;
        void *item = exp_host.tree_add(st->tree, parent, it.text.c_str(), it.category);
        if (!item) return 1;
        if (it.level == 1) root = item, second = nullptr;
        else if (it.level == 2) second = item;
    }
    return 0;
}

// Fills the list and selects its first row, or none when it is empty. st->tree_category must
// already hold the category, as exp_item_selected describes the row by it.
void exp_category_selected(exp_builder *st, int category)
{
    if (!st) return;
    std::vector<std::string> items;
    exp_fill_category(&items, st->mode, category);
    const int tree = exp_tree_of_mode(st->mode);
    // A category outside the tree's rows gets an empty path instead of reading past the table.
    const char *path = category >= 0 && category < exp_tree_row_count(tree) ? exp_tree_rows(tree)[category].path : "";
    const char *label = l10n_ui_ex_format(0, "EXP_LBL_CATEGORIES_FMT", "%s", path);
    set_text(st->category_label, label ? label : path);
    if (exp_host.list_set) exp_host.list_set(st->list, items);
    if (exp_host.list_select) exp_host.list_select(st->list, items.empty() ? -1 : 0);
    exp_item_selected(st);
}

int exp_item_selected(exp_builder *st)
{
    if (!st) return 1;
    const int row = exp_host.list_selected ? exp_host.list_selected(st->list) : -1;
    std::string item;
    if (row < 0 || !exp_host.list_text || !exp_host.list_text(st->list, row, &item)) {
        set_text(st->description, "");
    } else {
        item = exp_cut_utf8(item, EXP_ITEM_DESCRIBE_BYTES);
        set_text(st->description, exp_describe(st->mode, st->tree_category, row, item).c_str());
    }
    // Gives the keyboard back to the edit field, so the user can go on typing after choosing an
    // item.
    focus(st->edit);
    return 0;
}

// Returns 1 with the edit field unchanged when no row is selected, its text cannot be read or
// exp_insert_text refuses it.
int exp_item_activated(exp_builder *st)
{
    if (!st || st->tree_category < 0) return 1;
    const int row = exp_host.list_selected ? exp_host.list_selected(st->list) : -1;
    std::string item;
    if (row < 0 || !exp_host.list_text || !exp_host.list_text(st->list, row, &item)) return 1;
    item = exp_cut_utf8(item, EXP_ITEM_INSERT_BYTES);
    std::string text;
    if (exp_insert_text(st->mode, st->tree_category, row, item, &text)) return 1;
    exp_insert_at_selection(st, text);
    return 0;
}

void exp_insert_at_selection(exp_builder *st, const std::string &text)
{
    int start = 0, end = 0;
    // Read before the replacements, which move the selection; start is where the new text will
    // begin.
    selection_of(st->edit, &start, &end);
    replace_selection(st->edit, "");
    replace_selection(st->edit, text);
    // Selects what was inserted, counted in characters and not bytes: "log(x)" inserted at 5 is
    // selected from 5 to 11. An empty text just deletes the old selection.
    if (!text.empty()) select(st->edit, start, start + char_count(text));
    focus(st->edit);
}

// ---- the variables-window target --------------------------------------------------------

void exp_target_insert(const char *text, dlg_window window)
{
    if (!window) return;
    // A null text counts as empty and so deletes the selection.
    if (exp_host.replace_selection) exp_host.replace_selection(window, text ? text : "");
    focus(window);
}

void exp_edit_register_target(dlg_window edit)
{
    exp_vw_target rec;
    // Zeroing ends the title too, since the copy below leaves out the terminator.
    std::memset(&rec, 0, sizeof rec);
    std::string title;
    cls_item *obj = dlg_window_object(edit);
    if (const char *label = obj ? dlg_member_text(obj, "label") : nullptr) title = label;
    else title = ui_ex("EXP_TITLE_EXPRESSION_BUILDER");
    // Keeps the copy within 320 bytes; rec.title must be larger than that by at least one.
    title = exp_cut_utf8(title, 320);
    std::memcpy(rec.title, title.c_str(), title.size());
    rec.insert = exp_target_insert;
    rec.window = edit;
    // rec lives on this stack frame, so the hook must copy it and not keep the pointer.
    if (dlg_main_window() && exp_host.set_vw_target) exp_host.set_vw_target(&rec);
}
