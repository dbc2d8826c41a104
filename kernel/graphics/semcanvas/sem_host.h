#pragma once
// What the path-diagram builder's kernel side asks of the window layer that
// shows the builder (its frame, bars, property pane, dialogs and timers).
// The desktop program fills the hooks in when it registers the builder;
// with a hook unset the call answers as a host without a builder window:
// nothing is shown, no timer runs, the builder cannot be opened.
#include <cstdint>

// The table of hooks, whose shape the desktop's door holds.
#include "include/korva/host/sem_host.h"

extern sem_window_host sem_host;

// The hooks above, answering as a host without a builder window when unset.
int sem_host_open_builder(const char *path);
int sem_host_open_count();
bool sem_host_has_frame(gr_device *dev);
void sem_host_error_box(gr_device *dev, const char *text);
