// The window layer's start-up on the terminal host: the run's private
// temporary folder with its probe file and the kernel file of kind "B",
// the starting folder, and the window-preference flags of section "set_w".
#pragma once
#include "kernel/interp/settings/gui_prefs.h"

// 0; the temporary folder falls back silently.
int gui_init();
