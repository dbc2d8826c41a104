// The member programs of the dialog controls and properties as the class
// system reaches them (those of dialogs, pages and child dialogs come
// through kernel/programs/cls/dlg_member_table.h). The dialog runtime that
// gives them windows is not part of this build: each lookup knows its
// names, and every routine it gives changes nothing and returns 0, as a
// dialog without a window does, unless the dialog area has given its own.
#pragma once

#include "kernel/programs/cls/dlg_member_table.h"

// Each gives the routine of an exact program name, or null.
dlg_member_fn boolean_member(const char *name);    // d_boolean, d_pboolean
dlg_member_fn double_member(const char *name);     // d_double, d_pdouble
dlg_member_fn string_member(const char *name);     // d_string, d_pstring
dlg_member_fn vector_member(const char *name);     // d_svector
dlg_member_fn combobox_member(const char *name);
dlg_member_fn listbox_member(const char *name);
dlg_member_fn textbox_member(const char *name);    // d_text, d_textbox
dlg_member_fn treeview_member(const char *name);
dlg_member_fn control_member(const char *name);    // d_control

// The programs of d_control that the dialog area gives (its registration
// fills them in); unset, the name's routine changes nothing and returns 0.
// The spinner's own setdefault is the one of d_control.
struct dlg_control_programs {
    dlg_member_fn postnew = nullptr;
    dlg_member_fn withvalue = nullptr;
    dlg_member_fn setdefault = nullptr;   // also setDefault
    dlg_member_fn setoption = nullptr;    // also setOption
    dlg_member_fn settooltip = nullptr;   // also setTooltip
};
extern dlg_control_programs dlg_control_program;
// The routines the other control classes share (new, destructor, enable,
// disable, show, hide, setlabel, setposition, setvalue, setfocus, ...), by
// name; the class system's table says which class has which.
dlg_member_fn control_routine(const char *name);
