// The desktop's side of the dialog windows: the hooks of the dialog code's
// window interface, filled with Qt widgets.
#pragma once

// Fills the window hooks of the dialog code (more calls change nothing).
void dialog_host_install();
