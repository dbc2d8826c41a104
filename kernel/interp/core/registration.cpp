/*
 * Runs the core's start-up registration, then stores win_pump_pending in the output layer's hook.
 */
#include "kernel/interp/core/registration.h"

#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/output/output_hooks.h"

void core_register()
{
    core_startup_register();
    output_hook.pump_pending = win_pump_pending;
}
