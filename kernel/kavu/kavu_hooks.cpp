/*
 * Forwards refresh calls through a record that starts zeroed, hence null.
 */
#include "kernel/kavu/kavu_hooks.h"

kavu_hooks kavu_hook;

void kavu_full_refresh()
{
    if (kavu_hook.full_refresh) kavu_hook.full_refresh();
}
