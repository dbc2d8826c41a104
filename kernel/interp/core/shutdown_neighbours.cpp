// Shutdown's neighbours on the terminal host: no sersets, window
// preferences or fonts exist to release.
#include "kernel/interp/core/shutdown_neighbours.h"

void serset_drop_current() {}
void serset_drop(int) {}
void prefs_save_all() {}
void win_free_gdi() {}
