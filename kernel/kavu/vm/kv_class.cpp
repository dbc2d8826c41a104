// Class instances: see the header.
#include "kernel/kavu/vm/kv_class.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/compiler/kvc_opcodes.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_struct.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Header words of class-definition code read here.
enum : int32_t {
    W_NAME = 3, W_HASH = 4, W_PARENT = 5, W_PARENT_HASH = 6, W_LEVEL = 7, W_SLOTS = 9, W_NSTATIC = 10,
    W_NFUNCS = 11, W_NVIRT = 12, W_SLOT_TABLE = 15, W_STATICS = 16, W_FUNCS = 17, W_VIRTS = 18, W_PREPARED = 20,
    W_PARENT_PTR = 21, W_HEADER = 23,
};
constexpr int KV_CLASS_CHAIN_MAX = 500;

// Definitions prepared in the running statement, to be unprepared at its
// end.
std::vector<KavuValue *> prepared_list;
int prepare_depth = 0;

int32_t *code(const KavuValue *def) { return static_cast<int32_t *>(def->data); }

bool inside(const KavuValue *def, int64_t pos, int64_t words = 1) { return pos >= 0 && pos + words <= def->rows; }

int32_t word(const KavuValue *def, int64_t i) { return inside(def, i) ? code(def)[i] : 0; }

const char *text_at(const KavuValue *def, int32_t pos)
{
    if (pos < W_HEADER || !inside(def, pos)) return "";
    const char *s = reinterpret_cast<const char *>(code(def) + pos);
    return memchr(s, 0, static_cast<size_t>(def->rows - pos) * 4) ? s : "";
}

KavuValue *cached_ptr(const KavuValue *def, int32_t at)
{
    KavuValue *p = nullptr;
    if (inside(def, at, 2)) std::memcpy(&p, code(def) + at, sizeof p);
    return p;
}

void set_cached_ptr(KavuValue *def, int32_t at, KavuValue *p)
{
    if (inside(def, at, 2)) std::memcpy(code(def) + at, &p, sizeof p);
}

// The default value of a slot or static variable whose type record is at
// position d; null for a classdef slot (filled by the caller) and on
// failure (error word set).
KavuValue *default_member(const KavuValue *def, int32_t d, int32_t *counter)
{
    if (!inside(def, d, 6)) {
        kv_vm.error_word = 3999;
        return nullptr;
    }
    const int32_t el = static_cast<int8_t>(code(def)[d + 1] & 0xff), org = code(def)[d + 2] & 0xff;
    if (el == -2) return nullptr;
    if (el < 0 || el > 7) {
        kv_vm.error_word = 3999;
        return nullptr;
    }
    return kv_default_value(el, org, text_at(def, code(def)[d + 5]), counter, true);
}

// Puts the definition and its ancestors' into their slots of inst.
void place_definitions(KavuValue *def, KavuValue *inst)
{
    int depth = 0;
    for (KavuValue *d = def; d && depth < KV_CLASS_CHAIN_MAX; d = cached_ptr(d, W_PARENT_PTR), ++depth) {
        const int32_t s = word(d, W_SLOTS);
        if (s >= 1 && s <= inst->rows) kv_set_ptr(static_cast<KavuValue **>(inst->data), s - 1, d);
    }
}

// A new instance of the prepared definition (no constructor run).
KavuValue *make_instance(KavuValue *def, int32_t *counter)
{
    if (++*counter > KV_CLASS_NEST_MAX) {
        --*counter;
        kv_vm.error_word = 3305;
        return nullptr;
    }
    const int32_t s = word(def, W_SLOTS), first = word(def, W_SLOT_TABLE);
    if (s < 1 || !inside(def, first, 5 * static_cast<int64_t>(s))) {
        --*counter;
        kv_vm.error_word = 3999;
        return nullptr;
    }
    KavuValue *inst = kv_new_matrix(KV_POINTER, static_cast<uint64_t>(s), 1);
    if (!inst) {
        --*counter;
        return nullptr;
    }
    for (int32_t i = 0; i < s; ++i) {
        KavuValue *m = default_member(def, code(def)[first + 5 * i + 3], counter);
        if (kv_vm.error_word != 0) {
            if (m) kv_free_value(m);
            kv_free_value(inst);
            --*counter;
            return nullptr;
        }
        if (m) kv_set_ptr(static_cast<KavuValue **>(inst->data), i, m);
    }
    place_definitions(def, inst);
    --*counter;
    return inst;
}

