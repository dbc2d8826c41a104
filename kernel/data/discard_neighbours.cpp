// discard_all's neighbours on the terminal host: no dialog or Java machine
// exists to release.
#include "kernel/data/discard_neighbours.h"

dlg_open_table_t dlg_open_table = {};

void dlg_close_named(const char *) {}
void javacall_discard() {}
