// Neighbouring services of the do-file runner, as they answer while their
// subsystems are absent.
#include "kernel/interp/do_neighbours.h"

int32_t preserve_level()
{
    // preserve does not exist in this build, so no unit ever preserved.
    return 0;
}

int preserve_restore(int flag)
{
    (void)flag;
    return 0;
}