// The function of entry e (a 9-word function record) of def: the cached
// one, else looked up by the class's name and the entry's name and cached
// with one reference; null when there is none.
KavuValue *resolve_entry(KavuValue *def, int32_t e)
{
    if (!inside(def, e, 9)) return nullptr;
    if (KavuValue *f = cached_ptr(def, e + 7)) return f;
    KavuValue *f = kv_find_or_load(kv_scope(), kv_classdef_name(def), text_at(def, code(def)[e + 5]));
    if (!f) return nullptr;
    code(def)[e + 6] = 1;
    ++f->refcount;
    set_cached_ptr(def, e + 7, f);
    return f;
}

// The constructors (word 13) or destructors (word 14) of the class chain
// of def, own class first; false after "member %s::%s() not found".
bool chain_functions(KavuValue *def, int32_t which, std::vector<KavuValue *> *out)
{
    int depth = 0;
    for (KavuValue *d = def; d && depth < KV_CLASS_CHAIN_MAX; d = cached_ptr(d, W_PARENT_PTR), ++depth) {
        const int32_t e = word(d, which);
        if (e == 0) continue;
        KavuValue *f = resolve_entry(d, e);
        if (!f) {
            char buf[300];
            std::snprintf(buf, sizeof buf, "member %s::%s() not found", kv_classdef_name(d),
                          which == 13 ? "new" : "destroy");
            kv_error_msg(3499, buf);
            return false;
        }
        out->push_back(f);
    }
    return true;
}

// Calls f with the instance inst as its only argument and drops the
// result.
void call_on_instance(KavuValue *f, KavuValue *inst)
{
    KavuValue *self = kv_new_matrix(KV_CLASS, 1, 1);
    if (!self) return;
    kv_set_ptr(static_cast<KavuValue **>(self->data), 0, inst);
    if (!kv_push(self)) {
        kv_free_container(self);
        return;
    }
    // An extra reference keeps the called function's release of its
    // argument from freeing this temporary as a class value (which would
    // run destructors on the instance).
    ++self->refcount;
    KavuValue **before = kv_vm.top - 1;
    kv_call_function(f, 1);
    while (kv_vm.top > before) kv_pop_release();
    if (--self->refcount == 0) kv_free_container(self);
}

// The class's constructors on every instance of m, base class first.
void run_constructors(KavuValue *def, KavuValue *m)
{
    std::vector<KavuValue *> fns;
    if (!chain_functions(def, 13, &fns) || fns.empty()) return;
    ++m->refcount;
    KavuValue **el = static_cast<KavuValue **>(m->data);
    for (int64_t i = 0; i < m->rows * m->cols; ++i)
        for (auto it = fns.rbegin(); it != fns.rend(); ++it) {
            if (kv_vm.error_word != 0 && kv_vm.error_word != KV_ERR_EXIT) break;
            if (el[i]) call_on_instance(*it, el[i]);
        }
    --m->refcount;
}

// The instance of a member call with n arguments: the 1 x 1 class value
// at top - (n - 1); null with the error word set.
KavuValue *call_instance(int32_t n)
{
    KavuValue *v = n >= 1 ? *(kv_vm.top - (n - 1)) : nullptr;
    if (!v || kv_is_function(v) || v->eltype != KV_CLASS || v->view) {
        kv_vm.error_word = 3260;
        return nullptr;
    }
    if (v->rows != 1 || v->cols != 1) {
        kv_vm.error_word = 3204;
        return nullptr;
    }
    KavuValue *inst = static_cast<KavuValue **>(v->data)[0];
    if (!inst || inst->eltype != KV_POINTER || inst->rows * inst->cols < 1) {
        kv_vm.error_word = 3999;
        return nullptr;
    }
    return inst;
}

// The virtual lookup of name in def; null when not found.
KavuValue *virtual_lookup(KavuValue *def, const char *name)
{
    for (int depth = 0; def && depth < KV_CLASS_CHAIN_MAX; ++depth) {
        const int32_t n = word(def, W_NVIRT), first = word(def, W_VIRTS);
        int32_t at = 0;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t e = first + 9 * i;
            if (!inside(def, e, 9)) return nullptr;
            if (std::strcmp(text_at(def, code(def)[e + 5]), name) == 0) {
                at = e;
                break;
            }
        }
        if (!at) return nullptr;
        if (KavuValue *f = cached_ptr(def, at + 7)) return f;
        if (code(def)[at + 1] == 0) return resolve_entry(def, at);
        def = cached_ptr(def, W_PARENT_PTR);  // inherited: the parent's
    }
    return nullptr;
}

}  // namespace

