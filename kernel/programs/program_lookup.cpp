// Program-side services of the executor that belong to later subsystems:
// the update check and the window title.
#include "kernel/programs/program_lookup.h"

void update_check_prompt(int *shown)
{
    // The terminal host does not check for updates at start.
    if (shown)
        *shown = 0;
}

void window_title_update(int force)
{
    // The terminal host has no main window title.
    (void)force;
}
