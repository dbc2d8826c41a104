// Closing the desktop program: the questions asked before the kernel is
// asked to end, and the exit command pushed into the keyboard ring.
#pragma once

// What the user chose when the main window is closed: 1 when the exit was
// started (the commands pushed), 0 when it was refused or cancelled.
int gui_exit();
