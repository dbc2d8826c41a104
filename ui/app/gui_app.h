// The desktop program's application object: prepares the process, reads the
// command line, registers or unregisters the automation server when asked
// (and then ends), starts the automation object, and hands its working life
// to the kernel's main routine, which pumps Qt's events itself while it
// waits and computes: no Qt event loop of its own ever runs.
#pragma once
#include <cstdint>

#include "ui/shell/gui_app_state.h"

// OMP_WAIT_POLICY=PASSIVE when it is unset (the programs the session starts
// inherit it).
void gui_setup_environment();

// Reads the switches into gui_app (steps before any window exists): the
// flags of server mode and of registering. argv[0] is the program's name.
void gui_app_read_command_line(int argc, char **argv);

// Registers or unregisters the automation server when the command line
// asked for it; the process's exit code (0, or 1 when the step failed), or
// -1 when neither was asked.
int gui_app_registration();

// Chooses the Qt platform before the application object exists: the
// offscreen platform for batch mode, or when no display is there and none
// was chosen.
void gui_choose_platform();

// The look: the stored window setting "xptheme" (section "set_w") when it
// is an integer; with it off the plain style is used for the whole program
// and the kernel's theme switch is recorded as 0.
void gui_setup_themes();

// Installs the desktop's services and windows where the kernel calls them
// (the event pump, the dialogs, the Viewer, the editors, the graph and path
// diagram frames) and makes the recent-files lists: the program's set-up
// before its main window and the kernel start.
void gui_install_windows();

// Runs the whole program; returns the process's exit status.
int gui_app_main(int argc, char **argv);
