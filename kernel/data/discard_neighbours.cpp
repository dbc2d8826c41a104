// discard_all's neighbour on the terminal host: no dialog exists to release.
#include "kernel/data/discard_neighbours.h"

dlg_open_table_t dlg_open_table = {};

void dlg_close_named(const char *) {}
