// The automation object on the D-Bus session bus: another program drives a
// session through it (commands, macros, scalars, stored results, matrices,
// variables, value labels and data values).
//
// Service org.korva.Automation, object /org/korva/Automation, interface
// org.korva.Automation1. Calls are delivered on the main thread while the
// kernel pumps Qt's events, so every method runs between two kernel steps.
#pragma once

// Registers the automation object on the session bus. server_mode is 1 when
// the program was started with --automation or --embedding: the program then
// runs as a server and ends when its client leaves the bus; with 0 the
// object serves while the user's session goes on, and the client leaving the
// bus only drops the object. Returns 0 on success, non-zero when no session
// bus is reachable or the name is taken (the program goes on without it).
int gui_automation_start(int server_mode);

// Unregisters the object and releases the bus name (at exit; safe to call
// when the object was never started).
void gui_automation_stop();
