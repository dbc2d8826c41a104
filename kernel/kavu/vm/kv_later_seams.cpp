// Stand-ins for definitions: see the header.
#include "kernel/kavu/vm/kv_later_seams.h"

#include <cstring>

#include "kernel/kavu/vm/kv_value.h"

bool kvc_new_function_symbol(const char *name, const int32_t *words, size_t n)
{
    KavuValue *f = kv_new_function(nullptr, name, nullptr, n * 4);
    if (!f) return false;
    std::memcpy(f->data, words, n * 4);
    f->rows = static_cast<int64_t>(n);
    f->cols = 0;    // transmorphic
    f->eltype = 0;  // matrix
    return true;
}
