// The desktop's entries to the program's start.
#include "include/korva/host/startup.h"

#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/settings/startup_levels.h"
#include "kernel/winhost/window/kernel_main.h"

int host_start_kernel(int argc, char **argv) { return kernel_main(argc, argv); }

bool host_start_switches_batch(int count, const char *const *switches)
{
    kernel_switches sw;
    for (int i = 0; i < count; ++i)
        kernel_switch(switches[i], &sw);
    return sw.batch != 0;
}

void host_start_level_hook(void (*level)(int)) { startup_hook.host_level = level; }
