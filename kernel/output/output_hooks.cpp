// The output layer's hooks, filled by the registration of the areas above.
#include "kernel/output/output_hooks.h"

output_hooks output_hook;
