// The Viewer's windows, through the host's hook.
#include "kernel/winhost/viewer/viewer_windows.h"

viewer_windows_hooks viewer_windows;

void viewer_close_all()
{
    if (viewer_windows.close_all) viewer_windows.close_all();
}
