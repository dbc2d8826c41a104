// The LISTBOX control: a list of items from a contents list, one chosen or
// several; its value is the chosen item's entry in the values list (its
// text without one), or the chosen items' values joined by blanks. A
// change of the selection runs one action, or the action an action list
// holds for the item; a double click runs ondblclick.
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
#include "kernel/interp/core/interp_state.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// A height of this value in pos counts as not given; listbox_create replaces it with 100.
constexpr int32_t UNSET = 40000;
constexpr int SELECTED_MAX = 5400;     // chosen items read back
constexpr size_t ITEM_BYTES = 5398;    // an item's text read back
// Both directions keep to this limit: listbox_store_value drops items until the join fits, and
// listbox_select_value cuts a longer text before looking it up.
constexpr size_t VALUE_BYTES = 5407;   // the longest value that can be chosen again

// A numeric member equal to 1 turns on several selections; a missing member, another type or
// another number means a single one.
bool multiple(cls_item *control)
{
    cls_item *m = dlg_member_of(control, "multiselect");
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == 1;
}

dlg_window list_window(cls_item *control) { return dlg_live_window(control, "cwnd"); }

// Notes the message and hands back rc, so a caller can leave in one statement. The code differs by
// caller: without a window, additem, delitem and clearlist give 0 while repopulate gives 111.
int missing(const std::string &message, int rc)
{
    dlg_debug(message);
    return rc;
}

// The argument of the members that take a text: one word or a quoted
// string, evaluated.
std::string text_argument()
{
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, DLG_SEP_FULL));
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    return text;
}

// The value of item i: its values entry, its contents entry, or its own
// text.
std::string item_value(const ctrlinfo *ci, cls_item *contents, cls_item *values, int i)
{
    std::string v;
    const int nv = values ? dlg_list_size(values) : 0;
    const int nc = contents ? dlg_list_size(contents) : 0;
    // With 2 values and 5 contents, item 1 takes its values entry, item 3 its contents entry, and
    // item 6 the text of its row. An entry that is no string gives the empty text and does not
    // fall through to the next source.
    if (i < nv) {
        dlg_list_string(values, i, &v);
        return v;
    }
    if (i < nc) {
        dlg_list_string(contents, i, &v);
        return v;
    }
    // Rows put in by additem have no element in the contents array, so a row past both lists is
    // read from the window.
    dlg_list_text(list_window(ci->cck), i, &v);
    if (v.size() > ITEM_BYTES)
        v = dlg_first_characters(v, (int)ITEM_BYTES).substr(0, ITEM_BYTES);
    return v;
}

int listbox_setvalue_external()
{
    cls_item *control = cls.context;
    cls_item *value = dlg_member_of(control, "value");
    if (!value)
        return missing("listbox_setvalue_external value not found\n", 111);
    const std::string text = text_argument();
    dlg_window w = list_window(control);
    if (!w) {
        // Kept for the window to select when the dialog is shown.
        return cls_set_string(value, text.c_str());
    }
    const ctrlinfo ci = dlg_control_info(control, w);
    // The value member is not set directly here. Selecting leads to listbox_on_selchange, which
    // reads the choice back, stores it and runs the action.
    if (listbox_select_value(&ci, text))
        return 0;
    return missing("listbox_setvalue_external value not found\n", 111);
}

int listbox_setlabel()
{
    cls_item *control = cls.context;
    cls_item *label = dlg_member_of(control, "label");
    if (!label)
        return missing("listbox_setlabel label not found\n", 111);
    const std::string text = text_argument();
    if (int rc = cls_set_string(label, text.c_str()))
        return rc;
    if (dlg_window w = list_window(control))
        dlg_set_window_text(w, text.c_str());
    return 0;
}

int listbox_setcontentslist()
{
    // This changes the two members and leaves the rows in the window alone; listbox_repop is what
    // reloads them.
    return dlg_set_list_members("contents", "contents_spec", "listbox_setcontentslist key1 not found\n",
                                "list_setcontentslist key2 not found\n");
}

int listbox_setvalueslist()
{
    return dlg_set_list_members("values", "values_spec", "listbox_setvalueslist key1 not found\n",
                                "listbox_setvalueslist key2 not found\n");
}

int listbox_additem()
{
    cls_item *control = cls.context;
    dlg_window w = list_window(control);
    if (!w)
        return missing("listbox_additem cwnd not found\n", 0);
    const std::string text = text_argument();
    // The row goes into the window and not into the contents array, so a later repopulate, which
    // clears the window first, drops it.
    const int rc = dlg_list_add(w, text.c_str());
    if (rc == -2) {
        dlg_note_text("Insufficient memory to add new string to List control\n");
        return 1;
    }
    if (rc < 0) {
        dlg_note_text("Error in adding the string to List control\n");
        return 1;
    }
    const ctrlinfo ci = dlg_control_info(control, w);
    // A single-selection list that has rows but no choice gets its first row chosen. The handler
    // is then called directly, so the value and the action follow as for a user's pick.
    if (dlg_list_count(w) > 0 && dlg_list_current(w) < 0 && !multiple(control)) {
        if (!dlg_list_set_current(w, 0)) {
            dlg_note_text("Error in selecting default list item\n");
            return 1;
        }
        listbox_on_selchange(&ci);
    }
    return 0;
}

