// discard_all's neighbours on the terminal host: no dialog, graph window,
// graph file or Kavu function exists to release.
#include "kernel/data/discard_neighbours.h"

dlg_open_table_t dlg_open_table = {};

void dlg_close_named(const char *) {}
void graph_window_close(const char *) {}
void graph_tempfile_discard() {}
void kv_clear_autoloaded() {}
