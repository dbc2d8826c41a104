// The Viewer's windows as other parts of the window layer reach them. The
// terminal host has none; a host with Viewer windows fills the hook.
#pragma once

struct viewer_windows_hooks {
    // Closes every Viewer window that agrees to close.
    void (*close_all)() = nullptr;
};
extern viewer_windows_hooks viewer_windows;

// Closes every Viewer window (nothing without the hook).
void viewer_close_all();
