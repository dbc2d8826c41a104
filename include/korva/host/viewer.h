// The Viewer's pages and the links they open.
#pragma once

// Opens an address in the web browser; an address that begins with "-" is
// refused.
void host_viewer_open_browser(const char *address);
// Closes every Viewer.
void host_viewer_close_all();
// Shows a help topic in the Viewer, as help does.
void host_viewer_help(const char *topic);
