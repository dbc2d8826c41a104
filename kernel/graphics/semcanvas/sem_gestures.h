#pragma once
// The mouse and the arrow keys on the builder's canvas, tool by tool: what
// becomes selected, the feedback prepared for painting (drag current, the
// feedback rectangle, the moving flag) and the signal a gesture sends. The
// view calls these with client pixels and the modifier state.

struct gr_device;

// Cursors the canvas asks for.
enum sem_cursor : int {
    SEM_CURSOR_ARROW = 0,
    SEM_CURSOR_CROSS,
    SEM_CURSOR_IBEAM,
    SEM_CURSOR_SIZEALL,
    SEM_CURSOR_SIZENWSE,
    SEM_CURSOR_SIZENS,
    SEM_CURSOR_SIZENESW,
    SEM_CURSOR_SIZEWE,
    SEM_CURSOR_CONNECTOR,   // over a connector handle
};

// A move or creation drag starts past 7 pixels.
constexpr int SEM_DRAG_THRESHOLD = 7;

void semgui_mouse_down(gr_device *dev, int x, int y, bool shift);
void semgui_mouse_move(gr_device *dev, int x, int y, bool shift, bool ctrl, bool button);
void semgui_mouse_up(gr_device *dev, int x, int y, bool shift, bool ctrl);
// Direction 0 left, 1 right, 2 up, 3 down; true when the key nudged the
// selection.
bool semgui_keydown(gr_device *dev, int direction, bool shift, bool ctrl);
// Sets sem.cursor for the point (only while the button is up).
void semgui_update_cursor(gr_device *dev, int x, int y, bool button);
