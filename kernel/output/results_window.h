// The kernel's side of the Results window: the window host fills these
// hooks when it shows the Results in a text window of its own. On the
// terminal and in batch mode they stay unset, the output goes to the
// terminal device, and cls has nothing to clear.
#pragma once
#include <cstdint>

struct results_window_hooks {
    // Empties the Results window (a new scroll-back ring).
    void (*clear)() = nullptr;
    // Rebuilds the Results font with a new line gap in pixels.
    void (*line_gap)(int32_t gap) = nullptr;
};
extern results_window_hooks results_window;

typedef int32_t (*kmcl_device_fn)(void *device_data, const void *data, int32_t event);

// Makes fn with data the device of the Results stream, after the stream's
// held output is written out; false when there is no Results stream yet.
bool results_window_attach(kmcl_device_fn fn, void *data);
// Gives the Results stream back to the terminal device when data is its
// device.
void results_window_detach(void *data);
// Clears the device of the Results and of the current stream wherever it
// is data (a window that goes away).
void results_window_release(void *data);
// The Results window's size as the output's line size and page length,
// and as the Results stream's when data is its device.
void results_window_size(void *data, int32_t linesize, int32_t pagesize);
