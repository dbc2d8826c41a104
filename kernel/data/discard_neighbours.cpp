// discard_all's neighbours on the terminal host: no dialogs, factor-variable
// slots, held estimates, graph windows, Kavu functions or Java classes
// exist to release.
#include "kernel/data/discard_neighbours.h"

void dlg_close_all() {}
void fv_slots_reset() {}
void est_hold_release_all() {}
void gr_close_all() {}
void gr_tmpfile_close() {}
void kavu_free_autoloaded() {}
void java_discard() {}
void est_hold_tmpfile_erase() {}
