// The desktop program's event pump: the kernel runs Qt's events itself, in
// its input waits and in the Break polls of long commands; the program
// never enters a Qt event loop of its own (no exec()).
//
// While there is no main window, the waits also read command lines from
// standard input, as korva does; when standard input ends the session ends
// as korva's does, except in an automation server, which goes on serving
// its client.
#pragma once

// Makes gui_pump the kernel's host pump (app_link.pump). Needs the
// application object.
void gui_pump_install();
// Takes the pump out again; the kernel's waits go back to the terminal.
void gui_pump_remove();

// Runs Qt's pending events; with a positive timeout_ms and an empty
// keyboard ring it then waits up to that long for an event (or a line of
// standard input). 1 when input is queued, 0 when none, -1 when the input
// has ended.
int gui_pump(int timeout_ms);
