// The matrix area's hooks, set by the areas above; see matrix_hooks.h.
#include "kernel/matrix/matrix_hooks.h"

matrix_hooks matrix_hook{};
