// Program-side services of the executor that belong to later subsystems:
// the window title.
#include "kernel/programs/store/program_lookup.h"

void window_title_update(int force)
{
    // The terminal host has no main window title.
    (void)force;
}
