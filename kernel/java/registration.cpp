#include "kernel/java/registration.h"

#include "kernel/data/data_hooks.h"
#include "kernel/java/javacall.h"

void java_register()
{
    data_hook.discard_java = [] { javacall_discard(); };
}
