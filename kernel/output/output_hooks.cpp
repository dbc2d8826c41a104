// The output layer's hooks, filled by the registration of the areas above.
#include "kernel/output/output_hooks.h"

int output_no_pump(int32_t)
{
    return 0;
}

output_hooks output_hook;
