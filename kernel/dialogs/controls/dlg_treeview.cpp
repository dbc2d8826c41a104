// The TREEVIEW control: a tree built from a list whose elements carry their
// place as "[k]text" (k the level, or the parent's position), one entry
// chosen; its value is the chosen entry's values element, else its text
// after the bracket. A change of the selection runs one action or the one
// an action list holds for the entry; a double click runs ondblclick.
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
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
#include "kernel/interp/core/names.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

namespace {

// The number a pos coordinate holds when it was not given. treeview_create compares the height
// with it before the conversion to pixels.
constexpr int32_t UNSET = 40000;
// This is 2 to the power 1023. setexpandat takes an evaluated argument as a number when it lies
// below this bound, and uses the text result otherwise.
constexpr double MISSING = 0x1p1023;

// True for the number 1 alone; a member that holds 2, or a string, does not switch the option on.
bool is_one(cls_item *object, const char *name)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_DOUBLE && cls_get_double(m) == 1;
}

// A member that holds no number counts as zero. So its negation, used for idx_by_parent, is true
// for a number other than 0, such as 2, where is_one would be false.
bool is_zero(cls_item *object, const char *name)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) != CLS_DOUBLE || cls_get_double(m) == 0;
}

dlg_window tree_window(cls_item *control) { return dlg_live_window(control, "cwnd"); }

// Writes the message and hands back rc, so that a routine can report and return in one statement.
// The code is the caller's choice: clearlist passes 0, which makes a closed dialog no error there.
int missing(const std::string &message, int rc)
{
    dlg_debug(message);
    return rc;
}

// The whole rest of the line (or a quoted text), evaluated.
std::string rest_argument()
{
    const std::string arg = dlg_unquoted(tok_next(&interp.parse, ""));
    char text[DLG_TEXT_SIZE];
    dlg_arg_text(arg.c_str(), text);
    return text;
}

// The value of the entry with data i (see the header of the file).
std::string entry_value(const ctrlinfo *ci, int i)
{
    std::string v;
    cls_item *values = dlg_control_list(ci, "values");
    // An element of the values list is returned whole, with no bracket taken off. The size test
    // matters because the list may be shorter than contents. With contents "[1]Apple" and values
    // "fruit", entry 0 gives "fruit"; with an empty values list it gives "Apple".
    if (values && dlg_list_size(values) > i && dlg_list_string(values, i, &v))
        return v;
    cls_item *contents = dlg_control_list(ci, "contents");
    if (contents && dlg_list_string(contents, i, &v))
        return dlg_tree_bare(v);
    // With neither list able to supply the entry, the text shown in the tree window itself is
    // used, which needs a live window.
    dlg_tree_text(tree_window(ci->cck), i, &v);
    return dlg_tree_bare(v);
}

int treeview_setlabel()
{
    cls_item *control = cls.context;
    cls_item *label = dlg_member_of(control, "label");
    if (!label)
        return missing("treeview_setlabel label not found\n", 111);
    const std::string text = rest_argument();
    // The member is set first, and a failure leaves the window as it was. With no window the new
    // label simply waits for treeview_create.
    if (int rc = cls_set_string(label, text.c_str()))
        return rc;
    if (dlg_window w = tree_window(control))
        dlg_set_window_text(w, text.c_str());
    return 0;
}

int treeview_setvalue_external()
{
    cls_item *control = cls.context;
    cls_item *value = dlg_member_of(control, "value");
    if (!value)
        return missing("treeview_setvalue_external value not found\n", 111);
    const std::string text = rest_argument();
    dlg_window w = tree_window(control);
    if (!w) {
        // Kept for the tree to select when the dialog is shown.
        return cls_set_string(value, text.c_str());
    }
    const ctrlinfo ci = dlg_control_info(control, w);
    // With a window the text is not stored as given. It is used to find an entry, and the
    // selection then writes that entry's own value into the member and runs the change action.
    treeview_select_value(&ci, text);
    return 0;
}

