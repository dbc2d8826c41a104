// What the terminal host registers with the core at start-up.
#pragma once

// The host's part of the Break poll, its keyboard for the Results
// stream's pauses, its status bar, its list of recent files, where the
// font layer's messages go, and the redraw Kavu asks for.
// The host's part of the Break poll, its pieces of start-up and shutdown,
// its message box.
void winhost_register();
