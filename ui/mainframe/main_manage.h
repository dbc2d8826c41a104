// window manage in the desktop program: the requests of the kernel's
// window-manage command (winmanage_op) carried out on the main window, its
// Results, panes and Viewers, the do-file editor and programmed dialogs.
#pragma once
#include <cstdint>

class QWidget;

// One request: op, its text and the four numbers (x, y, width, height, -1
// keeping a value). 0.
int main_window_manage(int op, const char *text, const int32_t *numbers);

// The main window's command 171: after the user's yes, the file
// associations are reset (file_assoc.h) and the outcome shown in a box.
void main_reset_file_assoc();

// Installs the request handler in app_link.window_manage (and removes it).
void main_manage_install();
void main_manage_remove();
