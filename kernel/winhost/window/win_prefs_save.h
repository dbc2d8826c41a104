// Saving the window layer's preferences: at the end of the run, when the
// application closes through automation and on the window-layer command
// that saves them. The kernel writes its own parts (the saved marker, the
// translator and output settings, the network values); the desktop program
// writes what its windows know (the main placement and window flags, the
// fonts, the text windows' line gaps and schemes) through the hooks below.
// Without the hooks (the terminal host has no window layer) only the
// translator and output settings are saved.
#pragma once

// win_prefs_hooks, the table the desktop fills.
#include "include/korva/host/prefs.h"

extern win_prefs_hooks win_prefs_host;

// Writes the preferences in one rewrite of the settings file; true when
// every value was stored (the proxy password is kept in the secrets store;
// when it cannot be stored there the previous "httpproxypw" stays).
bool prefs_save_all();

// The network values of section "Network" (part of prefs_save_all); false
// when the proxy password could not be stored.
bool win_save_network();