bool kv_is_classdef(const KavuValue *f)
{
    return f && kv_is_function(f) && f->cols == -2 && f->data && f->rows > W_HEADER && code(f)[2] == OP_CLASSDEF;
}

const char *kv_classdef_name(const KavuValue *def)
{
    return def && def->name ? def->name->name : "";
}

KavuValue *kv_find_classdef(const char *name)
{
    KavuValue *f = kv_find_or_load(kv_scope(), name, nullptr);
    if (!f) {
        kv_error_msg(3499, (std::string("class ") + name + " not found").c_str());
        return nullptr;
    }
    if (!kv_is_classdef(f)) {
        kv_error_msg(3499, (std::string(name) + "() not class definition").c_str());
        return nullptr;
    }
    return f;
}

bool kv_prepare_class(KavuValue *def)
{
    if (word(def, W_PREPARED) != kv_generation) prepared_list.push_back(def);
    code(def)[W_PREPARED] = kv_generation;
    code(def)[W_LEVEL] = kv_stmt_level;
    bool failed = false;
    if (word(def, W_PARENT) != 0) {
        KavuValue *parent = kv_find_classdef(text_at(def, word(def, W_PARENT)));
        if (!parent) {
            failed = true;
        } else if (word(parent, W_HASH) != word(def, W_PARENT_HASH)) {
            kv_vm.error_word = 3020;
            failed = true;
        } else {
            if (++prepare_depth > KV_CLASS_CHAIN_MAX) {
                kv_vm.error_word = 3020;
                failed = true;
            } else {
                failed = kv_prepare_class(parent);
            }
            --prepare_depth;
            if (!failed && cached_ptr(def, W_PARENT_PTR) != parent) {
                if (KavuValue *old = cached_ptr(def, W_PARENT_PTR)) kv_release(old);
                ++parent->refcount;
                set_cached_ptr(def, W_PARENT_PTR, parent);
            }
        }
    }
    const int32_t n = word(def, W_NSTATIC), first = word(def, W_STATICS);
    for (int32_t i = 0; i < n && !failed; ++i) {
        const int32_t e = first + 7 * i;
        if (!inside(def, e, 7)) {
            kv_vm.error_word = 3999;
            failed = true;
            break;
        }
        if (cached_ptr(def, e + 5)) continue;
        int32_t counter = 0;
        KavuValue *v = default_member(def, code(def)[e + 3], &counter);
        if (!v) {
            if (kv_vm.error_word == 0) kv_vm.error_word = 3999;
            failed = true;
            break;
        }
        ++v->refcount;
        set_cached_ptr(def, e + 5, v);
    }
    if (failed) kv_unprepare_class(def);
    return failed;
}

bool kv_unprepare_class(KavuValue *def)
{
    if (word(def, W_PREPARED) == 0) return false;
    if (word(def, W_PREPARED) != kv_generation) {
        kv_error_msg(3999, "attempt to unprepare syserror 2");
        return true;
    }
    code(def)[W_PREPARED] = 0;
    code(def)[W_LEVEL] = 0;
    if (KavuValue *p = cached_ptr(def, W_PARENT_PTR)) {
        set_cached_ptr(def, W_PARENT_PTR, nullptr);
        kv_release(p);
    }
    for (const int32_t table : {W_FUNCS, W_VIRTS}) {
        const int32_t n = word(def, table == W_FUNCS ? W_NFUNCS : W_NVIRT), first = word(def, table);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t e = first + 9 * i;
            if (!inside(def, e, 9)) break;
            code(def)[e + 6] = 0;
            if (KavuValue *f = cached_ptr(def, e + 7)) {
                set_cached_ptr(def, e + 7, nullptr);
                kv_release(f);
            }
        }
    }
    return false;
}

void kv_classdef_forget_parts(KavuValue *def)
{
    if (!kv_is_classdef(def)) return;
    for (auto it = prepared_list.begin(); it != prepared_list.end();)
        it = *it == def ? prepared_list.erase(it) : it + 1;
    code(def)[W_PREPARED] = 0;
    set_cached_ptr(def, W_PARENT_PTR, nullptr);
    const int32_t n = word(def, W_NSTATIC), first = word(def, W_STATICS);
    for (int32_t i = 0; i < n && inside(def, first + 7 * i, 7); ++i) set_cached_ptr(def, first + 7 * i + 5, nullptr);
    for (const int32_t table : {W_FUNCS, W_VIRTS}) {
        const int32_t m = word(def, table == W_FUNCS ? W_NFUNCS : W_NVIRT), at = word(def, table);
        for (int32_t i = 0; i < m && inside(def, at + 9 * i, 9); ++i) {
            code(def)[at + 9 * i + 6] = 0;
            set_cached_ptr(def, at + 9 * i + 7, nullptr);
        }
    }
}

