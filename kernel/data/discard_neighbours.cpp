// discard_all's neighbours on the terminal host: no dialog, Kavu function or
// Java machine exists to release.
#include "kernel/data/discard_neighbours.h"

dlg_open_table_t dlg_open_table = {};

void dlg_close_named(const char *) {}
void kv_clear_autoloaded() {}
void javacall_discard() {}
