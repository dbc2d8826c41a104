// The member programs many dialog controls share: the focus, enable and
// disable, show and hide, the text routines of edit-like controls, moving
// a control, and the translation between a list's shown texts and its
// values. Each member program acts on the class system's current object
// (the control), reads its arguments from the rest of the command line
// and returns a return code; its notes show under set debug.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/dialogs/dlg_host.h"
#include "kernel/programs/cls/dlg_member_table.h"

struct cls_item;
struct ctrlinfo;

// Set by the text routines before they replace a single-line window's
// text: the next change report of any dialog control is then swallowed
// (and the flag cleared), so that a change made by a program does not run
// the control's onchange action.
extern bool dlg_suppress_change;
// What the host's change report does first: true (and the flag cleared)
// when the report is to be swallowed.
bool dlg_take_suppressed_change();

// Gives cwnd the focus; 0.
int control_setfocus();
// Store 1 or 0 in disabled or hidden; 0, or 111 (the member missing or the
// store failing). The window is left to the caller.
int disable_curcontrol();
int enable_curcontrol();
int hide_curcontrol();
int show_curcontrol();

// The text routines. window is the control's window (null: none, as while
// its dialog is closed); max the longest value in characters. Limits are
// counted in characters and never cut inside a UTF-8 character.
int dlg_text_setvalue(dlg_window window, int max);
int dlg_text_append(dlg_window window, int max);
int dlg_text_prepend(dlg_window window, int max);
int dlg_text_insert(dlg_window window, int max);
int dlg_text_smartinsert(dlg_window window, int max);

// Reads a position list (x y [cx cy], "." keeps a value) from the command
// line into the four values; they change only when the whole list is
// valid. 0, 198 (not an integer, or three values), 101 (a fifth value).
int dlg_parse_position(int32_t pos[4]);
// The start of every setposition: the control's "pos" member into *pos and
// its values into p, then the command line's list over them. 0, 111 (no
// position member; prog names the routine in the debugging trace), or the
// parser's code. Nothing is stored.
int dlg_new_position(cls_item *control, const char *prog, cls_item **pos, int32_t p[4]);
// setposition: parses the list into pos and moves the window; 0, 111, or
// the parser's code.
int ctl_setposition();

// Lists: the contents (shown texts) and values arrays a control names.
// Shown text to value: 0 and text replaced when translated.
int dlg_combo_values_sync(const ctrlinfo *ci, std::string *text);
// Value to shown text: the index (text replaced by the contents text), or
// -1.
int dlg_list_values_sync(const ctrlinfo *ci, std::string *text);
// The value at index: 0 with out, or 1.
int index2value(const ctrlinfo *ci, int index, std::string *out);
// The longest shown text of the control of window; false when it has none.
bool dlg_contents_longest(dlg_window window, std::string *out);

// The shared routine behind a member name (new, destructor, enable,
// disable, show, hide, setposition, setvalue, setfocus, append, prepend,
// insert, smartinsert), or null.
dlg_member_fn dlg_shared_routine(const char *name);

// The control lookups: the routine of an exact program name, or null.
dlg_member_fn control_member(const char *name);    // d_control
dlg_member_fn control_routine(const char *name);   // shared by the other control classes
dlg_member_fn combobox_member(const char *name);
dlg_member_fn listbox_member(const char *name);
dlg_member_fn textbox_member(const char *name);    // d_text, d_textbox
dlg_member_fn treeview_member(const char *name);
