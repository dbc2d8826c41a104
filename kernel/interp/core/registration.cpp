#include "kernel/interp/core/registration.h"

#include "kernel/interp/core/kernel_startup.h"

void core_register()
{
    core_startup_register();
}
