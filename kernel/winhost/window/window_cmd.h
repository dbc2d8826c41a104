// The window command: its subcommands reach programmed dialogs, menus,
// file dialogs and window management; window push records a line in the
// command history; window stopbox shows a message box. Also the message
// box other kernel code shows, and the routines window manage uses for
// graph windows, Viewer windows, window-preference sets and graph names.
//
// In the desktop program a message box is a real box (app_link.message_box).
// On the terminal host a message box is its text in the Results window; a
// question is answered y or n at the keyboard, and without a terminal to
// answer from it is ignored as in batch mode (answer 0).
#pragma once
#include <cstddef>

constexpr int MSGBOX_TEXT_MAX = 5289;   // bytes kept of each of the four texts

// The message-box kinds (MSGBOX_STOP ...), those of app_link.message_box.
#include "include/korva/host/app_link.h"

// window stopbox: owner null for the main window; report set prints the
// messages of syntax errors, clear returns their codes silently.
int window_stopbox(void *owner, bool report);

// Shows the box and returns its answer: stop and abort 1; a note 0; a
// question 0 for yes, else 1; 2 for an unknown kind (no box).
int message_box(int kind, void *owner, const char *t1, const char *t2, const char *t3, const char *t4);

// The routines of window manage; each reads the rest of the line.
int winmanage_close_graph();
int winmanage_forward_graph();
int winmanage_print_graph();
int winmanage_close_viewer();
int winmanage_print_viewer();
// An optional name into buf (at least 130 bytes); a further word is
// reported as not allowed, empties buf and leaves 101 in *rc (0 otherwise;
// rc may be null). Returns buf.
char *winmanage_name_arg(char *buf, size_t size, int *rc = nullptr);
int winmanage_prefs_load();
int winmanage_prefs_save();
int winmanage_rename_graph();
