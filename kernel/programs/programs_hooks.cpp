#include "kernel/programs/programs_hooks.h"

programs_hooks programs_hook;

void programs_java_discard()
{
    if (programs_hook.java_discard) programs_hook.java_discard();
}

void programs_observation_base()
{
    if (programs_hook.observation_base) programs_hook.observation_base();
}