// Names the pair of members that hold the contents list and its specification. treeview_repop
// later passes both of them on to rebuild the lists.
int treeview_setcontentslist()
{
    return dlg_set_list_members("contents", "contents_spec", "treeview_setcontentslist key1 not found\n",
                                "treeview_setcontentslist key2 not found\n");
}

int treeview_setvalueslist()
{
    return dlg_set_list_members("values", "values_spec", "treeview_setvalueslist key1 not found\n",
                                "treeview_setvalueslist key2 not found\n");
}


// Empties the window and touches no member itself, so a later repopulate can fill the tree from
// contents again.
int treeview_clearall()
{
    dlg_window w = tree_window(cls.context);
    if (!w)
        return missing("treeview_clearall cwnd not found\n", 0);
    dlg_tree_clear(w);
    return 0;
}

int treeview_repop()
{
    cls_item *control = cls.context;
    dlg_window w = tree_window(control);
    if (!w)
        return missing("treeview_repop cwnd not found\n", 111);
    const ctrlinfo ci = dlg_control_info(control, w);
    // Gives an empty string for a member without text, so cr_lists_call gets four valid strings.
    auto text = [&](const char *m) {
        const char *t = dlg_member_text(control, m);
        return t ? t : "";
    };
    // The lists are rebuilt before the tree is cleared. If that fails, the user still sees the old
    // entries.
    if (int rc = cr_lists_call(ci.rck, text("contents_spec"), text("values_spec"), text("contents"), text("values")))
        return rc;
    dlg_tree_clear(w);
    // treeview_fill adds to what is in the window, so the clearing above must come first or the
    // entries would appear twice. It also selects the entry for the kept value, which can run the
    // change action.
    treeview_fill(w, control);
    return 0;
}

// Takes a position that counts from 1, as a quoted text or as an expression, and expands parents
// in the branch that holds that item.
int treeview_set_expandat()
{
    cls_item *control = cls.context;
    dlg_window w = tree_window(control);
    if (!w)
        return missing("treeview_set_expandat cwnd not found\n", 111);
    parse_ctx *pc = &interp.parse;
    const std::string word = tok_next(pc, DLG_SEP_SIGNED);
    std::string text;
    if (!word.empty() && word[0] == '"') {
        text = dlg_unquoted(word.c_str());
    } else {
        // The word was read just to see whether it is quoted. Setting the position back to its
        // start lets dlg_arg_double read the whole expression and not what follows its first word.
        if (pc->token_start)
            pc->position = pc->token_start;
        char out[DLG_TEXT_SIZE];
        const double x = dlg_arg_double(out);
        // A number is turned back into text, and a string result is taken from out, so one integer
        // check below covers quoted, numeric and string arguments alike.
        if (x < MISSING) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", x);
            text = buf;
        } else {
            text = out;
        }
    }
    if (text.empty() || int_text_check(text.c_str()) != 0)
        return 109;
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    if (n < 1)
        return missing("treeview_set_expandat expand index not positive\n", 198);
    // A position past every item the tree can hold names none.
    if (n > INT_MAX)
        return 0;
    // Items count from 0 inside the tree, so position 1 is item 0.
    int item = (int)(n - 1);
    std::string probe;
    // Reading the text is a test that the item exists. A position beyond the entries ends here
    // quietly with 0.
    if (!dlg_tree_text(w, item, &probe))
        return 0;
    // Climbs until an item has no parent, which shows as a negative number; item is then the
    // top-level ancestor where the way down starts.
    for (int up = dlg_tree_parent(w, item); up >= 0; up = dlg_tree_parent(w, item))
        item = up;
    // Down the first children from the top-level ancestor, expanding each
    // parent; a leaf goes on to its next sibling.
    while (item >= 0) {
        // Take item 0 at the top with children 1, a leaf, and 2, which holds 3. Asked for position
        // 4, the climb goes 3, 2, 0. The way down expands 0, steps over leaf 1 to 2, expands 2 and
        // ends after 3, which has neither child nor sibling. It doesn't climb again, so the loop
        // ends.
        const int child = dlg_tree_first_child(w, item);
        if (child >= 0) {
            dlg_tree_expand(w, item, 1);
            item = child;
        } else {
            item = dlg_tree_next_sibling(w, item);
        }
    }
    return 0;
}

