// The kernel's working folder: pwd and cd (also chdir) show and change the
// process's current directory; win_chdir serves the other parts of the
// window layer that change it (win_getcwd, which reads it, is in
// gui_status.h).
#pragma once

// Changes to path (a leading "~/" expanded unless the path is "." or
// ".."). Unless quiet, prints "unable to change to <path>" on failure and
// the new folder on success. path must hold at least 5,312 bytes: on success
// it receives the folder the system reports. 0, or 170 (a null or empty
// path returns 170 silently).
int win_chdir(char *path, int quiet);
