// External globals by name: crexternal makes a global (a real 0 x 0) and
// hands back a pointer to it, findexternal finds a global or, for
// "name()", a function, rmexternal drops a global (one still pointed to
// loses its name and lives on until its last pointer goes), direxternal
// lists the globals whose names match a pattern, and nameexternal names
// what a pointer points to.
#include <cstring>
#include <string>

#include "kernel/expr/strings/str_names.h"
#include "kernel/interp/core/names.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_clear.h"

namespace {

// A name argument: a matrix (3102), of strings (3254), 1 x 1 (3204); a
// view gives the text of its first cell.
int name_arg(int32_t n, std::string *out)
{
    const KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (v->view) {
        *out = kv_sview_get_at(v, 0, 0);
    } else {
        const void *e = static_cast<void *const *>(v->data)[0];
        *out = std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
    }
    out->resize(std::strlen(out->c_str()));
    return 0;
}

// 3300 for a name with a blank or one name_check refuses.
int valid_name(const std::string &name)
{
    if (name.find(' ') != std::string::npos) return 3300;
    return name_check(name.c_str(), false) ? 3300 : 0;
}

// The success exit with a pointer to target (null for none).
void give_pointer(int32_t n, KavuValue *target)
{
    KavuValue *p = kv_new_matrix(KV_POINTER, 1, 1);
    if (!p) return;
    kv_set_ptr(static_cast<KavuValue **>(p->data), 0, target);
    kv_builtin_return(n, p);
}

void kbi_nameexternal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "nameexternal()";
    const KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (v->eltype != KV_POINTER) return kbi_fail(3257);
    if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    const KavuValue *t = static_cast<KavuValue *const *>(v->data)[0];
    std::string name;
    if (t && t->name) {
        name = t->name->name;
        if (kv_is_function(t)) name += "()";
    }
    kbi_return_text(n, name.data(), name.size());
}

void kbi_findexternal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "findexternal()";
    std::string name;
    if (int rc = name_arg(n, &name)) return kbi_fail(rc);
    const bool function = name.size() >= 3 && name.size() <= 130 && name.compare(name.size() - 2, 2, "()") == 0;
    if (function) name.resize(name.size() - 2);
    if (int rc = valid_name(name)) return kbi_fail(rc);
    // A function not in memory is looked for along the ado path and in the
    // libraries, and loaded, as a call of it would.
    give_pointer(n, function ? kv_find_or_load(kv_scope(), name.c_str(), nullptr) : kv_find_global(name.c_str()));
}

void kbi_crexternal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "crexternal()";
    std::string name;
    if (int rc = name_arg(n, &name)) return kbi_fail(rc);
    if (int rc = valid_name(name)) return kbi_fail(rc);
    if (kv_find_global(name.c_str())) return give_pointer(n, nullptr);
    KavuValue *g = kv_new_named(name.c_str(), KV_REAL, 0, 0);
    if (!g) return;
    // A global, with the one reference the list of globals holds.
    g->level = -1;
    g->refcount = 1;
    give_pointer(n, g);
}

void kbi_rmexternal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "rmexternal()";
    std::string name;
    if (int rc = name_arg(n, &name)) return kbi_fail(rc);
    if (int rc = valid_name(name)) return kbi_fail(rc);
    if (KavuValue *g = kv_find_global(name.c_str())) kv_drop_named(g);
    kbi_return_empty(n);
}

void kbi_direxternal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "direxternal()";
    const KavuValue *v = kv_arg(n, 1);
    if (int rc = kbi_need_value(v)) return kbi_fail(rc);
    if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    if (int rc = kbi_need_string(v)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(v)) return kbi_fail(rc);
    const void *e = static_cast<void *const *>(v->data)[0];
    const char *pat = kv_str_bytes(e);
    const int64_t plen = kv_str_len(e);
    auto matches = [&](const KavuValue *g) {
        if (g->level != -1 || !g->name || !g->name->name[0]) return false;
        const char *s = g->name->name;
        return ustr_wildcard_match(s, static_cast<int64_t>(std::strlen(s)), pat, plen);
    };
    uint64_t count = 0;
    for (KavuValue *g = kv_next_global(nullptr); g; g = kv_next_global(g))
        if (matches(g)) ++count;
    KavuValue *out = kv_new_matrix(KV_STRING, count, 1);
    if (!out) return;
    int64_t k = 0;
    for (KavuValue *g = kv_next_global(nullptr); g && k < static_cast<int64_t>(count); g = kv_next_global(g)) {
        if (!matches(g)) continue;
        const char *s = g->name->name;
        if (kv_str_set(static_cast<void **>(out->data), k++, s, static_cast<int32_t>(std::strlen(s)))) {
            kv_free_value(out);
            return;
        }
    }
    kv_builtin_return(n, out);
}

}  // namespace

const KavuBuiltinImpl kbi_family_externals[] = {
    {"nameexternal", kbi_nameexternal, 1, 1},
    {"findexternal", kbi_findexternal, 1, 1},
    {"crexternal", kbi_crexternal, 1, 1},
    {"rmexternal", kbi_rmexternal, 1, 1},
    {"direxternal", kbi_direxternal, 1, 1},
    {nullptr, nullptr},
};
