// Programmed dialogs: wdctl lists controls, each tied to a macro; wdlg shows
// a dialog made of them and returns when it closes; wdupdate sets every
// control from its macro. The kernel keeps the control list, the layout
// arithmetic and the rules that turn macro values into control states and
// user actions into macro values; the host builds the windows from the
// list, runs the dialog's own event loop and reports the user's actions
// back through the wdlg_on_* routines below.
//
// A macro whose name begins with "_" is a local of the caller, any other a
// global one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The control list, the views and the table of window hooks, whose shape
// the desktop's door holds.
#include "include/korva/host/wdlg.h"

extern wdlg_state wdlg_st;

extern wdlg_host_hooks wdlg_host;

// The commands (also window control, window dialog, window dialog update).
int wdctl();
int wdlg();
int wdupdate();

// Pixels of a length in layout units: horizontal x * base width / 5,
// vertical y * base height / 8 (integer arithmetic).
int wdlg_px_x(int units);
int wdlg_px_y(int units);

// A label, name or list name as a control keeps it: cut to 39 bytes at a
// character boundary, double quotes dropped, a single "&" dropped and "&&"
// made "&".
std::string wdlg_clean_text(const char *text);
// A title: the opening double quote dropped (only when there is one) and
// cut to 254 bytes at a character boundary.
std::string wdlg_title_text(const char *token);

// The items of a combo's list text split at sep: each separator ends an
// item, text after the last one is the last item.
std::vector<std::string> wdlg_split_list(const std::string &list, char sep);

// Sets every view from its macro and hands the views to the host. With
// messages, and no dialog on screen, "There is no dialog to update." and
// 651.
int wdlg_refresh(bool messages);

// The user's actions, reported by the host. Each writes the macro and the
// view and returns what the control now shows where that may differ from
// what the window has. wdlg_on_button returns 1 when the dialog must close.
void wdlg_on_check(int index);
void wdlg_on_radio(int index);
void wdlg_on_edit(int index, const char *text);
std::string wdlg_on_combo_choice(int index, const char *item);
int wdlg_on_button(int index);
// The dialog moved: its top-left corner in the parent's client coordinates.
void wdlg_on_move(int x, int y);

// The macro's value (at most 5,400 bytes), empty when undefined.
std::string wdlg_macro_value(const char *name);
