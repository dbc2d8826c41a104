// The window layer's command handler: every menu command, accelerator and
// button routed to the kernel arrives here and runs its action or queues a
// command in the keyboard ring buffer. On the terminal host there are no
// windows: actions that need one (dialogs, the Viewer, graph and Data
// Editor windows, printing, the About box) find none and do nothing.
#pragma once
#include <cstdint>

// Menu entries of the programmable menus: 20000 .. 22499.
constexpr uint32_t WIN_MENU_ENTRY_FIRST = 20000, WIN_MENU_ENTRY_LAST = 22499;

// target: the object that received the command (null on this host);
// command: low 16 bits the command number, high 16 bits 0 for a menu
// command and 1 for an accelerator. Returns 0.
int win_command(void *target, uint32_t command, intptr_t lparam);

// Runs the text of a programmable-menu entry (user_menu_run finds it):
// "XEQ..." the window layer's own actions, "CHECK..." the entry's check
// mark and its macro, "DB name[, __NAME(n)][ __MESSAGE(m)]" a dialog by
// name, any other text a hidden command. 0, or the dialog layer's code.
int win_menu_entry_run(int entry, const char *text);

// Queues a hidden command: the byte 255, the text and a carriage return.
void win_queue_hidden(const char *text);

// Prints a window (null: the main frame's active one); nothing without one.
void win_print_window(void *window, int flag);
