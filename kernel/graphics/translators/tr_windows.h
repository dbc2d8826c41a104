// The text windows as the translators reach them. A window source
// (@Results, @Viewer) reads the rendered lines that a window holds, and
// the printer translators print through the host's printing; the terminal
// host has no text windows and leaves the hooks unset, so a window source
// finds no window there. A host with text windows fills the hooks.
#pragma once
#include <cstdint>

// The shape of the hooks is in the desktop's door.
#include "include/korva/host/textwin.h"

extern tr_windows_hooks tr_windows;

// The window of a window source through the hook; false without one.
bool tr_window_find(int viewer, const char *name, tr_window *out);

// Hands the window's lines to a started pager in order, then the lines it
// holds back and the end of the document (the pager is finished). 0, or
// the Break flag's value when a Break came before a line (the pager is
// left unfinished).
int tr_window_feed(const tr_window *w, struct pager *p);
