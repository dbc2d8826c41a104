#pragma once
// Graph windows. The terminal host has no desktop windows: a graph window
// is a kept graph. Showing it lists it (window number, Window-menu slot,
// title; the last shown is on top) and closing it frees its device.
#include <cstdint>

struct gr_device;

constexpr int GR_MENU_SLOTS = 1000;
constexpr int GR_MENU_FIRST_ID = 5000;

// The desktop program's graph windows, as the host fills them in (the
// winhost registration forwards them to app_link); each null, or answering
// "no window", on the terminal host, where a graph window is a kept graph.
struct gr_window_host {
    // Opens a window for the device and binds the two; 0 when it did.
    int (*open)(gr_device *dev) = nullptr;
    void (*title)(gr_device *dev) = nullptr;
    void (*activate)(gr_device *dev) = nullptr;
    // Lays the graph out in its window again at the page's proportions (a
    // new page may be of another size) and makes the back buffer the size
    // of the view, before the page is drawn.
    void (*fit)(gr_device *dev) = nullptr;
    // The frame of the device's window: read (set 0) or move and size
    // (set 1, -1 keeping a value) left, top, width, height; 0 when done.
    int (*frame)(gr_device *dev, int set, int32_t rect[4]) = nullptr;
    // Render again and repaint; copy the back buffer to the window now.
    void (*repaint)(gr_device *dev) = nullptr;
    void (*blit)(gr_device *dev) = nullptr;
    // Closes the window and lets go of the device (the kernel frees it).
    void (*close)(gr_device *dev) = nullptr;
    // Runs the window events for ms milliseconds; runs the waiting ones.
    void (*pump)(int ms) = nullptr;
    int (*pump_pending)() = nullptr;
    // The program has windows (a main frame, not batch mode).
    int (*has_windows)() = nullptr;
};
extern gr_window_host gr_host;

// The graph editor bridge's debug level (0 to 4): at 3 or more the windows
// queue their commands to the graph objects visibly and run their
// synchronous ones with echo. Set by the bridge's debug subcommand.
extern int gedi_debug_level;

// Passed by `set graphics off`; compared by identity, as "_all".
extern const char gr_close_all_marker[];

// show true: lists the device as a window and, on a host with windows,
// opens its window (a tab) when it has none and brings it to the front
// unless scr_keep_order is set;  (first free Window-menu slot,
// id 5000 + slot, or 0 when all are taken), sets its title and, unless
// scr_keep_order is set, puts it on top. show false only repaints, which
// draws nothing here.
void graph_window_show(gr_device *dev, bool show);
// Repaints the device's window: the graph is rendered again at the
// window's size and copied to it. Nothing without a window.
void graph_window_repaint(gr_device *dev);
// What discard does to the graph windows: kept graphs (without a window
// on the screen) are freed; the windows on the screen stay and are
// repainted.
void graph_windows_discard();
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
// Moves and sizes the frame of the device's graph window in pixels, -1
// keeping a value. A kept graph has no place on a screen: nothing moves.
void graph_window_move(gr_device *dev, int32_t x, int32_t y, int32_t width, int32_t height);
// The left, top, width and height in pixels of the frame of the graph
// window; false when it has no place on a screen (every kept graph).
bool graph_window_rect(const gr_device *dev, int32_t rect[4]);
// Prepares a window device for a page: with graphics off only the drawing
// rectangle; else the window is shown first.
void gr_window_page_start(gr_device *dev);

// set graphics on|off (the handler the graphics register with set): from
// on to off every graph window closes.
int set_graphics();
