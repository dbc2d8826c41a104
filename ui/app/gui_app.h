// The desktop program's application object: prepares the process, reads the
// command line and hands its working life to the kernel's main routine,
// which pumps Qt's events itself while it waits and computes.
#pragma once

// Runs the whole program; returns the process's exit status.
int gui_app_main(int argc, char **argv);
