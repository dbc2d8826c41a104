// The plug-in slots of global matrices, which the matrix store puts into a
// plug-in's callback table (through the package layer's hook): the
// storage, size and elements of a global matrix by name, read and written
// with the checks of kernel/programs/plugin/plugin_slots.h.
#pragma once

#include "include/korva_plugin.h"

// Writes the matrix slots for a plug-in of interface version major (major
// 3 gets its own element stores).
void pg_fill_matrix_slots(pg_callbacks *table, int major);
