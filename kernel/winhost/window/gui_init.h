// The window layer's start-up on the terminal host: the run's private
// temporary folder with its probe file and the kernel file of kind "B",
// the starting folder, and the window-preference flags of section "set_w".
#pragma once
#include "kernel/interp/settings/gui_prefs.h"

// 0; the temporary folder falls back silently.
int gui_init();
// The graph renderer at start-up: direct2d when the drawing library loads
// with all its entry points, else gdiplus; a renderer kept under
// "set_w"/"graph_renderer" replaces it (a kept direct2d becomes gdiplus
// while the library is not usable).
void gui_init_graph_renderer();
