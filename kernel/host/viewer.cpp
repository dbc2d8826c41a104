// The desktop's entries to the Viewer.
#include "include/korva/host/viewer.h"

#include "kernel/winhost/viewer/view_cmd.h"
#include "kernel/winhost/viewer/viewer_windows.h"

void host_viewer_open_browser(const char *address) { viewer_launch_browser(address); }

void host_viewer_close_all() { viewer_close_all(); }

void host_viewer_help(const char *topic) { help_show_topic(topic); }