int listbox_delitem()
{
    cls_item *control = cls.context;
    dlg_window w = list_window(control);
    if (!w)
        return missing("listbox_delitem cwnd not found\n", 0);
    const std::string text = text_argument();
    const int n = dlg_list_count(w);
    for (int step = 1; step <= n; ++step) {
        // The search starts at row 1 and comes to row 0 last: three rows are tried as 1, 2, 0.
        // Among equal texts row 0 is therefore removed last. With no rows the loop does not run,
        // so there is no division by zero.
        const int k = step % n;
        std::string t;
        if (dlg_list_text(w, k, &t) && strcasecmp(t.c_str(), text.c_str()) == 0) {
            if (dlg_list_delete(w, k))
                return 0;
            break;
        }
    }
    // A text that is not found and a delete that fails also end here, with result 0.
    return missing("listbox_delitem listbox already empty\n", 0);
}

int listbox_clearall()
{
    dlg_window w = list_window(cls.context);
    if (!w)
        return missing("listbox_clearall cwnd not found\n", 0);
    dlg_list_clear(w);
    return 0;
}

int listbox_repop()
{
    cls_item *control = cls.context;
    dlg_window w = list_window(control);
    if (!w)
        return missing("listbox_repop cwnd not found\n", 111);
    const ctrlinfo ci = dlg_control_info(control, w);
    // Turns an absent member into the empty text, so the call below gets no null pointers.
    auto text = [&](const char *m) {
        const char *t = dlg_member_text(control, m);
        return t ? t : "";
    };
    // This must come before the clear: on a non-zero result the rows already shown stay in place.
    if (int rc = cr_lists_call(ci.rck, text("contents_spec"), text("values_spec"), text("contents"), text("values")))
        return rc;
    dlg_list_clear(w);
    // Filling also selects the stored value again, which can run the onselchange action.
    listbox_populate(w, control);
    return 0;
}

int listbox_forceselchange()
{
    cls_item *control = cls.context;
    dlg_window w = list_window(control);
    if (!w)
        return 0;
    const ctrlinfo ci = dlg_control_info(control, w);
    // The action's result is dropped; the program gives 0 either way, as it does without a window.
    listbox_on_selchange(&ci);
    return 0;
}

int listbox_enable() { return dlg_toggle_control_window(enable_curcontrol, dlg_enable_window, 1); }
int listbox_disable() { return dlg_toggle_control_window(disable_curcontrol, dlg_enable_window, 0); }
int listbox_show() { return dlg_toggle_control_window(show_curcontrol, dlg_show_window, 1); }
int listbox_hide() { return dlg_toggle_control_window(hide_curcontrol, dlg_show_window, 0); }
// Stands in the member table for "new" and "destructor", so that those names are found and succeed
// without doing anything.
int nothing() { return 0; }

}  // namespace

bool listbox_create(dlg_window page, cls_item *control, int32_t id)
{
    const char *label = dlg_member_text(control, "label");
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    if (p[3] == UNSET) {
        p[3] = 100;
        // Writing the default back lets later readers of pos see the height in use and not the
        // marker.
        std::memcpy(cls_payload(pos), p, sizeof p);
    }
    dlg_child_request req;
    req.kind = DLG_CHILD_LISTBOX;
    req.parent = page;
    req.id = id;
    dlg_place_request(&req, p);
    req.text = label ? label : "";
    if (multiple(control))
        req.flags |= DLG_CHILD_MULTISELECT;
    dlg_window w = dlg_make_control_window(&req, control);
    if (!w)
        return false;
    // The rows need the window, so filling follows its creation. If the control has a contents
    // list and a value, this also selects, so an onselchange action can run before the window
    // states are applied.
    listbox_populate(w, control);
    dlg_apply_window_states(control, w);
    return true;
}

void listbox_populate(dlg_window w, cls_item *control)
{
    const ctrlinfo ci = dlg_control_info(control, w);
    cls_item *list = dlg_control_list(&ci, "contents");
    // Without a contents list the stored value is neither selected nor changed.
    if (!list)
        return;
    const int n = dlg_list_size(list);
    for (int k = 0; k < n; ++k) {
        std::string t;
        // The result is ignored on purpose of position: an element that is no string leaves t
        // empty and still adds a row. Row k thus stays element k, which item_value and the action
        // list depend on.
        dlg_list_string(list, k, &t);
        dlg_list_add(w, t.c_str());
    }
    if (const char *v = dlg_member_text(control, "value"))
        listbox_select_value(&ci, v);
}