void kv_classdef_free_parts(KavuValue *def)
{
    if (!kv_is_classdef(def)) return;
    for (auto it = prepared_list.begin(); it != prepared_list.end();)
        it = *it == def ? prepared_list.erase(it) : it + 1;
    if (KavuValue *p = cached_ptr(def, W_PARENT_PTR)) {
        set_cached_ptr(def, W_PARENT_PTR, nullptr);
        kv_release(p);
    }
    code(def)[W_PREPARED] = 0;
    const int32_t n = word(def, W_NSTATIC), first = word(def, W_STATICS);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t e = first + 7 * i;
        if (!inside(def, e, 7)) break;
        if (KavuValue *v = cached_ptr(def, e + 5)) {
            set_cached_ptr(def, e + 5, nullptr);
            kv_release(v);
        }
    }
    for (const int32_t table : {W_FUNCS, W_VIRTS}) {
        const int32_t m = word(def, table == W_FUNCS ? W_NFUNCS : W_NVIRT), at = word(def, table);
        for (int32_t i = 0; i < m; ++i) {
            const int32_t e = at + 9 * i;
            if (!inside(def, e, 9)) break;
            if (KavuValue *f = cached_ptr(def, e + 7)) {
                set_cached_ptr(def, e + 7, nullptr);
                kv_release(f);
            }
        }
    }
}

void kv_unprepare_all_classes()
{
    std::vector<KavuValue *> list;
    list.swap(prepared_list);
    for (KavuValue *def : list) {
        // A definition freed during the statement is no longer a function.
        if (kv_is_classdef(def) && word(def, W_PREPARED) == kv_generation) kv_unprepare_class(def);
    }
}

