#pragma once

#include "include/korva/host/sem.h"
// The mouse and the arrow keys on the builder's canvas, tool by tool: what
// becomes selected, the feedback prepared for painting (drag current, the
// feedback rectangle, the moving flag) and the signal a gesture sends. The
// view calls these with client pixels and the modifier state.

#include <cstdint>

struct gr_device;



void semgui_mouse_down(gr_device *dev, int x, int y, bool shift);
void semgui_mouse_move(gr_device *dev, int x, int y, bool shift, bool ctrl, bool button);
void semgui_mouse_up(gr_device *dev, int x, int y, bool shift, bool ctrl);
// The box (left, top, right, bottom, client pixels) that a click of a
// variable tool at the point adds: the tool's default size, its lower left
// corner at the point moved so that the box stays on the page. False for
// other tools.
bool semgui_default_box(gr_device *dev, int x, int y, int32_t out[4]);
// Direction 0 left, 1 right, 2 up, 3 down; true when the key nudged the
// selection.
bool semgui_keydown(gr_device *dev, int direction, bool shift, bool ctrl);
// Sets sem.cursor for the point (only while the button is up).
void semgui_update_cursor(gr_device *dev, int x, int y, bool button);
