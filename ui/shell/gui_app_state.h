// The desktop program's state as the application object set it up: its
// command line, whether it serves automation, and the look in force. The
// application object (ui/app/gui_app.h) fills it before any window exists;
// the windows read it.
#pragma once
#include <cstdint>

#include "ui/shell/gui_cmdline.h"

struct gui_app_state {
    gui_cmdline cmdline;            // the switches and the kernel's arguments
    uint8_t server_mode = 0;        // started with --embedding or --automation
    uint8_t register_flag = 0;      // --regserver: write the activation file and end
    uint8_t unregister_flag = 0;    // --unregserver: remove it and end
    uint8_t themes_possible = 1;    // the toolkit can draw the styled look
    uint8_t app_themed = 0;         // the styled look is in force
    uint8_t xptheme = 1;            // the window setting "xptheme" (default on)
};

extern gui_app_state gui_app;
