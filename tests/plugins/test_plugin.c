/* A tiny native plug-in for the loader's tests: pginit reports the
   interface version it was built with (major in the low 16 bits, minor in
   the high 16 bits) and keeps the callback table's address. */
#include <stdint.h>

static void *callbacks;

int32_t pginit(void *table)
{
    callbacks = table;
    return (int32_t)(PLUGIN_VERSION);
}

int korva_entry(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    return callbacks ? 0 : 1;
}
