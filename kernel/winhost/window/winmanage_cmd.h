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

// The requests the desktop program's window_manage hook receives: op, a
// text (a Viewer name, or the title; null with WM_MAINTITLE for the title
// the program started with) and four numbers (x, y, width and height, -1
// keeping a value; for WM_MAIN_COMMAND the main window's command number
// first).
enum winmanage_op : int {
    WM_FORWARD_RESULTS = 1,
    WM_FORWARD_REVIEW,
    WM_FORWARD_VARIABLES,
    WM_FORWARD_VIEWER,      // text: the Viewer's title ("" the first Viewer)
    WM_FORWARD_DIALOG,
    WM_FORWARD_DOEDITOR,
    WM_CLOSE_REVIEW,
    WM_CLOSE_VARIABLES,
    WM_CLOSE_DOEDITOR,
    WM_CLOSE_VIEWER,        // text: the Viewer's title, "_all" every Viewer
    WM_PRINT_VIEWER,        // text: the Viewer's title ("" the active one)
    WM_MINIMIZE,
    WM_RESTORE,
    WM_MAINTITLE,
    WM_UPDATE_VARIABLES,
    WM_MOVE_RESULTS,
    WM_MOVE_VIEWER,
    WM_MAIN_COMMAND,        // numbers[0]: 299 to 302, the window layouts
    WM_PREFS_LOAD,          // text: the name of a set of window preferences
    WM_PREFS_SAVE,          // text: the name the current ones are saved as
};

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
