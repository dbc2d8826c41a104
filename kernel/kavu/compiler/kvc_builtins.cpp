// The built-in lookup: see the header.
#include "kernel/kavu/compiler/kvc_builtins.h"

#include <cstring>

int kvc_find_builtin(const char *name, int version)
{
    for (int i = 0; kvc_builtin_table[i].name[0]; ++i) {
        if (std::strcmp(kvc_builtin_table[i].name, name) != 0) continue;
        if (std::strcmp(name, "Binomial") == 0 && version > 1000) return -1;
        if (version >= 1000) return i;
        // Older code meant the other date(): the row after the first one.
        if (kvc_builtin_table[i].id == 368) return i + 1;
        return i;
    }
    return -1;
}
