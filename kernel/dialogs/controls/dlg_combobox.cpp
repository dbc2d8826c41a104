// The COMBOBOX control: a combo box in the regular style (an edit field
// over a list that is always shown), the drop-down style or the drop-down
// list style; its contents and values lists, append mode (each item picked
// is added to the field's text), per-item actions, the font styles of a
// family, and its member programs. Lengths are counted in characters and a
// text is never cut inside a character.
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/dialogs/controls/dlg_list_controls.h"
#include "kernel/dialogs/controls/dlg_list_rules.h"
#include "kernel/dialogs/dlg_arg_text.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/dialogs/dlg_member_read.h"
#include "kernel/dialogs/life/dlg_startup.h"
#include "kernel/dialogs/lists/dlg_lists.h"
#include "kernel/dialogs/members/dlg_shared_members.h"
#include "kernel/dialogs/objects/dlg_members.h"
#include "kernel/dialogs/windows/dlg_ctl_window.h"
#include "kernel/dialogs/windows/dlg_windows.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

// Keeps three things in step for a combo box: the window's list, the edit field and the value
// member. Creation fills the list from the contents list and then selects the stored value; edits
// and picks pass through combobox_edit_settext and combobox_setvalue, which turn shown text into
// the value it stands for and may run the control's action. The two flags here are shared by all
// combo boxes and are used up by the next append-mode combobox_edit_settext, so they must be set
// right before that call. This first one makes the new text replace the field instead of joining
// it.
bool combo_replace_once = false;
// When set, the next append-mode combobox_edit_settext only changes the field, leaving the value
// alone and running no action, and then clears the flag.
bool combo_settext_passthrough = false;

namespace {

constexpr int32_t UNSET = 40000;

enum combo_style { REGULAR, DROPDOWN, DROPDOWNLIST };

// The member must be a number equal to 1; the text "1" does not count.
bool is_one(cls_item *object, const char *name)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == 1;
}

combo_style style_of(cls_item *control)
{
    // dropdown is tested first, so it wins when both style members are 1.
    if (is_one(control, "dropdown"))
        return DROPDOWN;
    return is_one(control, "dropdownlist") ? DROPDOWNLIST : REGULAR;
}

bool append_mode(cls_item *control) { return is_one(control, "appendtxt"); }

dlg_window combo_window(cls_item *control) { return dlg_live_window(control, "cwnd"); }
// cwnd2 is filled only for the styles with an edit field, so a null result also serves as the test
// for "no field to write to".
dlg_window edit_window(cls_item *control) { return dlg_live_window(control, "cwnd2"); }

int missing(const std::string &message, int rc)
{
    dlg_debug(message);
    return rc;
}

// The text an item of the window's list shows.
std::string item_text(dlg_window w, int index)
{
    std::string t;
    dlg_list_text(w, index, &t);
    return t;
}

// The next token (the full separator set) or a quoted text, taken
// literally.
std::string literal_token() { return dlg_unquoted(tok_next(&interp.parse, DLG_SEP_FULL)); }

// Empties the value along with the list. A caller that wants to keep the value must save it first,
// as combobox_repop does.
void clear_window(cls_item *control, dlg_window w)
{
    dlg_list_clear(w);
    if (cls_item *value = dlg_member_of(control, "value"))
        cls_set_string(value, "");
}

// --- member programs ---

int combobox_additem()
{
    cls_item *control = cls.context;
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    dlg_window w = combo_window(control);
    if (!w)
        return missing("combobox_additem cwnd not found\n", 111);
    const int rc = dlg_list_add(w, text);
    if (rc == -2) {
        dlg_note_error("Insufficient memory to add string to ComboBox control\n");
        return 1;
    }
    if (rc < 0) {
        dlg_note_error("Error in adding the string to ComboBox control\n");
        return 1;
    }
    return 0;
}

