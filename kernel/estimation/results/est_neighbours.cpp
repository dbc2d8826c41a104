/*
 * The one function accepts a variable position and ignores it.
 */
#include "kernel/estimation/results/est_neighbours.h"

void kv_views_drop_var(int position)
{
    (void)position;
}
