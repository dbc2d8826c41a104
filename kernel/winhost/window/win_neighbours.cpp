// The window-layer handlers the window command reaches, as they answer
// before they are built.
#include "kernel/winhost/window/win_neighbours.h"

#include "kernel/interp/core/err_msg.h"

int wdctl() { return err_report(199); }
int wdlg() { return err_report(199); }

int dlg_refresh_values(int save)
{
    (void)save;
    return err_report(199);
}
