// The built-in member programs of the dialog, page, child-dialog, parent,
// property and control classes of the dialogs. They are written in the
// dialog area, which lies above the class system, so the dialog area's
// registration fills this table and the class system's dispatch asks it. While a slot is unset its classes have
// no built-in programs of their own (new and destructor still come from
// d_property and the other bases).
#pragma once

// A member program: reads its arguments from the rest of the command line
// and acts on the current object; returns a return code.
using dlg_member_fn = int (*)();
// Gives the routine of an exact program name, or null.
using dlg_member_lookup = dlg_member_fn (*)(const char *name);

struct dlg_member_lookups {
    dlg_member_lookup boolean = nullptr;    // d_boolean, d_pboolean
    dlg_member_lookup number = nullptr;     // d_double, d_pdouble
    dlg_member_lookup string = nullptr;     // d_string, d_pstring
    dlg_member_lookup vector = nullptr;     // d_svector (and d_psvector through it)
    dlg_member_lookup control = nullptr;    // d_control, which every control inherits
    dlg_member_lookup combobox = nullptr;
    dlg_member_lookup listbox = nullptr;
    dlg_member_lookup textbox = nullptr;    // d_text, d_textbox
    dlg_member_lookup treeview = nullptr;
    dlg_member_lookup button = nullptr;     // d_button
    dlg_member_lookup checkbox = nullptr;   // d_checkbox
    dlg_member_lookup edit = nullptr;       // d_edit
    dlg_member_lookup frame = nullptr;      // d_frame
    dlg_member_lookup groupbox = nullptr;   // d_groupbox
    dlg_member_lookup radio = nullptr;      // d_radio
    dlg_member_lookup spinner = nullptr;    // d_spinner
    dlg_member_lookup hyperlink = nullptr;  // d_hyperlink
    dlg_member_lookup browse = nullptr;     // d_browse
    dlg_member_lookup exp = nullptr;        // d_exp
    dlg_member_lookup color = nullptr;      // d_color
    dlg_member_lookup varlist = nullptr;    // d_varlist
    // The routines the other control classes share, by name; the class
    // system's table says which class has which.
    dlg_member_lookup control_routine = nullptr;
    dlg_member_lookup dialog = nullptr;     // d_dialog, d_resource
    dlg_member_lookup callthru = nullptr;   // d_parent
    dlg_member_lookup child = nullptr;      // d_child
};
extern dlg_member_lookups dlg_member_table;

// The slot's routine for name, or null while the slot is unset.
inline dlg_member_fn dlg_member_find(dlg_member_lookup lookup, const char *name)
{
    return lookup && name ? lookup(name) : nullptr;
}