KavuValue *kv_make_class_matrix(KavuValue *def, int64_t rows, int64_t cols, int32_t *counter)
{
    KavuValue *m = kv_new_matrix(KV_CLASS, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
    if (!m) return nullptr;
    for (int64_t i = 0; i < rows * cols; ++i) {
        KavuValue *inst = make_instance(def, counter);
        if (!inst) {
            kv_free_container(m);
            return nullptr;
        }
        kv_set_ptr(static_cast<KavuValue **>(m->data), i, inst);
    }
    run_constructors(def, m);
    return m;
}

KavuValue *kv_new_class_matrix(const char *name, int64_t rows, int64_t cols, int32_t *counter)
{
    KavuValue *def = kv_find_classdef(name);
    if (!def || kv_prepare_class(def)) return nullptr;
    return kv_make_class_matrix(def, rows, cols, counter);
}

void kv_construct_class(KavuValue *def, int32_t n)
{
    int64_t r, c;
    if (!kv_construct_dims(n, &r, &c)) return;
    if (kv_prepare_class(def)) return;
    int32_t counter = 0;
    KavuValue *m = kv_make_class_matrix(def, r, c, &counter);
    if (!m) return;
    for (int32_t k = 0; k < n; ++k) kv_pop_release();
    if (!kv_push(m)) kv_free_container(m);
}

namespace {

KavuValue *copy_class_slots(const KavuValue *inst)
{
    const int64_t n = inst->rows * inst->cols;
    KavuValue *d = kv_new_matrix(KV_POINTER, static_cast<uint64_t>(inst->rows), static_cast<uint64_t>(inst->cols));
    if (!d) return nullptr;
    KavuValue *const *sel = static_cast<KavuValue *const *>(inst->data);
    for (int64_t i = 0; i < n; ++i) {
        if (!sel[i]) continue;
        if (kv_is_function(sel[i])) {
            kv_set_ptr(static_cast<KavuValue **>(d->data), i, sel[i]);
            continue;
        }
        KavuValue *m = kv_dup_value(sel[i]);
        if (!m) {
            kv_free_container(d);
            return nullptr;
        }
        kv_set_ptr(static_cast<KavuValue **>(d->data), i, m);
    }
    return d;
}

}  // namespace

KavuValue *kv_copy_class_instance(const KavuValue *inst)
{
    if (!kv_copy_nest_enter(3305)) return nullptr;
    KavuValue *d = copy_class_slots(inst);
    kv_copy_nest_leave();
    return d;
}

KavuValue *kv_class_of(const KavuValue *v)
{
    if (!v || kv_is_function(v) || v->eltype != KV_CLASS || v->view || v->rows * v->cols < 1) return nullptr;
    const KavuValue *inst = static_cast<KavuValue *const *>(v->data)[0];
    if (!inst || inst->eltype != KV_POINTER || inst->rows * inst->cols < 1) return nullptr;
    KavuValue *def = static_cast<KavuValue *const *>(inst->data)[inst->rows * inst->cols - 1];
    return kv_is_classdef(def) ? def : nullptr;
}

void kv_op_class_static()
{
    // Operands: three cache words, the class slot c, the level d, the
    // static's record position e, the class stamp.
    kv_vm.code_ptr += 3;
    const int32_t c = *++kv_vm.code_ptr, d = *++kv_vm.code_ptr, e = *++kv_vm.code_ptr, stamp = *++kv_vm.code_ptr;
    KavuValue *v = *kv_vm.top;
    if (kv_is_function(v) || v->eltype != KV_CLASS || v->view) {
        kv_vm.error_word = 3260;
        return;
    }
    if (v->rows != 1 || v->cols != 1) {
        kv_vm.error_word = 3204;
        return;
    }
    const KavuValue *inst = static_cast<KavuValue *const *>(v->data)[0];
    if (!inst || inst->eltype != KV_POINTER) {
        kv_vm.error_word = 3999;
        return;
    }
    if (c < 0 || c >= inst->rows * inst->cols) {
        kv_vm.error_word = 3260;
        return;
    }
    KavuValue *def = static_cast<KavuValue *const *>(inst->data)[c];
    if (!kv_is_classdef(def)) {
        kv_vm.error_word = 3250;
        return;
    }
    if (word(def, W_HASH) != stamp) {
        kv_vm.error_word = 3021;
        return;
    }
    if (kv_prepare_class(def)) return;
    for (int32_t k = 0; k < (d < 0 ? -d : d) && def; ++k) def = cached_ptr(def, W_PARENT_PTR);
    KavuValue *s = def && inside(def, e, 7) && code(def)[e] == 1 ? cached_ptr(def, e + 5) : nullptr;
    if (!s) {
        kv_vm.error_word = 3999;
        return;
    }
    ++s->refcount;
    *kv_vm.top = s;
    if (v->refcount == 1) {
        kv_free_container(v);
        return;
    }
    kv_release(v);
}

namespace {

// The prepared definition in slot c of the instance a member call with n
// arguments is made on, its hash checked against the compiled stamp; null
// with the error word set (3260 slot out of range, 3250 not a class
// definition, 3021 compiled against another version) or after a failed
// preparation.
KavuValue *called_class(int32_t n, int32_t c, int32_t stamp)
{
    KavuValue *inst = call_instance(n);
    if (!inst) return nullptr;
    if (c < 0 || c >= inst->rows * inst->cols) {
        kv_vm.error_word = 3260;
        return nullptr;
    }
    KavuValue *def = static_cast<KavuValue **>(inst->data)[c];
    if (!kv_is_classdef(def)) {
        kv_vm.error_word = 3250;
        return nullptr;
    }
    if (word(def, W_HASH) != stamp) {
        kv_vm.error_word = 3021;
        return nullptr;
    }
    if (kv_prepare_class(def)) return nullptr;
    return def;
}

}  // namespace

void kv_op_call_member()
{
    kv_vm.code_ptr += 3;
    const int32_t c = *++kv_vm.code_ptr, d = *++kv_vm.code_ptr, e = *++kv_vm.code_ptr, n = *++kv_vm.code_ptr,
                  stamp = *++kv_vm.code_ptr;
    KavuValue *def = called_class(n, c, stamp);
    if (!def) return;
    for (int32_t k = 0; k < (d < 0 ? -d : d) && def; ++k) def = cached_ptr(def, W_PARENT_PTR);
    KavuValue *f = def ? resolve_entry(def, e) : nullptr;
    if (!f) {
        char buf[300];
        std::snprintf(buf, sizeof buf, "member %s::%s() not found", kv_classdef_name(def),
                      def && inside(def, e, 9) ? text_at(def, code(def)[e + 5]) : "");
        kv_error_msg(3499, buf);
        return;
    }
    if (f->cols == -1 || f->cols == -2) {
        kv_vm.error_word = 3999;
        return;
    }
    kv_call_function(f, n);
}

void kv_op_call_virtual_name()
{
    const int32_t words = *++kv_vm.code_ptr;
    const char *name = reinterpret_cast<const char *>(kv_vm.code_ptr + 1);
    kv_vm.code_ptr += words;
    const int32_t n = *++kv_vm.code_ptr;
    KavuValue *inst = call_instance(n);
    if (!inst) return;
    KavuValue *def = static_cast<KavuValue **>(inst->data)[inst->rows * inst->cols - 1];
    if (!kv_is_classdef(def)) {
        kv_vm.error_word = 3999;
        return;
    }
    // The class of an instance made by an earlier statement was unprepared
    // at that statement's end: prepare it as the other member instructions
    // do; the message is for a preparation that fails.
    if (word(def, W_PREPARED) != kv_generation && kv_prepare_class(def)) {
        kv_vm.error_word = 0;
        kv_error_msg(3499, (std::string("virtual ") + kv_classdef_name(def) + " not prepared").c_str());
        return;
    }
    KavuValue *f = virtual_lookup(def, name);
    if (!f) {
        kv_error_msg(3499, (std::string("virtual ") + kv_classdef_name(def) + "::" + name + "() not found").c_str());
        return;
    }
    kv_call_function(f, n);
}

namespace {

void run_destructors_in_statement(KavuValue *m);

// A class value freed while no statement runs (kavu drop, kavu clear and
// clear all free globals from the command line) still has its destructors
// run: they get the machine set up as for a statement of their own, and
// everything they leave on the stack, the error state and the classes they
// prepared are put back afterwards.
void run_destructors_outside_statement(KavuValue *m)
{
    const KavuVM saved = kv_vm;
    kv_vm_begin_statement();
    run_destructors_in_statement(m);
    while (kv_vm.top > saved.top) kv_pop_release();
    kv_unprepare_all_classes();
    KavuValue **top_now = kv_vm.top;
    kv_vm = saved;
    kv_vm.top = top_now;
}

}  // namespace

void kv_class_run_destructors(KavuValue *m)
{
    // Destructors are user code: they run while no error other than a
    // quiet exit is pending.
    if (!kv_vm.top || m->rows * m->cols < 1 || !m->data || m->no_destructor) return;
    if (kv_stmt_level == 0) {
        run_destructors_outside_statement(m);
        return;
    }
    run_destructors_in_statement(m);
}

namespace {

void run_destructors_in_statement(KavuValue *m)
{
    // The destructors run with a clear error word while nothing but a quiet
    // exit is pending, and the pending word (and the first error) come back
    // afterwards: an error a destructor raises is reported by its traceback
    // and does not end what freed the value. An exit() called by a
    // destructor stands.
    const int32_t pending = kv_vm.error_word;
    if (pending != 0 && pending != KV_ERR_EXIT) return;
    KavuValue *def = kv_class_of(m);
    if (!def) return;
    const int32_t first_error = kv_vm.first_error;
    auto put_back = [&] {
        if (kv_vm.error_word == KV_ERR_EXIT) return;
        kv_vm.error_word = pending;
        kv_vm.first_error = first_error;
    };
    kv_vm.error_word = 0;
    if (word(def, W_PREPARED) != kv_generation && kv_prepare_class(def)) {
        put_back();
        return;
    }
    std::vector<KavuValue *> fns;
    if (!chain_functions(def, 14, &fns) || fns.empty()) {
        put_back();
        return;
    }
    const int32_t refs = m->refcount;
    m->refcount = KV_REF_GUARD;
    KavuValue **el = static_cast<KavuValue **>(m->data);
    for (int64_t i = 0; i < m->rows * m->cols; ++i)
        for (KavuValue *f : fns) {
            if (kv_vm.error_word != 0 && kv_vm.error_word != KV_ERR_EXIT) break;
            if (el[i]) call_on_instance(f, el[i]);
        }
    m->refcount = refs;
    put_back();
}

}  // namespace

bool kv_class_member_static(const KavuValue *def, const char *member)
{
    for (int depth = 0; def && depth < KV_CLASS_CHAIN_MAX; ++depth) {
        const int32_t n = word(def, W_NFUNCS), first = word(def, W_FUNCS);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t e = first + 9 * i;
            if (!inside(def, e, 9)) return false;
            if (std::strcmp(text_at(def, code(def)[e + 5]), member) == 0) return (code(def)[e + 2] & 0xff) != 0;
        }
        if (word(def, W_PARENT) == 0) return false;
        const KavuValue *p = kv_find_function(kv_scope(), text_at(def, word(def, W_PARENT)), nullptr);
        def = kv_is_classdef(p) ? p : nullptr;
    }
    return false;
}

