// Value records, pools and the symbol lists: see the header.
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_class.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/output/text/disp.h"

kv_pools kv_pool;
int64_t m_albytes = 0;
int32_t kv_generation = 2;
int32_t kv_stmt_level = 0;

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;

bool is_container(int16_t t) { return t == KV_POINTER || t == KV_STRUCT || t == KV_CLASS; }

int64_t elements(const KavuValue *v) { return v->rows * v->cols; }

// Gives a record back: to the header pool while it has room, else to the
// named-object store.
void record_give(KavuValue *v)
{
    if (kv_pool.headers_n < KV_HEADER_POOL_CAP) {
        v->pool = KV_POOL_FREE;
        v->data = nullptr;
        v->name = nullptr;
        kv_pool.headers[kv_pool.headers_n++] = v;
        return;
    }
    nobj_free(v);
}

void free_strings(KavuValue *v)
{
    if (!v->data) return;
    void **el = static_cast<void **>(v->data);
    for (int64_t i = 0, n = elements(v); i < n; ++i) {
        mem_free(el[i]);
        el[i] = nullptr;
    }
}

// Steps shared by kv_free_value and kv_free_container once the elements
// are gone: the data block, the name block, the record.
void free_rest(KavuValue *v)
{
    if (v->data) kv_block_give(v->data, v->bytes);
    v->data = nullptr;
    v->bytes = 0;
    mem_free(v->name);
    v->name = nullptr;
    record_give(v);
}

// Releases every element of a pointer, struct or class value while the
// container is guarded against being freed again through a cycle. An
// element that was the last reference to a container of its own is freed
// the same way, its elements first and its record after them, but through
// a list of containers being emptied rather than by recursion: a linked
// list a million links long goes without a million nested calls.
void release_elements(KavuValue *v)
{
    struct emptying {
        KavuValue *c;
        int64_t next;
    };
    std::vector<emptying> todo;
    todo.push_back({v, 0});
    while (!todo.empty()) {
        emptying &t = todo.back();
        KavuValue *c = t.c;
        KavuValue **el = static_cast<KavuValue **>(c->data);
        const int64_t n = el ? elements(c) : 0;
        KavuValue *e = nullptr;
        while (t.next < n && !e) {
            e = el[t.next];
            el[t.next++] = nullptr;
        }
        if (!e) {
            todo.pop_back();
            if (c != v) free_rest(c);
            continue;
        }
        if (kv_release_short(e)) continue;
        if (kv_is_function(e) || e->pool == KV_POOL_FREE || !is_container(e->eltype) || e->view != 0) {
            kv_free_by_kind(e);
            continue;
        }
        // What kv_free_value does with a container, its elements left to
        // this loop (t may move as the list grows).
        if (e->eltype == KV_CLASS) kv_class_run_destructors(e);
        e->refcount = KV_REF_GUARD;
        todo.push_back({e, 0});
    }
}

bool name_matches(const KavuValue *f, const char *name, const char *subname)
{
    return f->name && std::strcmp(f->name->name, name) == 0 && std::strcmp(f->name->subname, subname) == 0;
}

KavuValue *search_functions(const char *objname, bool member, const char *name, const char *subname)
{
    void *p = nobj_find_payload(objname, KV_KIND_FUNCTION);
    for (; p; p = nobj_next_same(p)) {
        KavuValue *f = static_cast<KavuValue *>(p);
        if (f->name && (f->name->member != 0) == member && name_matches(f, name, subname)) return f;
    }
    return nullptr;
}

KavuValue *find_named(const char *name, bool any_level)
{
    for (nobj_rec *r = nobj_tables.kind_heads[KV_KIND_VALUE]; r; r = r->kind_next) {
        KavuValue *v = static_cast<KavuValue *>(nobj_payload(r));
        if (v->pool == KV_POOL_FREE || !v->name) continue;
        if (v->level != -1 && !(any_level && v->level == 0)) continue;
        if (std::strcmp(v->name->name, name) == 0) return v;
    }
    return nullptr;
}

}  // namespace

namespace {

// The last large data block freed while a statement runs, kept for the
// next block of the same size: a loop that replaces a large value
// (z = x :+ y run again) then writes its result into pages already mapped
// instead of mapping and faulting in fresh ones. At most one block is
// kept, and only until the outermost statement ends.
struct {
    void *block = nullptr;
    uint64_t bytes = 0;
} large_cache;

}  // namespace

void *kv_block_take(uint64_t n)
{
    if (n == 8 && kv_pool.scalars_n > 0) return kv_pool.scalars[--kv_pool.scalars_n];
    if (n >= KV_LARGE_BLOCK && large_cache.block && large_cache.bytes == n) {
        void *b = large_cache.block;
        large_cache.block = nullptr;
        large_cache.bytes = 0;
        return b;
    }
    if (n > SIZE_MAX - MEM_HEADER_SIZE) return nullptr;
    return mem_alloc(static_cast<size_t>(n));
}