// Deletes one item: the first found whose text starts with the given prefix, ignoring case. An
// empty prefix matches whichever item is tried first.
int combobox_delitem()
{
    cls_item *control = cls.context;
    const std::string prefix = literal_token();
    dlg_window w = combo_window(control);
    if (!w)
        return missing("combobox_delitem cwnd not found\n", 111);
    // From the second item on, and the first last.
    const int n = dlg_list_count(w);
    for (int step = 1; step <= n; ++step) {
        // With three items the order tried is 1, 2, 0; with one item it is 0. An empty list never
        // enters the loop, so there is no division by zero.
        const int k = step % n;
        const std::string t = item_text(w, k);
        if (t.size() >= prefix.size() && strncasecmp(t.c_str(), prefix.c_str(), prefix.size()) == 0) {
            if (dlg_list_delete(w, k))
                return 0;
            break;
        }
    }
    return missing("combobox_delitem combobox empty\n", 111);
}

int combobox_clearall()
{
    cls_item *control = cls.context;
    dlg_window w = combo_window(control);
    // Without a window there is nothing to clear, which counts as success; a missing value member
    // is an error.
    if (!w)
        return missing("combobox_clearall cwnd not found\n", 0);
    cls_item *value = dlg_member_of(control, "value");
    if (!value)
        return missing("combobox_clearall value not found\n", 111);
    clear_window(control, w);
    return 0;
}

int combobox_setcontentslist()
{
    return dlg_set_list_members("contents", "contents_spec", "combobox_setcontentslist key1 not found\n",
                                "combobox_setcontentslist key2 not found\n");
}

int combobox_setvalueslist()
{
    return dlg_set_list_members("values", "values_spec", "combobox_setvalueslist key1 not found\n",
                                "combobox_setvalueslist key2 not found\n");
}


int combobox_setvalue_external()
{
    cls_item *control = cls.context;
    const std::string text = dlg_list_spec_argument();
    cls_item *value = dlg_member_of(control, "value");
    if (!value)
        return missing("combobox_setvalue_external value not found\n", 111);
    dlg_window w = combo_window(control);
    if (!w) {
        // A dialog without windows keeps the value (the shown text as the
        // value it stands for), and creation selects it.
        const ctrlinfo ci = dlg_control_info(control, nullptr);
        std::string v = dlg_first_characters(text, DLG_COMBO_CHARS - 1);
        dlg_combo_values_sync(&ci, &v);
        return cls_set_string(value, v.c_str());
    }
    // With a window the text is looked up in the list, so setting a known entry also selects it
    // and may run its action.
    const ctrlinfo ci = dlg_control_info(control, w);
    combobox_select_text(&ci, text, false);
    return 0;
}

int combobox_setlabel()
{
    cls_item *control = cls.context;
    const std::string text = literal_token();
    cls_item *label = dlg_member_of(control, "label");
    if (!label)
        return missing("combobox_setlabel label not found\n", 111);
    return cls_set_string(label, text.c_str());
}

int combobox_append()
{
    cls_item *control = cls.context;
    const std::string piece = literal_token();
    // This style has no field for free text, so appending is quietly accepted and does nothing.
    if (style_of(control) == DROPDOWNLIST)
        return 0;
    cls_item *value = dlg_member_of(control, "value");
    if (!value)
        return missing("combobox_append value not found\n", 111);
    if (cls_kind_of(value) != CLS_STRING)
        return err_report(4010);
    const std::string text = dlg_append_within(cls_get_string(value), piece, DLG_COMBO_CHARS);
    if (cls_set_string(value, text.c_str()) != 0)
        return err_report(909);
    if (edit_window(control)) {
        // The field shows the new value itself; in append mode it is not
        // joined to the text once more.
        const ctrlinfo ci = dlg_control_info(control, combo_window(control));
        // Set only in append mode and only when a field exists, because combobox_edit_settext
        // clears the flag on no other path. Left set, it would make a later append-mode combo box
        // replace its text instead of joining it.
        combo_replace_once = append_mode(control);
        combobox_edit_settext(&ci, text);
    }
    return 0;
}

// Common frame of the three text programs: it skips the style without a field and adds the debug
// note when the routine answers 111.
int text_routine(int (*routine)(dlg_window, int), const char *prog)
{
    cls_item *control = cls.context;
    if (style_of(control) == DROPDOWNLIST)
        return 0;
    const int rc = routine(combo_window(control), DLG_COMBO_CHARS);
    if (rc == 111)
        dlg_debug(std::string(prog) + " value not found\n");
    return rc;
}