int treeview_forceselchange()
{
    cls_item *control = cls.context;
    dlg_window w = tree_window(control);
    if (!w)
        return 0;
    const ctrlinfo ci = dlg_control_info(control, w);
    // Runs the same steps as a change of the selection, with the value stored again and the action
    // run. The action's result is dropped, so the program returns 0 whatever it was.
    treeview_on_selchange(&ci);
    return 0;
}

// These four pair the shared routine for the member with the window function and its on or off
// argument, so the object's state and the window change together.
int treeview_enable() { return dlg_toggle_control_window(enable_curcontrol, dlg_enable_window, 1); }
int treeview_disable() { return dlg_toggle_control_window(disable_curcontrol, dlg_enable_window, 0); }
int treeview_show() { return dlg_toggle_control_window(show_curcontrol, dlg_show_window, 1); }
int treeview_hide() { return dlg_toggle_control_window(hide_curcontrol, dlg_show_window, 0); }
// Stands in the table for "new" and "destructor", so that these names are found and do nothing.
int nothing() { return 0; }

}  // namespace

bool treeview_create(dlg_window page, cls_item *control, int32_t id)
{
    const char *label = dlg_member_text(control, "label");
    cls_item *pos = dlg_member_of(control, "pos");
    int32_t p[4];
    if (!dlg_read_pos(pos, p))
        return false;
    // An unset height becomes 100 units and is written back, so the window and the pos member
    // agree. A given height is left alone.
    if (p[3] == UNSET) {
        p[3] = 100;
        std::memcpy(cls_payload(pos), p, sizeof p);
    }
    dlg_child_request req;
    req.kind = DLG_CHILD_TREE;
    req.parent = page;
    req.id = id;
    dlg_place_request(&req, p);
    req.text = label ? label : "";
    dlg_window w = dlg_make_control_window(&req, control);
    if (!w)
        return false;
    // Filling needs the finished control window, because its last step looks the window up again
    // through the object to select an entry. That step can run the control's change action while
    // the dialog is still being built.
    treeview_fill(w, control);
    dlg_apply_window_states(control, w);
    return true;
}

void treeview_fill(dlg_window w, cls_item *control)
{
    const ctrlinfo ci = dlg_control_info(control, w);
    cls_item *list = dlg_control_list(&ci, "contents");
    // Without a contents list nothing is inserted or selected, and the value member stays as it
    // is.
    if (!list)
        return;
    const int n = dlg_list_size(list);
    std::vector<std::optional<std::string>> elements;
    for (int k = 0; k < n; ++k) {
        std::string t;
        if (dlg_list_string(list, k, &t))
            elements.emplace_back(t);
        else
            elements.emplace_back(std::nullopt);
    }
    bool stopped = false;
    const char *reason = nullptr;
    // The plan is made from the whole list before anything is inserted. A nonzero idx_by_parent
    // makes the number in the bracket the parent's position; otherwise it is the level.
    const std::vector<dlg_tree_item> items = dlg_tree_plan(elements, !is_zero(control, "idx_by_parent"), &stopped,
                                                           &reason);
    for (const dlg_tree_item &it : items) {
        char text[DLG_TEXT_SIZE];
        dlg_arg_text(it.text.c_str(), text);
        // The text is evaluated just before it is shown. The index goes in with it and ties the
        // entry to its place in the lists, which entry_value later uses.
        dlg_tree_insert(w, it.parent, text, it.index);
    }
    // Entries planned before the stop remain in the tree, but none is expanded or selected here
    // and no change action runs.
    if (stopped) {
        if (reason)
            dlg_debug(reason);
        return;
    }
    const bool collapse = is_one(control, "collapse");
    // This needs a second pass, since an item is known to be a parent once its children are
    // inserted. Leaves are skipped; parents are closed when collapse is 1 and opened otherwise.
    for (const dlg_tree_item &it : items)
        if (dlg_tree_first_child(w, it.index) >= 0)
            dlg_tree_expand(w, it.index, collapse ? 0 : 1);
    // The stored value picks the entry, so a value set while the dialog was closed, or kept over a
    // repopulate, takes effect here.
    const char *v = dlg_member_text(control, "value");
    treeview_select_value(&ci, v ? v : "");
}

