// Renumbering of view columns after a dropped variable: see the header.
#include "kernel/kavu/compiler/kvc_views.h"

#include "kernel/kavu/vm/kv_value.h"

void kv_views_drop_var(int k)
{
    if (k < 1) return;
    const uint32_t dropped = static_cast<uint32_t>(k);
    for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v)) {
        if (v->level != -1 || (v->view != 1 && v->view != 2) || !v->data) continue;
        uint64_t *entries = static_cast<uint64_t *>(v->data);
        for (int64_t j = 0; j < v->cols; ++j) {
            const uint32_t var = static_cast<uint32_t>(entries[j]);
            if (var == KV_VIEW_NO_VAR || var < dropped) continue;
            const uint32_t now = var == dropped ? KV_VIEW_NO_VAR : var - 1;
            entries[j] = (entries[j] & 0xFFFFFFFF00000000ull) | now;
        }
    }
}
