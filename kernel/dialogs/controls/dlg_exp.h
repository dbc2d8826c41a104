// The EXP control: an edit field with a button beside it (the edit with a
// button shared with BROWSE and FILE) whose button opens the expression
// builder over the field. Its text member programs keep at most 2,064
// characters.
#pragma once
#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/programs/cls/dlg_member_table.h"

// The button was pushed: the builder runs over the field; when it was
// shown (OK, Cancel or the close box) the onchange action runs. Its result.
bool exp_on_push(const ctrlinfo *ci);

// The member programs of d_exp: setvalue, append, prepend, insert and
// smartinsert with the 2,064-character limit, and the edit-with-button's
// shared ones; null for another name.
dlg_member_fn exp_member(const char *name);

// Fills the seams of the edit-with-button: the member lookup of d_exp and
// the field's focus, which makes it the main window's variables target.
void dlg_exp_register();
