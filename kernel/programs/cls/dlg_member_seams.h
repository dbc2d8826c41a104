// The member programs of the dialog objects (dialogs, pages and child
// dialogs) as the class system reaches them. The dialog runtime that
// gives them windows is not part of this build: each lookup knows its
// names, and every routine it gives changes nothing and returns 0, as a
// dialog without a window does, unless the dialog area has given its own.
#pragma once

// A member program: reads its arguments from the rest of the command line
// and acts on the current object; returns a return code.
using dlg_member_fn = int (*)();

// Each gives the routine of an exact program name, or null.
dlg_member_fn dialog_member(const char *name);     // d_dialog, d_resource
dlg_member_fn callthru_member(const char *name);   // d_parent
dlg_member_fn child_member(const char *name);      // d_child
