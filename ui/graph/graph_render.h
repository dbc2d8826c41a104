// The desktop's side of drawing graphs into windows: the app_link hooks
// through which the kernel opens, titles, activates, repaints, copies to
// and closes a graph window, reads and moves its frame, and runs the window
// events while a drawing waits or prints.
#pragma once
#include <QMdiArea>

struct gr_device;

// Fills the graph-window hooks of app_link (korva-gui's start-up).
void graph_render_install();
// The opener the graph frame gives: the tabbed area in which the window of
// the device is to open (new_frame: in a new frame). Until a graph frame
// is installed, a plain top-level tabbed area holds the graph windows.
extern QMdiArea *(*graph_area_for_open)(gr_device *dev, int new_frame);
// The fallback area (made on first use), or null.
QMdiArea *graph_fallback_area();
