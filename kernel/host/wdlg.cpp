// The desktop's entries to programmed dialogs and the file boxes of window
// fopen and window fsave.
#include "include/korva/host/wdlg.h"

#include "kernel/winhost/window/wdlg_dialog.h"
#include "kernel/winhost/window/win_file_dialog.h"

// Gives the desktop the programmed dialogs' hooks, state and control events. Hook tables come back
// as mutable references to the kernel's own objects, the dialog state as a read-only one. Unit
// conversions and control events go straight to the wdlg routines.
wdlg_host_hooks &host_wdlg_hooks() { return wdlg_host; }

const wdlg_state &host_wdlg_state() { return wdlg_st; }

int host_wdlg_px_x(int units) { return wdlg_px_x(units); }

int host_wdlg_px_y(int units) { return wdlg_px_y(units); }

void host_wdlg_on_check(int index) { wdlg_on_check(index); }

void host_wdlg_on_radio(int index) { wdlg_on_radio(index); }

void host_wdlg_on_edit(int index, const char *text) { wdlg_on_edit(index, text); }

std::string host_wdlg_on_combo_choice(int index, const char *item) { return wdlg_on_combo_choice(index, item); }

int host_wdlg_on_button(int index) { return wdlg_on_button(index); }

void host_wdlg_on_move(int x, int y) { wdlg_on_move(x, y); }

// Assigning a member through this reference takes effect in the kernel's table at once.
win_file_box_hooks &host_file_box_hooks() { return win_file_box; }
