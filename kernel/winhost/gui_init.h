// The window layer's start-up on the terminal host: the run's private
// temporary folder with its probe file and the kernel file of kind "B",
// the starting folder, and the window-preference flags of section "set_w".
#pragma once
#include <cstdint>
#include <string>

struct gui_prefs_state {
    int32_t copyresultsasemf = 1;
    int32_t doublebuffer = 1;
    int32_t floatwindows = 0;
    int32_t locksplitters = 0;
    int32_t floatresults = 0;
    int32_t dockingguides = 0;
    int32_t dockable = 0;
    int32_t pinnable = 0;
    int32_t dock_undockable = 0;
    std::string start_dir;      // the current folder at start-up
    std::string current_dir;    // the current folder as the layer last saw it
};

extern gui_prefs_state gui_prefs;

// 0; the temporary folder falls back silently.
int gui_init();
