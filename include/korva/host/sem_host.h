// The hooks through which the path-diagram builder's kernel side reaches
// the window layer that shows the builder (its frame, bars, property pane,
// dialogs and timers). The desktop fills them in through host_sem_hooks()
// when it registers the builder; with a hook unset the kernel answers as a
// host without a builder window.
#pragma once
#include <cstdint>

struct gr_device;

struct sem_window_host {
    // Opens the builder window, with the diagram file when path is not
    // empty; 0 when it opened.
    int (*open_builder)(const char *path) = nullptr;
    // Builder windows open now.
    int (*open_count)() = nullptr;
    // The builder frame that shows the device's diagram exists.
    int (*has_frame)(gr_device *dev) = nullptr;
    // The frame rebuilds its contextual toolbar (from sem.toolbar_kind) and
    // its group list (from sem.group).
    void (*update_context_bar)(gr_device *dev) = nullptr;
    void (*update_groups_bar)(gr_device *dev) = nullptr;
    // The frame's commands follow the device's state at once (the
    // estimation-mode switch and the items that depend on the mode).
    void (*update_commands)(gr_device *dev) = nullptr;
    // Empties the property grid; with reset the pane's map of items too.
    void (*property_grid_clear)(gr_device *dev, int reset) = nullptr;
    // Hands the four words of a property line to the pane.
    void (*property_pane_update)(gr_device *dev, const char *const words[4]) = nullptr;
    // Opens the named dialog with the argument text, owned by the frame;
    // the dialog runtime's return code.
    int (*open_dialog)(gr_device *dev, const char *name, const char *args) = nullptr;
    // Opens the builder's text dialog.
    void (*text_dialog)(gr_device *dev, int mode, int x, int y) = nullptr;
    // The stop box owned by the builder's window, with the rest of the
    // command line as its text; its return code.
    int (*stopbox)(gr_device *dev, const char *text) = nullptr;
    // Whether the frame is enabled; enables or disables it.
    int (*frame_enabled)(gr_device *dev) = nullptr;
    void (*frame_enable)(gr_device *dev, int enable) = nullptr;
    // Starts the busy timer of the device's window (a tick every ms
    // milliseconds, the first one at once); its id, 0 when none started.
    // Kills a timer started so.
    int32_t (*timer_start)(gr_device *dev, int ms) = nullptr;
    void (*timer_kill)(gr_device *dev, int32_t id) = nullptr;
    // Writes the zoom text of the frame that holds the view.
    void (*zoom_label)(gr_device *dev, const char *text) = nullptr;
    // The view repaints (the selection changed).
    void (*invalidate)(gr_device *dev) = nullptr;
    // Scrolls the view one line (horizontal or vertical bar, down or right
    // when forward); the change of the bar's position in pixels.
    int (*scroll_line)(gr_device *dev, int horizontal, int forward) = nullptr;
    // An error message box owned by the builder's window. Unset: the text
    // is shown in the Results in the error style.
    void (*error_box)(gr_device *dev, const char *text) = nullptr;
    // The client area of the view in pixels (width, height); false without
    // one.
    int (*client_size)(gr_device *dev, int *width, int *height) = nullptr;
    // Opens the builder window (frame, document and view) that shows the
    // device; 0 when it did.
    int (*open_view)(gr_device *dev) = nullptr;
    // Paints the workspace, page, grid and page border into the device's
    // back buffer (premultiplied 32-bit pixels, native order) when a
    // replay of the diagram starts.
    void (*draw_background)(gr_device *dev, unsigned char *pixels, int width, int height, int stride) = nullptr;
};
// The table the kernel calls, for the desktop to install its handlers in.
sem_window_host &host_sem_hooks();