int combo_prepend() { return text_routine(dlg_text_prepend, "combo_prepend"); }
int combo_insert() { return text_routine(dlg_text_insert, "combo_insert"); }
int combo_smartinsert() { return text_routine(dlg_text_smartinsert, "combo_smartinsert"); }

int combobox_setposition()
{
    cls_item *control = cls.context;
    cls_item *pos = nullptr;
    int32_t p[4];
    if (int rc = dlg_new_position(control, "combobox_setposition", &pos, p))
        return rc;
    // The member is updated even without a window, so a later creation starts from the new
    // position.
    std::memcpy(cls_payload(pos), p, sizeof p);
    if (dlg_window w = combo_window(control))
        dlg_ctl_move(w, p[0], p[1], p[2], p[3]);
    return 0;
}

// Rebuilds the two lists from their specs, then refills the window. The value is saved first
// because clear_window empties it, and is put back for the styles with an edit field; a drop-down
// list is left with an empty value.
int combobox_repop()
{
    cls_item *control = cls.context;
    dlg_window w = combo_window(control);
    if (!w)
        return missing("combobox_repop cwnd not found\n", 111);
    const ctrlinfo ci = dlg_control_info(control, w);
    const bool keep = style_of(control) != DROPDOWNLIST;
    std::string saved;
    if (const char *v = dlg_member_text(control, "value"); keep && v)
        saved = std::string(v).substr(0, 5399);
    auto text = [&](const char *m) {
        const char *t = dlg_member_text(control, m);
        return t ? t : "";
    };
    // A failure returns here, before the window's list and the value are cleared.
    if (int rc = cr_lists_call(ci.rck, text("contents_spec"), text("values_spec"), text("contents"), text("values")))
        return rc;
    clear_window(control, w);
    combobox_fill(w, control);
    if (keep)
        dlg_set_string(control, "value", saved.c_str());
    return 0;
}

int combobox_loadfontstyles()
{
    cls_item *control = cls.context;
    const std::string family = dlg_list_spec_argument();
    dlg_window w = combo_window(control);
    if (!w)
        return missing("combobox_loadfontstyles cwnd not found\n", 111);
    if (!dlg_member_of(control, "value"))
        return missing("combobox_loadfontstyles value not found\n", 111);
    const ctrlinfo ci = dlg_control_info(control, w);
    cls_item *fstyles = ci.rck ? dlg_member_of(ci.rck, "_dc_fstyles") : nullptr;
    // With no table of font styles the present contents stay as they are.
    if (cls_kind_of(fstyles) != CLS_ARRAY)
        return 0;
    cls_item *list = dlg_control_list(&ci, "contents");
    if (!list)
        return 0;
    while (cls_array_count(list) >= 0)
        cls_array_pop(list);
    std::vector<std::string> entries;
    const int n = dlg_list_size(fstyles);
    for (int k = 0; k < n; ++k) {
        std::string t;
        // An entry that cannot be read is kept as an empty string, so the entries keep their
        // positions.
        entries.push_back(dlg_list_string(fstyles, k, &t) ? t : std::string());
    }
    for (const std::string &style : dlg_font_styles(entries, family))
        if (int rc = cls_array_push_string(list, style.c_str()))
            return rc;
    clear_window(control, w);
    combobox_fill(w, control);
    return 0;
}

int combobox_forceselchange()
{
    cls_item *control = cls.context;
    dlg_window w = combo_window(control);
    if (!w)
        return 0;
    const ctrlinfo ci = dlg_control_info(control, w);
    combobox_on_selchange(&ci);
    // The result of the change is dropped, so this program reports success whatever the action
    // returned.
    return 0;
}

int combobox_enable() { return dlg_toggle_control_window(enable_curcontrol, dlg_enable_window, 1); }
int combobox_disable() { return dlg_toggle_control_window(disable_curcontrol, dlg_enable_window, 0); }
int combobox_show() { return dlg_toggle_control_window(show_curcontrol, dlg_show_window, 1); }
int combobox_hide() { return dlg_toggle_control_window(hide_curcontrol, dlg_show_window, 0); }
// Gives "new" and "destructor" a routine that succeeds, so these names are found in the table
// although they need no work.
int nothing() { return 0; }

}  // namespace

