// Shutdown's neighbours on the terminal host: no sersets, window
// preferences beyond the translator settings or fonts exist to release.
#include "kernel/interp/core/shutdown_neighbours.h"

#include "kernel/graphics/translators/tr_settings.h"

void serset_drop_current() {}
void serset_drop(int) {}
void prefs_save_all() { prefs_translators_save(); }
void win_free_gdi() {}