bool treeview_select_value(const ctrlinfo *ci, const std::string &value)
{
    // dlg_list_values_sync gets a copy it may write to; the search below compares with the
    // untouched value.
    std::string text = value;
    int index = dlg_list_values_sync(ci, &text);
    if (index < 0) {
        // The value an entry stands for without a values list is its text
        // after the bracket, so such a value selects its entry again.
        if (cls_item *contents = dlg_control_list(ci, "contents")) {
            const int n = dlg_list_size(contents);
            for (int k = 0; k < n && index < 0; ++k) {
                std::string e;
                // The bracket is required, so an element without one can't match here. With
                // contents "[1]Fruit" and "[2]Apple", the value "Apple" gives index 1. The loop
                // stops at the first match, so of two equal texts the earlier one is chosen.
                if (dlg_list_string(contents, k, &e) && e.find(']') != std::string::npos && dlg_tree_bare(e) == value)
                    index = k;
            }
        }
    }
    // A value that matches nothing, an empty one included, falls back to the first entry, and the
    // value member then takes that entry's value.
    if (index < 0)
        index = 0;
    dlg_tree_select(tree_window(ci->cck), index);
    treeview_on_selchange(ci);
    return true;
}

int treeview_on_selchange(const ctrlinfo *ci)
{
    dlg_window w = tree_window(ci->cck);
    // Stays -1 when the object has no value member or the tree has no current entry. No value is
    // stored then, and an action list has no entry to go by.
    int i = -1;
    if (cls_item *value = dlg_member_of(ci->cck, "value")) {
        i = dlg_tree_current(w);
        // The value is stored before an action runs, so the action already sees the new choice.
        if (i >= 0)
            cls_set_string(value, entry_value(ci, i).c_str());
    }
    if (i >= 0)
        dlg_tree_select(w, i);
    const char *listname = dlg_member_text(ci->cck, "onselchangelist");
    if (listname) {
        // With an action list named but no entry chosen, the routine ends here, and the single
        // onselchange action is not tried either.
        if (i < 0)
            return 0;
        if (cls_item *list = dlg_dialog_list(ci, "onselchangelist")) {
            const int n = dlg_list_size(list);
            if (n > 0) {
                // Entries beyond the end of the action list share its last action: with two
                // actions, entry 5 uses element 1. An element that isn't a string means no action,
                // with no fallback to onselchange. An empty or absent list does fall through to
                // it.
                cls_item *e = cls_follow_quiet(cls_array_elem(list, i < n ? i : n - 1));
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

// Runs the action first and then puts the focus back on the tree. The window is looked up after
// the action, since that may have closed the dialog.
bool treeview_on_dblclk(const ctrlinfo *ci)
{
    const char *action = dlg_member_text(ci->cck, "ondblclick");
    const bool rc = action && handle_message(ci, action);
    if (dlg_window w = tree_window(ci->cck))
        dlg_set_focus(w);
    return rc;
}

// Maps a member name to its routine by a plain search in the table. Both a null name and an
// unknown one give null; the shared routines are not searched here.
dlg_member_fn treeview_own_member(const char *name)
{
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"clearlist", treeview_clearall},
        {"destructor", nothing},
        {"disable", treeview_disable},
        {"enable", treeview_enable},
        {"forceselchange", treeview_forceselchange},
        {"hide", treeview_hide},
        {"new", nothing},
        {"repopulate", treeview_repop},
        {"setcontentslist", treeview_setcontentslist},
        {"setexpandat", treeview_set_expandat},
        {"setfocus", control_setfocus},
        {"setlabel", treeview_setlabel},
        {"setposition", ctl_setposition},
        {"setvalue", treeview_setvalue_external},
        {"setvalueslist", treeview_setvalueslist},
        {"show", treeview_show},
    };
    if (!name)
        return nullptr;
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return nullptr;
}