// Appends after whatever the list already holds, so callers refilling it must clear it first.
// Filling stops at the first failure and keeps the items added until then.
void combobox_fill(dlg_window w, cls_item *control)
{
    const ctrlinfo ci = dlg_control_info(control, w);
    cls_item *list = dlg_control_list(&ci, "contents");
    if (!list)
        return;
    const int n = dlg_list_size(list);
    for (int k = 0; k < n; ++k) {
        std::string t;
        dlg_list_string(list, k, &t);
        // One item is added for each entry, whether or not its text could be read. Selections are
        // turned into values by index, so no entry may be skipped.
        const int rc = dlg_list_add(w, t.c_str());
        if (rc == -2) {
            dlg_note_error("Insufficient memory to add string to ComboBox control\n");
            return;
        }
        if (rc < 0) {
            dlg_note_error("Error in adding the string to ComboBox control\n");
            return;
        }
    }
}

bool combobox_create(dlg_window page, cls_item *control, int32_t id)
{
    cls_item *value = dlg_member_of(control, "value");
    // A copy is needed, since selecting the text further down rewrites the value member.
    const std::string text = cls_kind_of(value) == CLS_STRING ? cls_get_string(value) : "";
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    const combo_style style = style_of(control);
    if (p[3] == UNSET) {
        // As with a given height, the default is written back to pos: 20 for the regular style,
        // 100 for the other two.
        p[3] = style == REGULAR ? 20 : 100;
        std::memcpy(cls_payload(pos), p, sizeof p);
    }
    dlg_child_request req;
    req.kind = style == REGULAR ? DLG_CHILD_COMBO : style == DROPDOWN ? DLG_CHILD_COMBO_DROPDOWN
                                                                       : DLG_CHILD_COMBO_DROPDOWNLIST;
    req.parent = page;
    req.id = id;
    dlg_place_request(&req, p);
    req.text = text.c_str();
    if (style == DROPDOWN && is_one(control, "editreadonly"))
        req.flags |= DLG_CHILD_READONLY;
    dlg_window w = dlg_make_control_window(&req, control);
    if (!w)
        return false;
    if (style != DROPDOWNLIST) {
        dlg_window e = dlg_combo_edit(w);
        const uint64_t he = (uint64_t)(uintptr_t)e;
        // A combo box whose field cannot be found later is of no use, so the window is destroyed
        // again and creation fails.
        if (!e || dlg_put_blob(control, "cwnd2", &he, sizeof he) != 0) {
            dlg_destroy_window(w);
            return false;
        }
    }
    // The list must be filled before the text is selected, because a drop-down list looks the text
    // up in it.
    combobox_fill(w, control);
    if (cls_kind_of(value) == CLS_STRING) {
        const ctrlinfo ci = dlg_control_info(control, w);
        combobox_select_text(&ci, text, true);
    }
    if (style != REGULAR) {
        std::string longest;
        int32_t cx = 0, cy = 0;
        // Widens the drop-down part to the longest item plus 30: an item 170 wide gives 200. If
        // the text cannot be measured, the width is left alone.
        if (dlg_contents_longest(w, &longest) && dlg_text_extent(w, longest.c_str(), &cx, &cy))
            dlg_combo_set_drop_width(w, cx + 30);
    }
    dlg_apply_window_states(control, w);
    return true;
}

// Puts text into the edit field and brings the value up to date. Outside append mode the text
// replaces the field. In append mode it is joined to what the field holds, unless one of the two
// flags asks for something else.
void combobox_edit_settext(const ctrlinfo *ci, const std::string &given)
{
    cls_item *control = ci->cck;
    dlg_window e = edit_window(control);
    if (!e)
        return;
    const std::string text = dlg_first_characters(given, DLG_COMBO_CHARS);
    if (!append_mode(control)) {
        dlg_set_window_text(e, text.c_str());
        combobox_setvalue(ci, 0);
        return;
    }
    // Checked before the other flag, so if both are set, this call replaces the text and the other
    // flag stays for the next one.
    if (combo_replace_once) {
        combo_replace_once = false;
        dlg_set_window_text(e, text.c_str());
        combobox_setvalue(ci, 0);
        return;
    }
    if (combo_settext_passthrough) {
        combo_settext_passthrough = false;
        dlg_set_window_text(e, text.c_str());
        return;
    }
    std::string a;
    dlg_get_window_text(e, &a);
    a = dlg_first_characters(a, DLG_COMBO_CHARS);
    std::string b = text;
    // Only the new piece is translated from shown text to value; the field already holds
    // translated pieces from earlier calls.
    dlg_combo_values_sync(ci, &b);
    const std::string joined = dlg_first_characters(dlg_append_join(a, b), DLG_COMBO_CHARS);
    dlg_set_window_text(e, joined.c_str());
    // The page hears of the edit as of a typed one.
    combobox_setvalue(ci, 1);
    // The call before this one may run onselchange, and that action may change the field. Reading
    // the field again, without an action, leaves the value matching what it now shows.
    combobox_setvalue(ci, 0);
}

