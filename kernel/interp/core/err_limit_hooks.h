// The dataset's limits that the notes after "no room to add more
// variables" (900) and "no room to add more observations" (901) name. The
// dataset store sits above the core and sets them when it registers; a
// null limit counts as 0.
#pragma once
#include <cstdint>

struct err_limit_hooks {
    // The most variables, and the most observations plus one, the dataset
    // may have.
    uint64_t (*vars_max)();
    uint64_t (*obs_max)();
};
extern err_limit_hooks err_limit_hook;
