/*
 * Wraps the C library's environment calls; setting a variable replaces its existing value.
 */
#include "platform/env.h"

#include <cstdlib>

const char *plat_env_get(const char *name)
{
    return name ? std::getenv(name) : nullptr;
}

int plat_env_set(const char *name, const char *value)
{
    return setenv(name, value, 1) == 0 ? 0 : -1;
}

void plat_env_unset(const char *name)
{
    unsetenv(name);
}