// Copies the window's state into the value member. A drop-down list takes the selected item, the
// other styles the field's text. The action runs only for run_action 1 in the drop-down style; the
// other styles ignore that argument.
int combobox_setvalue(const ctrlinfo *ci, int run_action)
{
    cls_item *control = ci->cck;
    cls_item *value = dlg_member_of(control, "value");
    if (!value)
        return missing("combobox_setvalue value not found\n", 111);
    dlg_window w = combo_window(control);
    const combo_style style = style_of(control);
    if (style == DROPDOWNLIST) {
        std::string v;
        const int sel = dlg_list_current(w);
        // The item's entry in the values list is preferred, and its shown text is the fallback.
        // With nothing selected the value keeps its old contents and 111 is returned.
        if (sel < 0 || (index2value(ci, sel, &v) != 0 && !dlg_list_text(w, sel, &v)))
            return missing("combobox_setvalue error 5\n", 111);
        return cls_set_string(value, dlg_first_characters(v, DLG_COMBO_CHARS - 1).c_str());
    }
    // The field's whole text: what the user typed or pasted is what the
    // dialog's command gets (a command too long for the line is refused
    // whole when it is run).
    std::string text;
    dlg_get_window_text(w, &text);
    dlg_combo_values_sync(ci, &text);
    cls_set_string(value, text.c_str());
    if (run_action == 1 && style == DROPDOWN)
        if (const char *action = dlg_member_text(control, "onselchange"))
            handle_message(ci, action);
    return 0;
}

// Shows the text and selects the item that matches it. With keep_text the drop-down style skips
// the search and leaves the list's selection alone, which is how creation restores a value that
// need not be in the list.
bool combobox_select_text(const ctrlinfo *ci, const std::string &given, bool keep_text)
{
    cls_item *control = ci->cck;
    dlg_window w = combo_window(control);
    const combo_style style = style_of(control);
    std::string text = given;
    int index = -1;
    if (style == DROPDOWNLIST || (style == DROPDOWN && !keep_text)) {
        // The search may also rewrite text, so the field below receives the text as it stands
        // after this call. A drop-down list always needs a selection and falls back to the first
        // item when nothing matches.
        index = dlg_list_values_sync(ci, &text);
        if (index < 0 && style == DROPDOWNLIST)
            index = 0;
    }
    if (edit_window(control)) {
        // The text is a complete new value, so in append mode it must replace the field and not be
        // joined to it.
        if (append_mode(control))
            combo_replace_once = true;
        if (index == -1 && !keep_text)
            dlg_list_set_current(w, -1);
        combobox_edit_settext(ci, text);
    }
    // Free text in a drop-down box is not a pick. Going on to combobox_on_selchange with no item
    // selected could overwrite the value just set with an empty one.
    if (style == DROPDOWN && index == -1)
        return true;
    // The selection must be made before combobox_setvalue, which reads the current item for a
    // drop-down list.
    if (style == DROPDOWNLIST || (style == DROPDOWN && index >= 0))
        dlg_list_set_current(w, index);
    combobox_setvalue(ci, 0);
    combobox_on_selchange(ci);
    return true;
}

