// What discard_all needs from subsystems this build lacks: the open
// dialogs, the graph layer and Kavu's automatically loaded functions.
// Each answers as its subsystem does when nothing of its kind is open or
// loaded.
#pragma once
#include <cstdint>

// The dialog runtime's table of open dialogs: 500 names of 129 bytes and a
// count; no dialog is ever open on the terminal host.
constexpr int DLG_OPEN_MAX = 500;
struct dlg_open_table_t {
    char names[DLG_OPEN_MAX][129];
    int32_t count;
};
extern dlg_open_table_t dlg_open_table;
// Closes and destroys the open dialog whose class instance has that name
// (the instance's "_dlg_hwnd" window member).
void dlg_close_named(const char *name);

// Ends the current drawing and detaches the current device.
void gr_close_current();
// Closes the named graph window, or every one for "_all".
void graph_window_close(const char *name);
// Closes, erases and resets the graph layer's temporary file when open.
void graph_tempfile_discard();

// Frees every automatically loaded Kavu function no longer referenced.
void kv_clear_autoloaded();

