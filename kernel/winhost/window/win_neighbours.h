// Handlers of the window layer that the window command reaches and that
// this build's terminal host lacks: programmed dialogs and their
// controls and the file dialogs. Each answers as the
// window layer does while it lacks the handler: 199 ("unrecognized
// command").
#pragma once

// window control: a control of a programmed dialog.
int wdctl();
// window dialog: a programmed dialog.
int wdlg();
// window fopen (save 0) and window fsave (save 1): the file dialog that
// leaves the chosen file in a macro.
int dlg_refresh_values(int save);
