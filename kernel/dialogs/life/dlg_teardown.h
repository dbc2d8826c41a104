// The end of a dialog's windows: the snapshot settled by how the dialog
// ended (OK keeps the values, Cancel brings back those of the last showing
// or Submit, less persistent properties and child-dialog records), child
// dialogs closed with their parent, and the way a child runs an action in
// its parent (callthru).
#pragma once

#include "kernel/dialogs/dlg_host.h"
#include "kernel/programs/cls/dlg_member_table.h"

struct cls_item;

// The destruction of the dialog window w of dialog (null: the window's own
// object): the variables-window target handed back, the page and tab
// windows destroyed, the window members removed and the snapshot settled
// by _dlg_CLSTODO. 0.
int dlg_resource_on_destroy(dlg_window w, cls_item *dialog);
// After OK: the dialog's name bound to a fresh copy of the object, the
// snapshot dropped.
void dlg_commit_snapshot(cls_item *dialog);
// After Cancel: the dialog's name bound to a copy of the snapshot carrying
// the dialog's current persistent properties and child records.
void dlg_restore_snapshot(cls_item *dialog);
// Closes the child dialogs of dialog, theirs first: mode 0 with each
// child's own Cancel (a child whose Cancel fails stops the closing), mode
// 1 without their actions, dropping their objects.
void dlg_close_children(cls_item *dialog, int mode);
// The first child dialog of dialog that is on the screen, or null.
cls_item *dlg_find_open_child(cls_item *dialog);
// Closes the dialog on the screen as Cancel or OK (dlg_close_how): its
// children first, then its window; the settling follows. 0.
int dlg_teardown(cls_item *dialog, int how);
// Removes a run-time member's value (its slot then holds nothing).
void dlg_drop_member(cls_item *object, const char *name);

// The member programs of d_parent (callthru, new, destructor).
dlg_member_fn callthru_member(const char *name);
