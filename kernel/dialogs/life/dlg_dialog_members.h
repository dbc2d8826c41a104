// The member programs of the dialog object (d_resource) and of its pages
// (d_dialog): create, Execute, Ok, Submit, Reset, Cancel, GetSubmit,
// SaveState, settitle, settabtitle, setactive, setscale_hadj, new and
// destructor. Each acts on the class system's current object, reads its
// arguments from the rest of the command line and returns a return code;
// its notes show only under set debug.
#pragma once

#include <string>

#include "kernel/programs/cls/dlg_member_table.h"

struct cls_item;

// The routine of an exact member name, or null.
dlg_member_fn dialog_member(const char *name);

// Builds the command Submit would run into out (emptied on a failed
// build): the Submit button's u-action must name a PROGRAM of the dialog.
// 0, or the PROGRAM's code.
int dlg_getsubmit_build(cls_item *dialog, std::string *out);

// Whether a u-action is the name of a PROGRAM: 1 to 32 characters, none
// of them a punctuation character other than the underscore.
bool dlg_uaction_is_program(const char *uaction);
