#include "kernel/estimation/est_neighbours.h"

void kv_views_drop_var(int position)
{
    (void)position;
}

void est_hold_drop(int slot)
{
    (void)slot;
}

const char *est_hold_basename() { return ""; }
