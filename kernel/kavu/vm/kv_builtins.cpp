// The built-in dispatch table, filled from the families of handlers, and
// the handler helpers: see the header.
#include "kernel/kavu/vm/kv_builtins.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/strl_gso.h"
#include "kernel/kavu/compiler/kvc_builtins.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

void unallocated_builtin(int32_t, int32_t) { kv_vm.error_word = 3996; }

void unassigned(int32_t, int32_t) { kv_vm.error_word = 3997; }

void unallocated_function(int32_t, int32_t)
{
    kv_vm.running_builtin = "null()";
    kv_vm.error_word = 3995;
}

struct dispatch_table {
    std::vector<kv_builtin_handler> fn;
    std::vector<int16_t> min_args, max_args;  // -1: the handler checks
    std::vector<std::string> shown;           // "name()" of rows with counts
    const char *unknown = nullptr;
};

// Every row of the name table with the family row's name gets its handler.
void fill_family(dispatch_table &t, const KavuBuiltinImpl *rows)
{
    for (const KavuBuiltinImpl *r = rows; r->name; ++r) {
        bool found = false;
        for (int i = 0; i < kvc_builtin_count; ++i) {
            const KavuBuiltinEntry &e = kvc_builtin_table[i];
            if (std::strcmp(e.name, r->name) != 0) continue;
            if (e.id >= 0 && e.id < static_cast<int32_t>(t.fn.size())) {
                const size_t id = static_cast<size_t>(e.id);
                t.fn[id] = r->fn;
                t.min_args[id] = r->min_args;
                t.max_args[id] = r->max_args;
                t.shown[id] = std::string(r->name) + "()";
            }
            found = true;
        }
        if (!found && !t.unknown) t.unknown = r->name;
    }
}

dispatch_table &table()
{
    static dispatch_table t = [] {
        dispatch_table d;
        const size_t ids = static_cast<size_t>(kvc_builtin_max_id) + 1;
        d.fn.assign(ids, unallocated_builtin);
        d.min_args.assign(ids, -1);
        d.max_args.assign(ids, -1);
        d.shown.assign(ids, std::string());
        for (const KavuBuiltinImpl *const *f = kv_builtin_families; *f; ++f) fill_family(d, *f);
        for (int32_t id : {0, 319, 776})
            if (id <= kvc_builtin_max_id) d.fn[static_cast<size_t>(id)] = unassigned;
        for (int32_t id : {4, 229, 230})
            if (id <= kvc_builtin_max_id) d.fn[static_cast<size_t>(id)] = unallocated_function;
        return d;
    }();
    return t;
}

bool push_new(KavuValue *v)
{
    if (!v) return false;
    if (!kv_push(v)) {
        kv_free_value(v);
        return false;
    }
    return true;
}

}  // namespace

kv_builtin_handler kv_builtin_for(int32_t id)
{
    dispatch_table &t = table();
    if (id < 0 || id >= static_cast<int32_t>(t.fn.size())) return unallocated_builtin;
    return t.fn[static_cast<size_t>(id)];
}

bool kv_builtin_args_ok(int32_t id, int32_t n)
{
    dispatch_table &t = table();
    if (id < 0 || id >= static_cast<int32_t>(t.fn.size())) return true;
    const size_t i = static_cast<size_t>(id);
    if (t.min_args[i] < 0) return true;
    if (n >= t.min_args[i] && n <= t.max_args[i]) return true;
    kv_vm.running_builtin = t.shown[i].c_str();
    kv_vm.error_word = 3001;
    return false;
}

const char *kv_builtin_unknown_name() { return table().unknown; }

KavuValue *kv_arg(int32_t n, int32_t k) { return kv_vm.top[k - n]; }

bool kv_push_empty() { return push_new(kv_new_matrix(KV_REAL, 0, 0)); }

bool kv_push_real(double x) { return push_new(kv_new_real(x)); }

bool kv_push_string(const char *bytes, size_t length)
{
    KavuValue *v = kv_new_matrix(KV_STRING, 1, 1);
    if (!v) return false;
    if (length > 2147483646u) {
        kv_free_value(v);
        kv_vm.error_word = 3900;
        return false;
    }
    if (kv_str_set(static_cast<void **>(v->data), 0, bytes, static_cast<int32_t>(length))) {
        kv_free_value(v);
        return false;
    }
    return push_new(v);
}

bool kv_push_string_obj(const char *text) { return kv_push_string(text ? text : "", text ? std::strlen(text) : 0); }

bool kv_push_strl_part(gso_header *value, int64_t length)
{
    if (!value || gso_is_status(value)) return kv_push_string("", 0);
    const int64_t whole = gso_text_len(value->type, value->storlen);
    const int64_t take = length <= 0 || length >= whole ? whole : length;
    return kv_push_string(gso_data(value), static_cast<size_t>(take));
}

bool kv_builtin_return(int32_t n, KavuValue *result)
{
    // Hold the result while the arguments go: it may be one of them.
    ++result->refcount;
    for (int32_t i = 0; i < n; ++i) kv_pop_release();
    --result->refcount;
    kv_vm.running_builtin = nullptr;
    if (!kv_push(result)) {
        if (result->refcount == 0 && !result->name) kv_free_value(result);
        return false;
    }
    return true;
}
