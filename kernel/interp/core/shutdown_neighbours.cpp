// Shutdown's neighbours on the terminal host: window preferences beyond
// the translator settings and fonts do not exist to release.
#include "kernel/interp/core/shutdown_neighbours.h"

#include "kernel/graphics/translators/tr_settings.h"

void prefs_save_all() { prefs_translators_save(); }
void win_free_gdi() {}
