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
