// The do-file editor's windows: none in this build.
#include "kernel/winhost/window/doedit_windows.h"

void *gui_doedit_open(void *unused, const char *path)
{
    (void)unused;
    (void)path;
    return nullptr;
}
