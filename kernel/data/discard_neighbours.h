// What discard_all needs from a subsystem this build lacks: the open
// dialogs. It answers as the dialog runtime does when no dialog is open.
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
