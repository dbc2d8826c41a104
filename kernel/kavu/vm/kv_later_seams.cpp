// Stand-ins for views and definitions: see the header.
#include "kernel/kavu/vm/kv_later_seams.h"

#include <cstring>

#include "kernel/expr/math_elem.h"
#include "kernel/kavu/vm/kv_value.h"

double kv_view_get(const KavuValue *, int64_t, int64_t) { return MATH_MISSING; }
void kv_view_put(KavuValue *, int64_t, int64_t, double) {}
const char *kv_sview_get_at(const KavuValue *, int64_t, int64_t) { return ""; }
