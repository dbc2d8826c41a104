// The HTTP proxy preferences: the values of section "Network" that the
// network commands and the Java bridge use, set from the preferences at
// start-up and by set.
#pragma once
#include <cstdint>
#include <string>

// proxy_prefs_state, the record the desktop's preferences show.
#include "include/korva/host/prefs.h"

extern proxy_prefs_state proxy_prefs;

// Reads the seven proxy values of section "Network".
void proxy_settings();
// The stored proxy password is read by proxy_pw_decode
// (kernel/interp/settings/set_cmd_proxypw.h).
