// The saved window layouts the layout menu lists, and the small window
// routines of the window layer: moving and sizing, activating the next
// window, stripping a window's properties, wheel scrolling and the size of
// the whole desktop.
#pragma once
#include <cstddef>

class QObject;
class QWidget;
struct gui_rect;

constexpr size_t LAYOUT_NAME_SLOT = 129;

// The user's saved layouts (the keys below "DockingPaneLayouts" except the
// built-in ones and names beginning with "__"): their count, and with an
// array of capacity slots each name in the next 129-byte slot (cut to the
// whole characters of 128 bytes); names beyond the slots are counted, not
// stored.
int layout_list(char (*names)[LAYOUT_NAME_SLOT], int capacity);

// Moves and sizes a window; x and y both -1 keep its position, width and
// height both -1 keep its size.
void win_move(QWidget *w, int x, int y, int width, int height);
// When w is the top child of its frame, the next visible child below it
// comes to the top with the focus; without one the main window gets it.
void win_activate_next(QWidget *w);
// Removes the property name from the object; 1 (go on).
int propenum_proc(QObject *o, const char *name, void *data);
// Scrolls w by the wheel: the signed high word of wparam divided by 40
// (truncated) gives the lines, up for a positive distance. 0.
int win_wheel_scroll(QWidget *w, unsigned long wparam);
// The rectangle of all monitors, else of the primary screen; 0, or 1 when
// no screen size is known.
int win_virtual_screen(gui_rect *out);
