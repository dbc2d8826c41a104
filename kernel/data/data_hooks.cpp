/*
 * Holds the one hook table and calls through it, testing a pointer before the call so that callers
 * need no null check.
 */
#include "kernel/data/data_hooks.h"

#include "kernel/data/store/dsa_store.h"

data_hooks data_hook;

void data_note_recent_file(const char *path, int rlevel)
{
    if (data_hook.note_recent_file) data_hook.note_recent_file(path, rlevel);
}

void data_kavu_memory_dump()
{
    if (data_hook.kavu_memory_dump) data_hook.kavu_memory_dump();
}

int data_esample_var_drop()
{
    if (data_hook.esample_var_drop) return data_hook.esample_var_drop();
    // With no current store there are no variables to keep.
    return dsa_sys.cur ? (int)dsa_sys.cur->K : 0;
}

void data_discard_piece(void (*piece)())
{
    if (piece) piece();
}