namespace {

// The class local of the class-local and class-default instructions: a
// class value of the declared shape (column 0 matrix 0 x 0, 1 rowvector
// 1 x 0, 2 colvector
// 0 x 1, 3 scalar 1 x 1 holding NULL), at the call depth.
void push_class_local(int32_t col, const char *name)
{
    const uint64_t r = col == 1 || col == 3 ? 1 : 0, c = col == 2 || col == 3 ? 1 : 0;
    KavuValue *v = kv_new_named(name, KV_CLASS, r, c);
    if (!v) return;
    v->level = kv_vm.depth;
    v->refcount = 0;
    if (!kv_push(v)) kv_free_value(v);
}

}  // namespace

void kv_op_class_local(int32_t op)
{
    int32_t col = op - OP_LOCAL_CLASS_MATRIX;
    if (op >= OP_OPTIONAL_CLASS_MATRIX) {
        col = op - OP_OPTIONAL_CLASS_MATRIX;
        const int32_t p = *++kv_vm.code_ptr;
        const int32_t words = *++kv_vm.code_ptr;
        const char *name = reinterpret_cast<const char *>(kv_vm.code_ptr + 1);
        kv_vm.code_ptr += words;
        if (p <= kv_vm.arg_count) return;
        push_class_local(col, name);
        return;
    }
    const int32_t words = *++kv_vm.code_ptr;
    const char *name = reinterpret_cast<const char *>(kv_vm.code_ptr + 1);
    kv_vm.code_ptr += words;
    push_class_local(col, name);
}

