// The window layer's start-up on the terminal host: the run's private
// temporary folder with its probe file and the kernel file of kind "B".
#pragma once

// 0; the temporary folder falls back silently.
int gui_init();