// Handles a change of selection: it updates the value, finds the action for the item and runs it.
// An entry of onselchangelist comes first, then onselchange. The result is 1 when the action
// reports success, and also in append mode, where no action is run at the end.
int combobox_on_selchange(const ctrlinfo *ci)
{
    cls_item *control = ci->cck;
    dlg_window w = combo_window(control);
    const bool append = append_mode(control);
    if (append) {
        // A flag left set would make the next call stop after changing the field, without updating
        // the value.
        combo_settext_passthrough = false;
        combobox_edit_settext(ci, "");
    } else {
        combobox_setvalue(ci, 0);
    }
    const int sel = dlg_list_current(w);
    const char *action = nullptr;
    if (dlg_member_text(control, "onselchangelist")) {
        if (sel < 0)
            return 0;
        if (cls_item *list = dlg_dialog_list(ci, "onselchangelist")) {
            const int n = dlg_list_size(list);
            if (n > 0) {
                // Items beyond the end of the action list share its last entry: with three
                // actions, item 5 uses entry 2. An entry that is not a string leaves the choice to
                // onselchange.
                cls_item *e = cls_follow_quiet(cls_array_elem(list, sel < n ? sel : n - 1));
                if (cls_kind_of(e) == CLS_STRING)
                    action = cls_get_string(e);
            }
        }
    }
    if (!action) {
        action = dlg_member_text(control, "onselchange");
        if (!action)
            return 0;
    }
    std::string v;
    if (sel < 0 || (index2value(ci, sel, &v) != 0 && !dlg_list_text(w, sel, &v)))
        v.clear();
    // Stored before the action runs, so the action sees the value of the picked item.
    dlg_set_string(control, "value", dlg_first_characters(v, DLG_COMBO_CHARS - 1).c_str());
    if (append)
        return 1;
    if (!*action)
        return 0;
    return handle_message(ci, action) ? 1 : 0;
}

// The selection change is handled first, and only then does the item's text go to the field. In
// append mode that second step is what joins the picked text to the field.
bool combobox_on_pick(const ctrlinfo *ci)
{
    const int rc = combobox_on_selchange(ci);
    // The list then shows the picked item's text in the edit field.
    dlg_window w = combo_window(ci->cck);
    const int sel = dlg_list_current(w);
    // The item and the field are looked up after the action has run, since it may have changed the
    // selection or the windows.
    if (sel >= 0 && edit_window(ci->cck))
        combobox_edit_settext(ci, item_text(w, sel));
    return rc != 0;
}

bool combobox_event(dlg_window w, cls_item *control, int event, int key, int mods)
{
    // The field's caret is noted whichever of the two windows the focus
    // and the keys reach: a drop-down combo box holds the focus for its
    // field and passes the keys on to it.
    dlg_window field = edit_window(control);
    if (field && (w == field || w == combo_window(control)) &&
        (event == DLG_EVENT_FOCUS_IN || event == DLG_EVENT_FOCUS_OUT || event == DLG_EVENT_KEY_DOWN))
        dlg_record_selection(control, field);
    // Only Tab, Prior and Next go on to the common handling; every other key is left unhandled
    // here so that the combo box can use it itself. The caret has been noted by then in either
    // case.
    if (event == DLG_EVENT_KEY_DOWN && key != DLG_KEY_TAB && key != DLG_KEY_PRIOR && key != DLG_KEY_NEXT)
        return false;
    return control_window_event(w, control, event, key, mods);
}

// Finds a member program by its exact, case-sensitive name. An unknown name gives null, with no
// fallback to the shared routines, so each program of the control needs its own row.
dlg_member_fn combobox_own_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"additem", combobox_additem},
        {"append", combobox_append},
        {"clearlist", combobox_clearall},
        {"delitem", combobox_delitem},
        {"destructor", nothing},
        {"disable", combobox_disable},
        {"enable", combobox_enable},
        {"forceselchange", combobox_forceselchange},
        {"hide", combobox_hide},
        {"insert", combo_insert},
        {"loadfontstyles", combobox_loadfontstyles},
        {"new", nothing},
        {"prepend", combo_prepend},
        {"repopulate", combobox_repop},
        {"setcontentslist", combobox_setcontentslist},
        {"setfocus", control_setfocus},
        {"setlabel", combobox_setlabel},
        {"setposition", combobox_setposition},
        {"setvalue", combobox_setvalue_external},
        {"setvalueslist", combobox_setvalueslist},
        {"show", combobox_show},
        {"smartinsert", combo_smartinsert},
    };
    if (!name)
        return nullptr;
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return nullptr;
}
