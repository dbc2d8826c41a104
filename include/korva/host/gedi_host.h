// The hooks through which the graph editor's bridge reaches the graph
// windows of the desktop: their frames, timers, object browser, right-click
// menu and cursor. The desktop fills them in through host_gedi_hooks();
// with a hook unset the kernel behaves as without a window.
#pragma once
#include <cstdint>

struct gr_device;

// The window layer's side of the bridge. Each hook may be null: the call
// then does nothing and answers as a device without a window would.
struct gedi_window_host {
    // Kernel services of the window host (filled by its registration).
    // The keyboard ring: a text appended byte by byte.
    void (*push_text)(const char *text) = nullptr;
    // Opens the dialog name with the argument text, owned by owner (the
    // editor frame, may be null); the dialog opener's return code.
    int (*open_dialog)(const char *name, const char *args, void *owner) = nullptr;

    // The graph window (ui/graph).
    // Sends the command id synchronously to the editor frame of the
    // device's window; nothing when the window or the frame is missing.
    void (*frame_command)(gr_device *dev, int id) = nullptr;
    // The editor frame that holds the device's window, or null.
    void *(*editor_frame)(gr_device *dev) = nullptr;
    // Whether the editor frame is enabled (1) or disabled (0); -1 without
    // a frame. frame_enable enables (1) or disables (0) it.
    int (*frame_enabled)(gr_device *dev) = nullptr;
    void (*frame_enable)(gr_device *dev, int enable) = nullptr;
    // Whether the editor frame of the device's window is in edit mode (1)
    // or not (0); -1 without a frame.
    int (*frame_editing)(gr_device *dev) = nullptr;
    // Starts timer id on the device window with the period in ms; the
    // running timer's handle (never 0), or 0 when none was started.
    // kill_timer stops a handle start_timer gave; timer_tick delivers one
    // tick of the busy timer at once.
    int32_t (*start_timer)(gr_device *dev, int id, int ms) = nullptr;
    void (*kill_timer)(gr_device *dev, int32_t timer) = nullptr;
    void (*timer_tick)(gr_device *dev) = nullptr;
    // Invalidates the whole client area of the device window (with
    // background erase) so that it is painted again.
    void (*invalidate)(gr_device *dev) = nullptr;
    // 1 when a graph window is in edit mode, else 0.
    int (*editing)() = nullptr;
    // The object browser of the device's editor frame. append adds the
    // label as an item of ged_browser_object with the two integers; modify
    // changes that item's text and value; remove deletes it; reinit empties
    // the tree; refresh redraws it.
    void (*browser_append)(gr_device *dev, const char *label, int first, int second) = nullptr;
    void (*browser_modify)(gr_device *dev, const char *text, int value) = nullptr;
    void (*browser_remove)(gr_device *dev) = nullptr;
    void (*browser_reinit)(gr_device *dev) = nullptr;
    void (*browser_refresh)(gr_device *dev) = nullptr;
    // The display path under which the browser lists ged_browser_object
    // (the graph's name stands for the graph itself), written into out of
    // size bytes with its NUL; empty when the browser lists no such object.
    void (*browser_path)(gr_device *dev, char *out, int size) = nullptr;
    // The right-click menu of the active graph view: emptied; an entry
    // with three texts put at the 0-based position; shown at the view's
    // pending right-click position, else at the browser's.
    void (*right_menu_clear)(gr_device *dev) = nullptr;
    void (*right_menu_add)(gr_device *dev, int position, const char *text1, const char *text2,
                           const char *text3) = nullptr;
    void (*right_menu_show)(gr_device *dev) = nullptr;
    // The application's cursor: 1 the wait cursor, 0 the arrow.
    void (*set_cursor)(int wait) = nullptr;
    // A task dialog with the error icon and no owner: main text, detail.
    void (*error_box)(const char *main_text, const char *detail) = nullptr;
};
// The table the kernel calls, for the desktop to install its handlers in.
gedi_window_host &host_gedi_hooks();