void kv_op_call_virtual()
{
    const int32_t c = *++kv_vm.code_ptr, e = *++kv_vm.code_ptr, n = *++kv_vm.code_ptr, stamp = *++kv_vm.code_ptr;
    KavuValue *def = called_class(n, c, stamp);
    if (!def) return;
    const char *fname = inside(def, e, 9) && code(def)[e] == 3 ? text_at(def, code(def)[e + 5]) : "";
    KavuValue *f = inside(def, e, 9) && code(def)[e + 6] ? cached_ptr(def, e + 7) : nullptr;
    if (!f && fname[0]) f = virtual_lookup(def, fname);
    if (!f) {
        kv_error_msg(3499, (std::string("virtual ") + kv_classdef_name(def) + "::" + fname + "() not found").c_str());
        return;
    }
    if (f->cols == -1 || f->cols == -2) {
        kv_vm.error_word = 3999;
        return;
    }
    kv_call_function(f, n);
}

void kv_op_find_member_fn()
{
    int32_t *cache = kv_vm.code_ptr + 1;
    kv_vm.code_ptr += 3;
    const int32_t words = *++kv_vm.code_ptr;
    const char *name = reinterpret_cast<const char *>(kv_vm.code_ptr + 1);
    kv_vm.code_ptr += words;
    const int32_t stamp = *++kv_vm.code_ptr;
    KavuValue *f = nullptr;
    if (cache[0] == kv_generation) std::memcpy(&f, cache + 1, sizeof f);
    if (f) {
        kv_push(f);
        return;
    }
    const char *colon = std::strchr(name, ':');
    if (!colon) {
        kv_error_msg(3499, "syserr:  opfindf2 without colon");
        return;
    }
    const std::string cls(name, static_cast<size_t>(colon - name));
    const char *member = colon[1] == ':' ? colon + 2 : colon + 1;
    f = kv_find_or_load(kv_vm.member_call ? kv_scope() : nullptr, cls.c_str(), member);
    if (!f) {
        if (interp.break_flag) {
            kv_vm.error_word = 1;
            return;
        }
        kv_error_msg(3499, (std::string(name) + "() not found").c_str());
        return;
    }
    KavuValue *def = kv_find_classdef(cls.c_str());
    if (!def) return;
    if (word(def, W_HASH) != stamp) {
        kv_vm.error_word = 3021;
        return;
    }
    cache[0] = kv_generation;
    std::memcpy(cache + 1, &f, sizeof f);
    kv_push(f);
}

