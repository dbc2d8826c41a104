// The Viewer's windows: none open in this build.
#include "kernel/winhost/viewer/viewer_windows.h"

void viewer_close_all()
{
    // No Viewer window exists to close.
}
