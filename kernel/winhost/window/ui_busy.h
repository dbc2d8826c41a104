// The interface's busy state. One notice, busy or ready, goes to every
// window that shows the state: the line reader's timers send busy once a
// command has run for 50 milliseconds and ready 100 milliseconds after the
// prompt, when nothing more is queued (console_line.h). A window subscribes
// its handler while it exists and gets every notice after that. Beside
// it, the one answer to whether the kernel is running a command, which the
// windows ask before they start something of their own.
#pragma once
#include <vector>

using ui_busy_handler = void (*)(int busy);

struct ui_busy_state {
    std::vector<ui_busy_handler> handlers;   // in the order they subscribed
    int shown = 0;                           // the last notice: 1 busy, 0 ready
};

extern ui_busy_state ui_busy;

// Adds the handler to the notice's subscribers; a handler subscribed
// already stays where it is. Null is ignored.
void ui_busy_subscribe(ui_busy_handler h);
// Takes the handler out (nothing when it is not subscribed).
void ui_busy_unsubscribe(ui_busy_handler h);
// Whether the handler is subscribed.
bool ui_busy_subscribed(ui_busy_handler h);
// Sends the notice (1 busy, 0 ready) to every subscriber in order and
// keeps it as the state shown. A handler may subscribe or unsubscribe
// others meanwhile: the notice goes to the handlers subscribed when it
// was sent that are still subscribed when their turn comes.
void ui_busy_notify(int busy);

// The kernel is running a command: a line of the executor (or a dialog's
// script), the main loop's line until its next wait, or a command the
// interface runs at once (cmd_exec_for_gui).
bool ui_kernel_busy();
// Nothing is queued on the keyboard ring and the kernel is not busy: the
// kernel would take a line at once. ui_kernel_idle_seen reads the same
// words whole from another thread than the kernel's.
bool ui_kernel_idle();
bool ui_kernel_idle_seen();
