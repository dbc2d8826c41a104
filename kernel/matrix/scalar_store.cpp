/*
 * Stores a number as a named scalar, overwriting a numeric one in place, or allocating a new one
 * once a string scalar or global matrix of that name is gone.
 */
#include "kernel/matrix/scalar_store.h"

#include <cstring>

#include "kernel/interp/nobj_store.h"
#include "kernel/matrix/mat_store.h"

int scalar_define_num(const char *name, double value)
{
    int32_t attribute = 0;
    void *p = nobj_find(name, NOBJ_SCALAR, &attribute);
    if (p && attribute == 0) {
        std::memcpy(p, &value, sizeof value);
        return 0;
    }
    if (p) {
        nobj_free(p);
    } else {
        // The current class is saved around the drop, so the caller finds it unchanged.
        const int32_t cls = matst.matrix_class;
        mat_drop_global(name);
        matst.matrix_class = cls;
    }
    p = nobj_alloc(name, NOBJ_SCALAR, 0, sizeof value);
    if (!p) return 950;
    std::memcpy(p, &value, sizeof value);
    return 0;
}
