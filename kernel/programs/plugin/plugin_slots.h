// The functions behind the slots of the plug-in callback table: thin,
// careful bridges from a plug-in's C view (1-based integer indexes,
// doubles, NUL-terminated texts, caller-owned buffers) to the dataset,
// macros, scalars, matrices and the output stream.
//
// Every index and observation is checked: a read outside the dataset, the
// call's variable list or the matrix gives "." (0 for counts and flags, ""
// for texts) and a write outside them stores nothing; the codes 498 and
// 503 of the checked slots stay. Null pointers make a slot do nothing (the
// slots that check a name answer 198).
#pragma once
#include <cstdint>

#include "include/korva_plugin.h"

// Writes every slot for a plug-in of interface version major.minor (1 to
// 3): the functions, matsize, ".", the Break flag's address and the
// version; major 3 gets its own slots 37, 44, 46 and 52.
void pg_callbacks_fill(pg_callbacks *table, int major, int minor);

// The name rule of the macro, scalar and matrix slots (and of which): 1 to
// 32 characters (UTF-8 characters, an invalid byte counting as one) and
// none of the 30 characters \ ' " ! @ # $ % ^ & * ( ) - + = [ ] { } : ; , ~
// < > ? / | and the period. 0, or 198; nothing is printed.
int pg_name_check(const char *name);

// The dataset slots (plugin_slots_data.cpp) and the others
// (plugin_slots.cpp) fill their parts of the table; the global matrices'
// slots are the matrix store's (programs_hook.plugin_matrix_slots).
void pg_fill_data_slots(pg_callbacks *table, int major);
void pg_fill_other_slots(pg_callbacks *table, int major);