void kv_block_give(void *block, uint64_t n)
{
    if (!block) return;
    if (n == 8 && kv_pool.scalars_n < KV_SCALAR_POOL_CAP) {
        kv_pool.scalars[kv_pool.scalars_n++] = block;
        return;
    }
    if (n >= KV_LARGE_BLOCK && kv_stmt_level > 0) {
        mem_free(large_cache.block);
        large_cache.block = block;
        large_cache.bytes = n;
        return;
    }
    mem_free(block);
}

KavuValue *kv_value_alloc(int32_t level, uint64_t bytes)
{
    KavuValue *v;
    if (kv_pool.headers_n > 0) {
        v = kv_pool.headers[--kv_pool.headers_n];
    } else {
        v = static_cast<KavuValue *>(nobj_alloc("", KV_KIND_VALUE, 0, sizeof(KavuValue)));
        if (!v) return nullptr;
        std::memset(v, 0, sizeof *v);
    }
    v->bytes = bytes;
    v->name = nullptr;
    v->level = level;
    v->pool = KV_POOL_USED;
    v->refcount = level == -1 ? 1 : 0;
    v->no_destructor = 0;
    v->data = kv_block_take(bytes);
    if (!v->data) {
        v->bytes = 0;
        record_give(v);
        return nullptr;
    }
    return v;
}

void kv_free_container(KavuValue *v)
{
    v->refcount = KV_REF_GUARD;
    release_elements(v);
    free_rest(v);
}

void kv_free_value(KavuValue *v)
{
    if (!v || v->pool == KV_POOL_FREE) return;
    if (is_container(v->eltype) && v->view == 0) {
        if (v->eltype == KV_CLASS) kv_class_run_destructors(v);
        kv_free_container(v);
        return;
    }
    if (v->view == 0 && v->eltype == KV_STRING) free_strings(v);
    kv_view_release_ops(v);
    free_rest(v);
}

void kv_free_function(KavuValue *v)
{
    if (!v) return;
    if (v->cols == -2 && v->data) {
        // A class definition holds its static variables and caches.
        v->refcount = KV_REF_GUARD;
        kv_classdef_free_parts(v);
    }
    if (v->view) m_albytes -= static_cast<int64_t>(v->bytes);
    mem_free(v->name);
    mem_free(v->data);
    v->name = nullptr;
    v->data = nullptr;
    nobj_free(v);
}

void kv_free_by_kind(KavuValue *v)
{
    if (kv_is_function(v))
        kv_free_function(v);
    else
        kv_free_value(v);
}

bool kv_value_realloc(KavuValue *v, uint64_t n)
{
    if (v->view == 0 && v->data) {
        if (is_container(v->eltype)) {
            const int32_t r = v->refcount;
            v->refcount = KV_REF_GUARD;
            release_elements(v);
            const int64_t left = static_cast<int64_t>(v->refcount) - KV_REF_GUARD + r;
            v->refcount = left < 0 ? 0 : static_cast<int32_t>(left);
        } else if (v->eltype == KV_STRING) {
            free_strings(v);
        }
    }
    if (n == v->bytes && v->data) return false;
    kv_block_give(v->data, v->bytes);
    v->data = nullptr;
    v->bytes = 0;
    v->data = kv_block_take(n);
    if (!v->data) return true;
    v->bytes = n;
    return false;
}

void kv_drop_kept_block()
{
    mem_free(large_cache.block);
    large_cache.block = nullptr;
    large_cache.bytes = 0;
}

void kv_flush_pools()
{
    if (kv_stmt_level != 0) return;
    while (kv_pool.headers_n > 0) nobj_free(kv_pool.headers[--kv_pool.headers_n]);
    while (kv_pool.scalars_n > 0) mem_free(kv_pool.scalars[--kv_pool.scalars_n]);
    kv_drop_kept_block();
}

void kv_set_name(KavuValue *v, const char *name)
{
    if (!v->name) {
        v->name = static_cast<KavuNameBlock *>(mem_alloc(sizeof(KavuNameBlock)));
        if (!v->name) return;
        std::memset(v->name, 0, sizeof(KavuNameBlock));
    }
    std::snprintf(v->name->name, sizeof v->name->name, "%s", name ? name : "");
}

