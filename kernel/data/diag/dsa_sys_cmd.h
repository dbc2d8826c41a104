// The internal _dsasys command: shows the current store's tuning, tables,
// data geometry, history and observation index, and changes its geometry
// and limits directly.
#pragma once
#include "kernel/data/store/dsa_store.h"

int dsa_query_tune(dsa_store *s);
int dsa_query_table(dsa_store *s);
int dsa_query_data(dsa_store *s);
int dsa_query_downsize(dsa_store *s);