bool listbox_select_value(const ctrlinfo *ci, const std::string &value)
{
    std::string text = value.substr(0, VALUE_BYTES);
    int index = dlg_list_values_sync(ci, &text);
    const bool several = multiple(ci->cck);
    dlg_window w = list_window(ci->cck);
    // In a single-selection list a value that matches nothing falls back to the first row, and the
    // handler below then stores that row's value in place of the one asked for.
    if (index < 0 && !several)
        index = 0;
    // A list of several selections has no current item to set.
    if (!several && !dlg_list_set_current(w, index) && index >= 0)
        return false;
    listbox_on_selchange(ci);
    return true;
}

int listbox_store_value(const ctrlinfo *ci)
{
    cls_item *value = dlg_member_of(ci->cck, "value");
    // The same -1 also serves for no selection, so listbox_on_selchange runs nothing from an
    // action list.
    if (!value)
        return -1;
    cls_item *contents = dlg_control_list(ci, "contents");
    cls_item *values = dlg_control_list(ci, "values");
    dlg_window w = list_window(ci->cck);
    const int caret = dlg_list_current(w);
    std::vector<int> chosen;
    std::string v;
    int result = caret;
    if (!dlg_list_selected(w, &chosen)) {
        // One selection; none chosen leaves the empty text.
        if (caret >= 0)
            v = item_value(ci, contents, values, caret);
    } else {
        if ((int)chosen.size() > SELECTED_MAX)
            chosen.resize(SELECTED_MAX);
        std::vector<std::string> parts;
        // Each chosen item is resolved on its own, so one join can mix values entries, contents
        // entries and row texts.
        for (int i : chosen)
            parts.push_back(item_value(ci, contents, values, i));
        v = dlg_join_blanks(parts);
        // A join too long to be chosen again keeps its whole items.
        while (v.size() > VALUE_BYTES && !parts.empty()) {
            // Whole items are dropped from the end. Three of 3,000 bytes join to 9,002, then
            // 6,001, then 3,000, which fits. If even the first is too long, parts runs empty and
            // the value is the empty text.
            parts.pop_back();
            v = dlg_join_blanks(parts);
        }
        // The last chosen row is the result, even when its text was dropped from the value above.
        // With none chosen the result stays the current row.
        if (!chosen.empty())
            result = chosen.back();
    }
    cls_set_string(value, v.c_str());
    return result;
}

int listbox_on_selchange(const ctrlinfo *ci)
{
    // The value is stored before any action runs, so the action finds the new choice.
    const int r = listbox_store_value(ci);
    const char *listname = dlg_member_text(ci->cck, "onselchangelist");
    if (listname && *listname) {
        // When an action list is named and nothing is chosen, no action runs, not even
        // onselchange. A named list that is absent from the dialog or empty falls through to
        // onselchange below.
        if (r < 0)
            return 0;
        if (cls_item *list = dlg_dialog_list(ci, "onselchangelist")) {
            const int n = dlg_list_size(list);
            if (n > 0) {
                // Rows past the end share the last action: with 3 entries, row 1 uses entry 1 and
                // row 5 uses entry 2.
                cls_item *e = cls_follow_quiet(cls_array_elem(list, r < n ? r : n - 1));
                // An entry that is no string ends the handling without trying onselchange.
                if (cls_kind_of(e) != CLS_STRING)
                    return 0;
                return handle_message(ci, cls_get_string(e)) ? 1 : 0;
            }
        }
    }
    if (const char *action = dlg_member_text(ci->cck, "onselchange"))
        return handle_message(ci, action) ? 1 : 0;
    return 0;
}

bool listbox_on_dblclk(const ctrlinfo *ci)
{
    const char *action = dlg_member_text(ci->cck, "ondblclick");
    // False means either that there is no ondblclick text or that its action gave false.
    return action && handle_message(ci, action);
}

dlg_member_fn listbox_own_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"additem", listbox_additem},
        {"clearlist", listbox_clearall},
        {"delitem", listbox_delitem},
        {"destructor", nothing},
        {"disable", listbox_disable},
        {"enable", listbox_enable},
        {"forceselchange", listbox_forceselchange},
        {"hide", listbox_hide},
        {"new", nothing},
        {"repopulate", listbox_repop},
        {"setcontentslist", listbox_setcontentslist},
        {"setfocus", control_setfocus},
        {"setlabel", listbox_setlabel},
        {"setposition", ctl_setposition},
        {"setvalue", listbox_setvalue_external},
        {"setvalueslist", listbox_setvalueslist},
        {"show", listbox_show},
    };
    if (!name)
        return nullptr;
    // Names are matched exactly, including case. An unknown name gives null, with no fallback to
    // shared routines here, so a caller must check before calling the result.
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return nullptr;
}
