// The desktop's side of the SEM Builder for the kernel: the builder window
// hooks (opening the builder and a diagram's window, timers, zoom text,
// repaints, the background of a replay, message boxes), the graph-window
// hooks for builder devices, the busy verdict and the close-all question.
#pragma once

struct gr_device;

// Fills the hooks (korva-gui's start-up).
void sem_builder_install();
// Opens a builder frame with a diagram window for the device; 0 when it did.
int sem_builder_open_view(gr_device *dev);
