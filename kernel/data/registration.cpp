#include "kernel/data/registration.h"

#include "kernel/data/discard_all.h"
#include "kernel/data/show/display_cmd.h"
#include "kernel/programs/programs_hooks.h"

void data_register()
{
    programs_hook.discard_all = discard_all;
    programs_hook.observation_base = display_observation_base;
}
