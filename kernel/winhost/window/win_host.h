// Window-layer services of start-up on the terminal host: the single-key
// wait, window settings, the saved window placement and files next to the
// program file.
#pragma once
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/interp/core/win_prefs.h"

struct win_placement {
    int left, top, right, bottom;
};


// Reads the saved main-window placement; *maximised tells whether the
// window was maximised. 0 when a placement was read.
int win_read_placement(win_placement *rect, int *maximised);

// Replaces the name in buffer (at least 5,286 bytes) by the full path of
// that name next to the program file; true when that file exists.
bool win_program_file(char *buffer);
