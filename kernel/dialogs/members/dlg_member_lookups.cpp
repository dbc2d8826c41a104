// The member lookups of the control classes, and the registration that
// hands every lookup of the dialog area to the class system's dispatch.
#include <cstring>
#include <initializer_list>

#include "kernel/dialogs/actions/dlg_control_members.h"
#include "kernel/dialogs/controls/dlg_browse.h"
#include "kernel/dialogs/controls/dlg_color.h"
#include "kernel/dialogs/controls/dlg_control_windows.h"
#include "kernel/dialogs/controls/dlg_exp.h"
#include "kernel/dialogs/controls/dlg_list_controls.h"
#include "kernel/dialogs/members/dlg_properties.h"
#include "kernel/dialogs/members/dlg_shared_members.h"
#include "kernel/programs/cls/dlg_member_table.h"

namespace {

// The programs a control kind does for itself (its label, its list, its
// range ...) are the control's own; while a control has none of its own
// here, the program changes nothing and returns 0, as a control without a
// window does.
int control_own_program() { return 0; }

// The match is exact and case sensitive, so "setdefault" and "setDefault" are two different names
// here. Name must not be null, which of_class checks before it calls.
bool listed(std::initializer_list<const char *> names, const char *name)
{
    for (const char *n : names)
        if (std::strcmp(n, name) == 0)
            return true;
    return false;
}

// The routine of a name the class lists: shared, d_control's setdefault,
// or the control's own.
dlg_member_fn of_class(std::initializer_list<const char *> names, const char *name)
{
    // A name outside the list ends here with nullptr, even when dlg_shared_routine would know it.
    // The list therefore decides which programs a class has, and the steps below only decide which
    // routine runs.
    if (!name || !listed(names, name))
        return nullptr;
    if (dlg_member_fn fn = dlg_shared_routine(name))
        return fn;
    if (std::strcmp(name, "setdefault") == 0)
        return control_setdefault;
    // A listed name never comes back as nullptr. The lookups below rely on this when they use the
    // result only as a yes or no.
    return control_own_program;
}

}  // namespace

// The widest list of this file. A listed name that is neither shared nor setdefault gets
// control_own_program, so calling it succeeds with 0 and changes nothing, while an unlisted name
// gives nullptr.
dlg_member_fn control_routine(const char *name)
{
    return of_class({"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "formatlabel",
                     "setposition", "setvalue", "setfocus", "append", "prepend", "insert", "smartinsert",
                     "setfilter", "formatfilter", "seton", "setoff", "setdefault", "setrange", "additem",
                     "delitem", "clearlist", "setcontentslist", "setvalueslist", "repopulate", "forceselchange",
                     "loadfontstyles", "setexpandat"},
                    name);
}

// The routine of_class picks is dropped; only whether it is null counts, and combobox_own_member
// supplies the routine that runs. A new combobox program has to be added to this list as well, or
// the lookup stops before it gets there. "setrange", for example, is not listed and gives nullptr.
dlg_member_fn combobox_member(const char *name)
{
    return of_class({"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition",
                     "setvalue", "setfocus", "append", "prepend", "insert", "smartinsert", "additem", "delitem",
                     "clearlist", "setcontentslist", "setvalueslist", "repopulate", "forceselchange",
                     "loadfontstyles"},
                    name)
               ? combobox_own_member(name)
               : nullptr;
}

// Works as combobox_member does, with a shorter list: the text editing names (append, prepend,
// insert, smartinsert) and loadfontstyles are not answered for a list box.
dlg_member_fn listbox_member(const char *name)
{
    return of_class({"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition",
                     "setvalue", "setfocus", "additem", "delitem", "clearlist", "setcontentslist",
                     "setvalueslist", "repopulate", "forceselchange"},
                    name)
               ? listbox_own_member(name)
               : nullptr;
}

// The list holds no name that sets a value, the focus or list contents, so "setvalue" gives
// nullptr without text_member being asked.
dlg_member_fn textbox_member(const char *name)
{
    if (!of_class({"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "formatlabel",
                   "setposition"},
                  name))
        return nullptr;
    return text_member(name);
}

// Unlike the list box this list has no additem or delitem, but it adds setexpandat. The listed
// names are then resolved by treeview_own_member.
dlg_member_fn treeview_member(const char *name)
{
    return of_class({"new", "destructor", "enable", "disable", "show", "hide", "setlabel", "setposition",
                     "setvalue", "setfocus", "clearlist", "setcontentslist", "setvalueslist", "repopulate",
                     "forceselchange", "setexpandat"},
                    name)
               ? treeview_own_member(name)
               : nullptr;
}

// This lookup uses its own table in place of of_class, so neither dlg_shared_routine nor a class
// list takes part. A name missing from the table gives nullptr.
dlg_member_fn control_member(const char *name)
{
    // Because names are compared exactly, the two spellings of setoption, setdefault and
    // settooltip need a row each. A change to one of these routines has to be made in both rows.
    static const struct {
        const char *name;
        dlg_member_fn fn;
    } table[] = {
        {"new", control_own_program},  {"destructor", control_own_program}, {"postnew", control_postnew},
        {"withvalue", control_withvalue}, {"setoption", control_setoption},  {"setOption", control_setoption},
        {"setdefault", control_setdefault}, {"setDefault", control_setdefault}, {"settooltip", control_settooltip},
        {"setTooltip", control_settooltip},
    };
    if (!name)
        return nullptr;
    for (const auto &row : table)
        if (std::strcmp(row.name, name) == 0)
            return row.fn;
    return nullptr;
}

// Only stores function pointers; no name is looked up here. The slots of dlg_member_table are
// empty of these lookups until this has run, so it has to come before the first dispatch to a
// dialog class.
void dlg_actions_register()
{
    dlg_member_table.boolean = boolean_member;
    dlg_member_table.number = double_member;
    dlg_member_table.string = string_member;
    dlg_member_table.vector = vector_member;
    dlg_member_table.control = control_member;
    dlg_member_table.combobox = combobox_member;
    dlg_member_table.listbox = listbox_member;
    dlg_member_table.textbox = textbox_member;
    dlg_member_table.treeview = treeview_member;
    // This slot is separate from control above: control_member answers from its small table,
    // control_routine from the long list of control programs.
    dlg_member_table.control_routine = control_routine;
    dlg_member_table.button = button_member;
    dlg_member_table.checkbox = checkbox_member;
    dlg_member_table.edit = edit_member;
    dlg_member_table.frame = frame_member;
    dlg_member_table.groupbox = groupbox_member;
    dlg_member_table.radio = radio_member;
    dlg_member_table.spinner = spinner_member;
    dlg_member_table.hyperlink = hyperlink_member;
    dlg_member_table.browse = browse_member;
    dlg_member_table.color = color_member;
    dlg_exp_register();
    dlg_member_table.varlist = varlist_member;
}
