/*
 * Holds the one hook table, whose entries are null until its owner sets them, and forwards
 * variable drops through it.
 */
#include "kernel/data/store/dsa_views.h"

dsa_view_hooks dsa_view_hook;

void dsa_views_drop_var(int k)
{
    if (dsa_view_hook.drop_var) dsa_view_hook.drop_var(k);
}

void dsa_views_drop_marked(const uint8_t *marks, uint32_t K)
{
    if (dsa_view_hook.drop_marked) dsa_view_hook.drop_marked(marks, K);
}

void dsa_views_drop_after(uint32_t k, uint32_t K)
{
    if (dsa_view_hook.drop_after) dsa_view_hook.drop_after(k, K);
}
