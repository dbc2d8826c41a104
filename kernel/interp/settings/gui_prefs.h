// The window-preference flags of section "set_w" and the folders the window
// layer keeps. The window layer reads them from the settings file at
// start-up (gui_init); the set handlers write them, c() and query read them.
#pragma once
#include <cstdint>
#include <string>

// The pane flags are the only copy of those settings: the set handlers
// write them, c() and query read them.
struct gui_prefs_state {
    int32_t copyresultsasemf = 1;
    uint8_t doublebuffer = 1;   // on unless the settings file holds a number for it
    uint8_t floatwindows = 0;
    uint8_t locksplitters = 0;
    uint8_t floatresults = 0;
    uint8_t dockingguides = 1;
    uint8_t dockable = 1;
    uint8_t pinnable = 1;
    int32_t dock_undockable = 0;
    std::string start_dir;      // the current folder at start-up
    std::string current_dir;    // the current folder as the layer last saw it
};

extern gui_prefs_state gui_prefs;
