// Clearing Kavu memory: see the header.
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/docs/pdf/pdf_doc.h"
#include "kernel/kavu/vm/kv_class.h"

#include <vector>

#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_files.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

KavuValue *first_function()
{
    nobj_rec *r = nobj_tables.kind_heads[KV_KIND_FUNCTION];
    return r ? static_cast<KavuValue *>(nobj_payload(r)) : nullptr;
}

KavuValue *next_function(KavuValue *f)
{
    nobj_rec *r = nobj_record(f)->kind_next;
    return r ? static_cast<KavuValue *>(nobj_payload(r)) : nullptr;
}

bool private_to_ado(const KavuValue *f) { return f->name && f->name->member; }

}  // namespace

bool kv_on_stack(const KavuValue *v)
{
    if (kv_stmt_level == 0 || !kv_vm.stack) return false;
    for (KavuValue **p = kv_vm.stack + 1; p <= kv_vm.top; ++p)
        if (*p == v) return true;
    return false;
}

bool kv_drop_named(KavuValue *v)
{
    if (v->level >= 1 || !v->name || !v->name->name[0]) return false;
    if (v->refcount <= 1) {
        if (kv_is_function(v))
            kv_free_function(v);
        else
            kv_free_value(v);
        return true;
    }
    --v->refcount;
    v->name->name[0] = '\0';
    if (kv_is_function(v)) nobj_rename(v, "");
    return false;
}

void kv_clear_all()
{
    // Globals that may go; the walk starts again after each one freed.
    for (KavuValue *v = kv_next_global(nullptr); v;) {
        const bool may = v->name && v->name->name[0] && v->level < 1 && !kv_on_stack(v);
        if (may && kv_drop_named(v)) {
            v = kv_next_global(nullptr);
            continue;
        }
        v = kv_next_global(v);
    }
    for (KavuValue *f = first_function(); f;) {
        KavuValue *next = next_function(f);
        if (!private_to_ado(f) && f->refcount == 1) kv_free_function(f);
        f = next;
    }
    // Files opened by the statements that ran at this level or inside it:
    // clearing at the prompt closes every file a statement left open, while
    // a clear run from a statement keeps the files of the statements around
    // it.
    kv_files_close_from_level(kv_stmt_level);
    pdfd_close_all();
    if (kv_stmt_level == 0) {
        // Everything goes: references between the values are cut first, so
        // that no value is released after it was freed.
        for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v))
            if ((v->eltype == KV_POINTER || v->eltype == KV_STRUCT || v->eltype == KV_CLASS) && v->view == 0)
                kv_zero_ptrs(v);
        for (KavuValue *f = first_function(); f; f = next_function(f))
            if (!private_to_ado(f)) kv_classdef_forget_parts(f);
        for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(nullptr)) kv_free_value(v);
        for (KavuValue *f = first_function(); f;) {
            KavuValue *next = next_function(f);
            if (!private_to_ado(f)) kv_free_function(f);
            f = next;
        }
        kv_flush_pools();
    }
}

void kv_clear_autoloaded()
{
    for (KavuValue *f = first_function(); f;) {
        KavuValue *next = next_function(f);
        if (f->view && f->refcount == 1) kv_free_function(f);
        f = next;
    }
}

void kv_scope_functions(const char *scope, void (*each)(void *ctx, const char *fn, int64_t bytes), void *ctx)
{
    if (!scope || !*scope) return;
    for (void *p = nobj_find_payload(scope, KV_KIND_FUNCTION); p; p = nobj_next_same(p)) {
        const KavuValue *f = static_cast<const KavuValue *>(p);
        if (!private_to_ado(f) || !f->name->name[0]) continue;
        each(ctx, f->name->name, static_cast<int64_t>(nobj_record(p)->length) + static_cast<int64_t>(f->bytes));
    }
}

void kv_drop_scope_functions(const char *scope)
{
    // While Kavu code runs, its call chain may hold any function: they stay.
    if (!scope || !*scope || kv_stmt_level != 0) return;
    std::vector<KavuValue *> found;
    for (void *p = nobj_find_payload(scope, KV_KIND_FUNCTION); p; p = nobj_next_same(p)) {
        KavuValue *f = static_cast<KavuValue *>(p);
        if (private_to_ado(f) && f->name->name[0]) found.push_back(f);
    }
    for (KavuValue *f : found) kv_drop_named(f);
}
