// Shutdown's neighbours on the terminal host: no window preferences or
// fonts exist to release.
#include "kernel/interp/core/shutdown_neighbours.h"

void prefs_save_all() {}
void win_free_gdi() {}