KavuValue *kv_new_function(const char *scope, const char *name, const char *subname, uint64_t bytes)
{
    const bool member = scope && *scope;
    KavuValue *f = static_cast<KavuValue *>(
        nobj_alloc(member ? scope : name, KV_KIND_FUNCTION, 0, sizeof(KavuValue)));
    if (!f) return nullptr;
    std::memset(f, 0, sizeof *f);
    f->data = bytes > SIZE_MAX - MEM_HEADER_SIZE ? nullptr : mem_alloc(static_cast<size_t>(bytes));
    f->name = static_cast<KavuNameBlock *>(mem_alloc(sizeof(KavuNameBlock)));
    if (!f->data || !f->name) {
        mem_free(f->data);
        mem_free(f->name);
        nobj_free(f);
        return nullptr;
    }
    std::memset(f->name, 0, sizeof(KavuNameBlock));
    f->name->stamp = kv_generation;
    std::snprintf(f->name->name, sizeof f->name->name, "%s", name);
    std::snprintf(f->name->subname, sizeof f->name->subname, "%s", subname ? subname : "");
    f->name->member = member ? 1 : 0;
    f->bytes = bytes;
    f->refcount = 1;
    f->level = -1;
    f->view = 0;
    f->pool = KV_POOL_USED;
    return f;
}

KavuValue *kv_find_function(const char *scope, const char *name, const char *subname)
{
    const char *sub = subname ? subname : "";
    const char *nm = name ? name : "";
    if (scope && *scope) {
        if (KavuValue *f = search_functions(scope, true, nm, sub)) return f;
    }
    return search_functions(nm, false, nm, sub);
}

KavuValue *kv_find_scoped(const char *scope, const char *name, const char *subname)
{
    if (!scope || !*scope) return nullptr;
    return search_functions(scope, true, name ? name : "", subname ? subname : "");
}

const char *kv_scope()
{
    // Code of a function private to an ado-file looks in that file's scope
    // (the name its record is filed under); other code in the scope of the
    // ado-file being run, if any.
    if (kv_vm.cur_fn && kv_vm.cur_fn->name && kv_vm.cur_fn->name->member) return nobj_record(kv_vm.cur_fn)->name;
    return interp.program_scope;
}

KavuValue *kv_find_global(const char *name) { return find_named(name, false); }
KavuValue *kv_find_global_any(const char *name) { return find_named(name, true); }

KavuValue *kv_next_global(KavuValue *v)
{
    nobj_rec *r = v ? nobj_record(v)->kind_next : nobj_tables.kind_heads[KV_KIND_VALUE];
    for (; r; r = r->kind_next) {
        KavuValue *x = static_cast<KavuValue *>(nobj_payload(r));
        if (x->pool != KV_POOL_FREE) return x;
    }
    return nullptr;
}

bool kv_any_objects()
{
    // Functions of a scope (defined inside an ado-file) go with their scope and
    // do not count; any other function, or any value record in use, does.
    for (nobj_rec *r = nobj_tables.kind_heads[KV_KIND_FUNCTION]; r; r = r->kind_next) {
        const KavuValue *f = static_cast<const KavuValue *>(nobj_payload(r));
        if (!(f->name && f->name->member)) return true;
    }
    if (kv_next_global(nullptr)) return true;
    kv_flush_pools();
    return false;
}

void kv_memory_dump()
{
    disp_text_at(LEVEL_TEXT, "al      key     ukey  name               len typ lvl     u1     u2 cu2 cu3  lc\n");
    auto line = [](KavuValue *v) {
        char buf[400];
        std::string nm = v->name ? std::string("'") + v->name->name + "'" : "''";
        std::snprintf(buf, sizeof buf, "%2d %8llx %8llx %-14s %8lld %3d %3d %6lld %6lld %3d %3d %3d\n", v->pool,
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v)),
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v->data)), nm.c_str(),
                      static_cast<long long>(v->bytes), nobj_record(v)->kind, v->level,
                      static_cast<long long>(v->rows), static_cast<long long>(v->cols), v->eltype, v->view,
                      v->refcount);
        disp_text_at(LEVEL_TEXT, buf);
    };
    int64_t sum = 0;
    for (nobj_rec *r = nobj_tables.kind_heads[KV_KIND_FUNCTION]; r; r = r->kind_next) {
        KavuValue *f = static_cast<KavuValue *>(nobj_payload(r));
        line(f);
        if (f->view) sum += static_cast<int64_t>(f->bytes);
    }
    for (KavuValue *v = kv_next_global(nullptr); v; v = kv_next_global(v)) line(v);
    char buf[120];
    std::snprintf(buf, sizeof buf, "%lld scalars free\n%lld headers free\n",
                  static_cast<long long>(kv_pool.scalars_n), static_cast<long long>(kv_pool.headers_n));
    disp_text_at(LEVEL_TEXT, buf);
    if (sum == m_albytes) {
        std::snprintf(buf, sizeof buf, "m_albytes = %lld verified\n", static_cast<long long>(m_albytes));
        disp_text_at(LEVEL_TEXT, buf);
    } else {
        std::snprintf(buf, sizeof buf, "m_albytes = %lld  actual = %lld; reset\n",
                      static_cast<long long>(m_albytes), static_cast<long long>(sum));
        disp_text_at(LEVEL_ERROR, buf);
        m_albytes = sum;
    }
}
