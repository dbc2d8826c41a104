// The window-preference flags of section "set_w" and the folders the window
// layer keeps. The window layer reads them from the settings file at
// start-up (gui_init); the set handlers write them, c() and query read them.
#pragma once
#include <cstdint>
#include <string>

// The flags and folders, whose shape the desktop's door holds.
#include "include/korva/host/prefs.h"

extern gui_prefs_state gui_prefs;
