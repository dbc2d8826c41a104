#pragma once
// Graph windows. The terminal host has no desktop windows: a graph window
// is a kept graph. Showing it lists it (window number, Window-menu slot,
// title; the last shown is on top) and closing it frees its device.
#include <cstdint>

struct gr_device;

constexpr int GR_MENU_SLOTS = 1000;
constexpr int GR_MENU_FIRST_ID = 5000;

// Passed by `set graphics off`; compared by identity, as "_all".
extern const char gr_close_all_marker[];

// show true: lists the device as a window (first free Window-menu slot,
// id 5000 + slot, or 0 when all are taken), sets its title and, unless
// scr_keep_order is set, puts it on top. show false only repaints, which
// draws nothing here.
void graph_window_show(gr_device *dev, bool show);
// Closes the named graph window ("" the top one, "_all" or the marker all
// of them): its device is freed. Nothing when there is no such window.
void graph_window_close(const char *name);
// Closes and deletes the static device's spill file, when open.
void graph_tempfile_discard();
// The top-most listed window of kind (1 any, 2 graph, 3 SEM builder), or
// null.
gr_device *gr_active_device(int kind);
// The device of that graph name and kind (1 any), listed or not.
gr_device *gr_find_device(const char *name, int kind);
// The device whose Window-menu id is id, else null.
gr_device *gr_device_if_id(gr_device *dev, int id);
// Frees the device's Window-menu slot (when it has one).
void gr_window_unlist(gr_device *dev);
// Moves and sizes the device's graph window in pixels, -1 keeping a
// value. A kept graph has no place on a screen: nothing moves.
void graph_window_move(gr_device *dev, int32_t x, int32_t y, int32_t width, int32_t height);
// The graph window's left, top, width and height in pixels; false when it
// has no place on a screen (every kept graph).
bool graph_window_rect(const gr_device *dev, int32_t rect[4]);
// Prepares a window device for a page: with graphics off only the drawing
// rectangle; else the window is shown first.
void gr_window_page_start(gr_device *dev);

// set graphics on|off (the handler the graphics register with set): from
// on to off every graph window closes.
int set_graphics();
