// oldgprefs: shows the old graph preferences sheet where there is one.
#include "kernel/winhost/window/oldgprefs_cmd.h"

#include "kernel/winhost/commands.h"
#include "kernel/winhost/window/app_link.h"

void (*gui_oldgprefs_sheet)() = nullptr;

int cmd_oldgprefs(int)
{
    // Nothing is printed, whatever follows the word; a host without
    // windows has no sheet to show.
    if (app_link.main_frame && gui_oldgprefs_sheet) gui_oldgprefs_sheet();
    return 0;
}
