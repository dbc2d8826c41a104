// Where requests to open a dialog enter: the interface's entry by name, the
// dialogs that are no definition files, showing a loaded dialog, and the
// per-prompt programs of the dialogs on the screen.
#pragma once
#include <cstddef>

#include "kernel/dialogs/dlg_host.h"

struct cls_item;

// Opens a dialog for the interface: defname the definition (predict,
// estat, mfx, sem_p and gsem_p are chosen by the last estimation), dlgname
// another base name (empty or null: none), check_busy handed to the loader,
// message the __MESSAGE text, parent the parent window (null: chosen
// here), center handed to the window creation. out_window (may be null)
// receives the address of the dialog's stored window handle, or null. 0 or
// a return code (301 without the estimation a dialog needs, 198 for a name
// too long).
int dlg_open_by_name(const char *defname, const char *dlgname, bool check_busy, const char *message,
                     dlg_window parent, int center, void **out_window);
// 0 when name is one of the special dialogs and was handled, 1 when not.
int dlg_special_dialog(const char *name);
// Shows the loaded dialog dlgname (reset 1 when Reset re-creates it). 0,
// 111 when there is no such object, or a member setter's code.
int dlg_instance_create(const char *dlgname, int reset, dlg_window parent, int center);
// Runs the ON_DOTPROMPT program of every dialog on the screen (called each
// time the line reader waits for an interactive line); nothing while Kavu
// runs or while _ondot_block holds them back.
void dlg_on_dotprompt();

// The definition names of the estimation-dependent dialogs (at most 128
// bytes into out, which holds 129); true when not empty.
bool dlg_predict_name(char *out);
bool dlg_estat_name(char *out);
bool dlg_mfx_name(char *out);
