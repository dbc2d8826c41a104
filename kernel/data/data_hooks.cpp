#include "kernel/data/data_hooks.h"

data_hooks data_hook;

void data_views_drop_var(int k)
{
    if (data_hook.views_drop_var) data_hook.views_drop_var(k);
}

void data_note_recent_file(const char *path, int rlevel)
{
    if (data_hook.note_recent_file) data_hook.note_recent_file(path, rlevel);
}

void data_kavu_memory_dump()
{
    if (data_hook.kavu_memory_dump) data_hook.kavu_memory_dump();
}
