#pragma once
// Drawing a graph into its window: the replay that keeps the window's
// events serviced while it prints, the progressive copy of a half-drawn
// picture to the window during long drawing, the copy of a finished
// picture, and the back buffer of a window at its size.
#include <cstdint>

struct gr_device;

// Replays the device's whole list into its drawing target (the back buffer,
// or the print page while printing). With printing set the window events
// waiting are run before each element (app_link.graph_pump_pending) and a
// set print_cancel ends the replay; with neither printing nor metafile set
// the half-drawn picture is copied to the window now and then
// (gr_poll_redraw). A lost list shows "The graph could not be recorded" at
// (20, 20) instead. Returns the device entry's answer to 5001 (1 or 0).
// While it runs the device is marked (replaying), so that closing its
// window waits: a close asked meanwhile cancels the replay and runs when it
// returns.
int gr_render_pumped(gr_device *dev, int printing, int metafile);
// The progressive copy: on every 100th call, when at least 50 ms have
// passed since the last copy, gr_blit_window. Only for a window device
// drawing to a back buffer in a program with windows.
void gr_poll_redraw(gr_device *dev);
// Copies the back buffer to the window at once (app_link.graph_blit).
void gr_blit_window(gr_device *dev);
// The drawing surfaces of the other renderers: there is one renderer, so
// nothing is made or freed.
void gr_gdiplus_create(gr_device *dev);
void gr_gdiplus_free(gr_device *dev);
// Replaces the back buffer with one of width by height pixels, in which the
// window's renders draw the page; false when it cannot be made (the device
// is then without one). 0 by 0 goes back to the page at 96 pixels an inch.
bool gr_backbuffer(gr_device *dev, int width, int height);
// The back buffer's pixels (premultiplied ARGB32, native order), after the
// pending drawing is flushed; false without one.
bool gr_backbuffer_pixels(gr_device *dev, unsigned char **data, int *width, int *height, int *stride);
// The clock the progressive copy reads (milliseconds); null restores the
// steady clock. The counter and the time of the last copy are reset.
void gr_render_set_clock(uint64_t (*now_ms)());
// Runs a close that was asked while the device replayed.
void gr_close_pending_run(gr_device *dev);
