// The process environment.
#pragma once

// The value of an environment variable, or null when it is unset.
const char *plat_env_get(const char *name);
// Sets an environment variable; 0, or -1 when the system refuses.
int plat_env_set(const char *name, const char *value);
// Removes an environment variable.
void plat_env_unset(const char *name);