void kv_op_class_convert()
{
    const int32_t c = *++kv_vm.code_ptr, stamp = *++kv_vm.code_ptr;
    KavuValue *v = *kv_vm.top;
    if (kv_is_function(v) || v->eltype != KV_CLASS || v->view) {
        kv_vm.error_word = 3260;
        return;
    }
    const int64_t n = v->rows * v->cols;
    KavuValue *out = kv_new_matrix(KV_CLASS, static_cast<uint64_t>(v->rows), static_cast<uint64_t>(v->cols));
    if (!out) return;
    KavuValue *const *src = static_cast<KavuValue *const *>(v->data);
    for (int64_t i = 0; i < n; ++i) {
        const KavuValue *inst = src[i];
        if (!inst) continue;
        if (inst->eltype != KV_POINTER || c < 0 || c >= inst->rows * inst->cols) {
            kv_free_container(out);
            kv_vm.error_word = 3260;
            return;
        }
        KavuValue *const *sel = static_cast<KavuValue *const *>(inst->data);
        if (!kv_is_classdef(sel[c])) {
            kv_free_container(out);
            kv_vm.error_word = 3250;
            return;
        }
        if (word(sel[c], W_HASH) != stamp) {
            kv_free_container(out);
            kv_vm.error_word = 3021;
            return;
        }
        KavuValue *d = kv_new_matrix(KV_POINTER, static_cast<uint64_t>(c + 1), 1);
        if (!d) {
            kv_free_container(out);
            return;
        }
        for (int32_t k = 0; k <= c; ++k) {
            if (!sel[k]) continue;
            if (kv_is_function(sel[k])) {
                kv_set_ptr(static_cast<KavuValue **>(d->data), k, sel[k]);
                continue;
            }
            KavuValue *m = kv_dup_value(sel[k]);
            if (!m) {
                kv_free_container(d);
                kv_free_container(out);
                return;
            }
            kv_set_ptr(static_cast<KavuValue **>(d->data), k, m);
        }
        kv_set_ptr(static_cast<KavuValue **>(out->data), i, d);
    }
    ++out->refcount;
    *kv_vm.top = out;
    kv_release(v);
}

int32_t kv_classdef_slots(const KavuValue *def) { return word(def, W_SLOTS); }

bool kv_classdef_slot(const KavuValue *def, int32_t i, std::string *name, int32_t *el, int32_t *org)
{
    const int64_t r = static_cast<int64_t>(word(def, W_SLOT_TABLE)) + 5 * static_cast<int64_t>(i);
    if (i < 0 || i >= word(def, W_SLOTS) || !inside(def, r, 5)) return false;
    const int32_t d = code(def)[r + 3];
    if (!inside(def, d, 6)) return false;
    *name = text_at(def, code(def)[r + 4]);
    *el = static_cast<int8_t>(code(def)[d + 1] & 0xff);
    *org = code(def)[d + 2] & 0xff;
    return true;
}

KavuValue *kv_new_class_instance(KavuValue *def, int32_t *counter, KavuValue *saved,
                                 const std::vector<std::string> &names, bool trusted)
{
    if (++*counter > KV_CLASS_NEST_MAX) {
        --*counter;
        kv_vm.error_word = 3305;
        return nullptr;
    }
    struct counter_guard {
        int32_t *c;
        ~counter_guard() { --*c; }
    } guard{counter};
    const int32_t s = word(def, W_SLOTS);
    if (s < 1 || !saved || saved->eltype != KV_POINTER || kv_is_function(saved) ||
        static_cast<size_t>(saved->rows * saved->cols) != names.size())
        return nullptr;
    KavuValue *inst = kv_new_matrix(KV_POINTER, static_cast<uint64_t>(s), 1);
    if (!inst) return nullptr;
    KavuValue *const *vals = static_cast<KavuValue *const *>(saved->data);
    for (int32_t i = 0; i < s; ++i) {
        std::string slot;
        int32_t el = 0, org = 0;
        if (!kv_classdef_slot(def, i, &slot, &el, &org)) {
            kv_free_container(inst);
            return nullptr;
        }
        if (slot == "&0") continue;  // definitions are placed below
        KavuValue *from = nullptr;
        if (trusted) {
            if (static_cast<size_t>(i) < names.size()) from = vals[i];
        } else {
            for (size_t k = 0; k < names.size(); ++k)
                if (names[k] == slot) {
                    from = vals[k];
                    break;
                }
        }
        // A saved value that fits is taken itself (the reader made it for
        // this instance); otherwise the slot gets its default.
        KavuValue *m = from && kv_value_fits(el, org, from, true) ? from : nullptr;
        if (!m) {
            const int64_t r = static_cast<int64_t>(word(def, W_SLOT_TABLE)) + 5 * static_cast<int64_t>(i);
            m = default_member(def, code(def)[r + 3], counter);
        }
        if (kv_vm.error_word != 0) {
            if (m && m != from) kv_free_value(m);
            kv_free_container(inst);
            return nullptr;
        }
        if (m) kv_set_ptr(static_cast<KavuValue **>(inst->data), i, m);
    }
    place_definitions(def, inst);
    return inst;
}
