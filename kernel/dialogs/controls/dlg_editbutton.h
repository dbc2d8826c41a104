// The edit field with a push button at its right edge behind the BROWSE
// (FILE) and EXP controls: the two windows made and laid out together,
// what each does with the focus, keys and characters, the field's change
// report, and the member programs both classes share. What a push of the
// button does belongs to each control kind.
#pragma once
#include <cstdint>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/programs/cls/dlg_member_table.h"

struct cls_item;

// The longest values the text operations keep: a BROWSE control's path
// list and an EXP control's expression.
constexpr int DLG_BROWSE_TEXT_MAX = 5287;
constexpr int DLG_EXP_TEXT_MAX = 2064;
// The button's width in dialog units when buttonwidth is no number.
constexpr int DLG_EDITBUTTON_WIDTH = 80;

// Makes the field (cwnd2) and the button (cwnd) of a d_browse or d_exp
// control on the page with the identifier; false when a window or member
// cannot be made. A position without a height takes 20 units; pos then
// keeps the button's extent: one unit higher and two units taller.
bool editbutton_create(dlg_window page, cls_item *control, int32_t id);
// The focus, clicks, keys and characters of either window (told apart by
// the control's cwnd and cwnd2); true when consumed.
bool editbutton_event(dlg_window w, cls_item *control, int event, int key, int mods);
// The field's text changed: stored in value (at most 5,286 bytes, never
// cut inside a character), then the onchange action; its result.
bool editbutton_on_change(const ctrlinfo *ci);

// The text operations on value and the field, with the class's limit in
// characters; they never run onchange. 111 (with a note under set debug)
// when the control has no value.
int editbutton_setvalue(int limit);
int editbutton_append(int limit);
int editbutton_prepend(int limit);
int editbutton_insert(int limit);
int editbutton_smartinsert(int limit);

// The member programs both classes share by name: new, destructor,
// setlabel, setposition, enable, disable, show and hide; null for another
// name.
dlg_member_fn editbutton_member(const char *name);

// Set by the expression builder: the EXP field that got the focus becomes
// the target of the main window's variable insertions. Null: nothing.
extern void (*editbutton_exp_focus)(dlg_window field, cls_item *control);
