// Mouse and keyboard editing in the graph view. While the graph frame is
// in edit mode the view turns presses, moves, releases, double clicks,
// right clicks and the arrow keys into member calls on the graph object
// (LeftClick, ButtonUp, RightClick, DoubleClick) and has the gesture's
// feedback drawn over the graph. The view never changes the graph: the
// graph object decides what a gesture means and reports back through the
// editor bridge, which stores its state in the device.
#pragma once
#include <QPoint>

#include <string>

#include "ui/graph/gedit_geom.h"

struct gr_device;
class GraphView;
class QKeyEvent;

// The gesture state a view keeps between events.
struct gedit_gesture {
    QPoint down, current;
    QPoint last_move;
    int last_flags = 0;
    gedit_corner corner = GEDIT_CORNER_NONE;
    int click_pending = 1;
    int pressed_inside = 0;
    int shift_held = 0;
    bool captured = false;    // the view holds the mouse (button pressed in it)
    int drag_timer = 0;       // the view's timer id of the 100-ms drag timer, 0 none
    int busy_timer = 0;       // the view's timer id of the 1,000-ms busy watchdog, 0 none
    int overlay = 0;          // the overlay kind of the paint in progress
    bool button_down = false; // the left button went down in the drawing
    int busy_ticks = 0;       // watchdog ticks with the kernel idle
};

// What the device reports of the drawing and the selection.
gedit_space gedit_space_of(const gr_device *dev, int view_w, int view_h);
gedit_selection gedit_selection_of(const gr_device *dev);

// The lines sent (the graph's name for the first word).
std::string gedit_line_double_click(const char *graph);

// LeftClick and ButtonUp go through the frame's gui_graph_left_click and
// gui_graph_button_up (run at once; ButtonUp from the mouse queued hidden);
// RightClick and DoubleClick are queued hidden.

// The events, each with the view that got it. Positions are the view's
// client pixels; shift is the Shift key's state at the event.
void gedit_left_down(GraphView *v, QPoint p, bool shift);
void gedit_mouse_move(GraphView *v, QPoint p, bool shift, int flags);
void gedit_left_up(GraphView *v, QPoint p, bool shift);
void gedit_double_click(GraphView *v);
void gedit_right_down(GraphView *v, QPoint p);
// A tick of the drag timer: the Shift state now and the pointer's place.
void gedit_drag_tick(GraphView *v, QPoint cursor, bool shift);
// A tick of the busy watchdog; kernel_running: the kernel runs a command.
void gedit_busy_tick(GraphView *v, bool kernel_running);
// The editing keys (arrows, Page Up, Page Down); true when handled.
bool gedit_key_down(GraphView *v, QKeyEvent *e);
bool gedit_key_up(GraphView *v, QKeyEvent *e);
// Command 32960: the dragged corner becomes the corner nearer the down point.
void gedit_pick_drag_corner(GraphView *v);

// The text of the watchdog's message (support: the address to write to).
std::string gedit_busy_message(const std::string &support);
// The address in the watchdog's message (a setting).
extern std::string gedit_support_address;
// Connects the bridge's timer hooks to the views: the busy watchdog runs
// as a timer of the device's view.
void gedit_install_hooks();
