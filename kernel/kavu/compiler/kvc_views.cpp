// Renumbering of view columns after a dropped variable: see the header.
#include "kernel/kavu/compiler/kvc_views.h"

#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/interp/parse/fv/fvlist.h"

namespace {

// A variable number of a descriptor record after variable k was dropped
// (0, the constant, and -1, no variable, stay).
void renumber(int32_t *var, int k)
{
    if (*var == k)
        *var = -1;
    else if (*var > k)
        --*var;
}

void renumber_descriptor(KavuValue *v, int k)
{
    // For these kinds the data begins with a pointer to the descriptor, not with column entries.
    const kv_view_ops *d = *static_cast<kv_view_ops *const *>(v->data);
    if (!d || !d->fv) return;
    fvlist *fv = d->fv;
    for (int32_t i = 0; i < fv->n_svars; ++i)
        if (fv_svar *s = fv->svars[i]) {
            // Each record carries two variable numbers and both must follow the drop. With k = 3,
            // a 5 becomes 4, a 3 becomes -1, and 2 stays.
            renumber(&s->var, k);
            renumber(&s->var_base, k);
        }
    for (int32_t i = 0; i < fv->n_fvars; ++i)
        if (fv_fvar *f = fv->fvars[i]) {
            renumber(&f->var, k);
            renumber(&f->var_base, k);
        }
}

}  // namespace

void kv_views_drop_var(int k)
{
    if (k < 1) return;
    const uint32_t dropped = static_cast<uint32_t>(k);
    for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v)) {
        if (v->level != -1 || !v->data) continue;
        if (v->view == 3 || v->view == 4) {
            renumber_descriptor(v, k);
            continue;
        }
        if (v->view != 1 && v->view != 2) continue;
        uint64_t *entries = static_cast<uint64_t *>(v->data);
        for (int64_t j = 0; j < v->cols; ++j) {
            // The low 32 bits of an entry hold the variable number; the high 32 bits are put back
            // unchanged below.
            const uint32_t var = static_cast<uint32_t>(entries[j]);
            // KV_VIEW_NO_VAR is the largest 32-bit value, so without its own test it would pass as
            // a number above the dropped one and be decremented into a seemingly real variable.
            if (var == KV_VIEW_NO_VAR || var < dropped) continue;
            const uint32_t now = var == dropped ? KV_VIEW_NO_VAR : var - 1;
            entries[j] = (entries[j] & 0xFFFFFFFF00000000ull) | now;
        }
    }
}

namespace {

bool any_global_view()
{
    for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v))
        if (v->level == -1 && v->data && v->view >= 1 && v->view <= 4) return true;
    return false;
}

}  // namespace

void kv_views_drop_marked(const uint8_t *marks, uint32_t K)
{
    // One scan up front spares a walk over all globals for every dropped variable when there is no
    // view to renumber.
    if (!marks || !any_global_view()) return;
    // Highest first, so that every lower number still names its variable.
    for (uint32_t v = K; v >= 1; --v)
        if (marks[v - 1]) kv_views_drop_var(static_cast<int>(v));
}

void kv_views_drop_after(uint32_t k, uint32_t K)
{
    if (k >= K || !any_global_view()) return;
    // Runs downwards for the same reason as the marked form: k = 2 and K = 5 drops 5, 4, then 3.
    for (uint32_t v = K; v > k; --v) kv_views_drop_var(static_cast<int>(v));
}
