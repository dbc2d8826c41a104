// window manage (and the subwin command): arranging the interface's windows
// from the command language. Graph windows are the kept graphs of the
// graphics (kernel/graphics/device/gr_window.h) on every host; the other
// windows (Results, Viewers, panes, the main window itself, programmed
// dialogs, do-file editors) belong to the desktop program, which does what
// is asked through app_link.window_manage. On a host without it (the
// terminal) those requests find no window and change nothing.
#pragma once
#include <cstdint>
#include <string>

// The requests the desktop program's window_manage hook receives, whose
// codes the desktop's door holds.
#include "include/korva/host/app_link.h"

// What the window layer keeps of window manage: the main title the user set
// (empty while the program's own title stands).
struct winmanage_state_t {
    std::string main_title;
};
extern winmanage_state_t winmanage_state;

// Hands one request to the desktop program; 0, also when there is no
// window to act on.
int winmanage_request(int op, const char *text, int32_t x = -1, int32_t y = -1, int32_t w = -1, int32_t h = -1);

// window manage and subwin: reads the rest of the line. In batch mode the
// batch-mode note and 0; else 0 or the return code after its message.
int subwin();
