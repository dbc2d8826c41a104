#include "kernel/java/registration.h"

#include "kernel/java/javacall.h"
#include "kernel/programs/programs_hooks.h"

void java_register()
{
    programs_hook.java_discard = [] { javacall_discard(); };
}
