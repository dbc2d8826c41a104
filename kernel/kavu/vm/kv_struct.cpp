// Struct instances: see the header.
#include "kernel/kavu/vm/kv_struct.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/compiler/kvc_opcodes.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/vm/kv_class.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

// Builds, copies and reads struct instances, working from the int32 words of a definition's code.
// Making an instance walks the member records, asks for each member's default and stores it in an
// n x 1 pointer value. A scalar struct member leads back into the same path, so a counter handed
// down the chain bounds the recursion, and a file-level count does the same for deep copies. The
// member instructions take operands from the code stream and work on the VM stack. Paths that fail
// free what they had built, and error codes go to kv_vm.error_word.
const int32_t *code(const KavuValue *def) { return static_cast<const int32_t *>(def->data); }

// A code position is inside the definition's code.
bool inside(const KavuValue *def, int64_t pos, int64_t words = 1)
{
    // For a function record, rows is the number of code words. The sum is made in 64 bits, so a
    // large position read from the code cannot wrap round and pass.
    return pos >= 0 && pos + words <= def->rows;
}

const char *text_at(const KavuValue *def, int32_t pos)
{
    // A position of -1, which a descriptor holds when there is no struct name, also ends here and
    // gives the empty text.
    if (!inside(def, pos)) return "";
    return reinterpret_cast<const char *>(code(def) + pos);
}

// The member's descriptor position; -1 when the record is out of the code.
int32_t descriptor(const KavuValue *def, int32_t j)
{
    // Member 2 has its record at 4 + 3 * 2 = 10: word 11 is its descriptor's position and word 12
    // its name's.
    const int64_t at = 4 + 3 * static_cast<int64_t>(j);
    if (!inside(def, at, 3)) return -1;
    const int32_t d = code(def)[at + 1];
    // All six descriptor words are checked here, so callers may read d + 1 to d + 4 without a
    // further test.
    return inside(def, d, 6) ? d : -1;
}

// The counter is handed on to kv_default_value, so a struct inside a struct counts as one more
// level of the same chain.
KavuValue *member_default(const KavuValue *def, int32_t j, int32_t *counter)
{
    const int32_t d = descriptor(def, j);
    if (d < 0) {
        kv_vm.error_word = 3999;
        return nullptr;
    }
    // The element code's low byte is sign-extended, so 0xff becomes -1 and is refused by the range
    // test instead of being taken for 255.
    const int32_t el = static_cast<int8_t>(code(def)[d + 1] & 0xff), org = code(def)[d + 2] & 0xff;
    if (el < 0 || el > 7) {
        kv_vm.error_word = 3999;
        return nullptr;
    }
    return kv_default_value(el, org, text_at(def, code(def)[d + 4]), counter, false);
}

// A struct value (struct matrix) to be given instances: the local of the
// struct-local and struct-default instructions (a struct scalar holds
// NULL), whose column is matrix, rowvector, colvector, scalar in order.
void push_struct_local(int32_t op, const char *name)
{
    uint64_t r = 0, c = 0;
    // Both instruction groups list their four shapes in the same order, so the distance from the
    // group's first opcode gives the column. Column 0 keeps 0 x 0, column 1 makes 1 x 0, column 2
    // makes 0 x 1 and column 3 makes 1 x 1.
    const int32_t col = op >= OP_OPTIONAL_STRUCT_MATRIX ? op - OP_OPTIONAL_STRUCT_MATRIX : op - OP_LOCAL_STRUCT_MATRIX;
    if (col == 1) r = 1;
    if (col == 2) c = 1;
    if (col == 3) r = c = 1;
    KavuValue *v = kv_new_named(name, KV_STRUCT, r, c);
    if (!v) return;
    v->level = kv_vm.depth;
    v->refcount = 0;
    // When the push fails nothing else holds v, so it has to be freed here.
    if (!kv_push(v)) kv_free_value(v);
}

// code_ptr rests on the last word consumed, so it is moved first and then read. A handler must
// read its operands in the order they were written.
int32_t operand() { return *++kv_vm.code_ptr; }

const char *inline_name()
{
    // n counts the words of the text, not its bytes. With the count at word 10 and n = 3, the text
    // fills words 11 to 13, code_ptr ends on 13 and the next operand comes from 14.
    const int32_t n = operand();
    const char *text = reinterpret_cast<const char *>(kv_vm.code_ptr + 1);
    kv_vm.code_ptr += n;
    return text;
}

// Member i of v when v passes the member test; null with the error set.
KavuValue *member_of(KavuValue *v, int32_t i)
{
    const bool ok_type = !kv_is_function(v) && (v->eltype == KV_STRUCT || v->eltype == KV_CLASS);
    // At least one element is needed, not exactly one: in a larger matrix the member is taken from
    // the first element.
    if (ok_type && v->rows >= 1 && v->cols >= 1 && v->view == 0) {
        KavuValue *inst = static_cast<KavuValue **>(v->data)[0];
        // The index comes from compiled code, so it is checked against the size this instance
        // really has.
        if (inst && inst->eltype == KV_POINTER && i >= 0 && i < inst->rows * inst->cols) {
            KavuValue *m = static_cast<KavuValue **>(inst->data)[i];
            if (!m) {
                kv_vm.error_word = 3999;
                return nullptr;
            }
            // Members are values; a function here is one of the class
            // definitions a class instance keeps behind its members, reached
            // by code compiled against an older layout of the class. Handing
            // it out would let that code overwrite the definition.
            if (kv_is_function(m)) {
                kv_vm.error_word = 3021;
                return nullptr;
            }
            return m;
        }
    }
    // The error tells what v was: 3260 for a class value and 3259 for a struct value that failed
    // the test (empty, a view, or no such member), 3261 for a function or any other type.
    kv_vm.error_word = kv_is_function(v) ? 3261 : v->eltype == KV_CLASS ? 3260 : v->eltype == KV_STRUCT ? 3259 : 3261;
    return nullptr;
}

}  // namespace

// In a function record cols holds the declared element code, and -1 marks a struct definition.
bool kv_is_structdef(const KavuValue *f) { return f && kv_is_function(f) && f->cols == -1; }

// A name that is not found and a name that belongs to some other function both report 3499, with
// different texts.
KavuValue *kv_find_structdef(const char *name)
{
    KavuValue *f = kv_find_or_load(kv_scope(), name, nullptr);
    if (!f) {
        kv_error_msg(3499, (std::string("struct ") + name + " not found").c_str());
        return nullptr;
    }
    if (!kv_is_structdef(f)) {
        kv_error_msg(3499, (std::string(name) + "() not struct definition").c_str());
        return nullptr;
    }
    return f;
}

// The count is believed only when all its records lie inside the code; otherwise the definition
// reads as having no members. A count of 3 needs words 4 to 12, so at least 13 words of code.
int32_t kv_structdef_members(const KavuValue *def)
{
    if (!inside(def, 3)) return 0;
    const int32_t n = code(def)[3];
    return n >= 0 && inside(def, 4, 3 * static_cast<int64_t>(n)) ? n : 0;
}

// A record outside the code gives "" and not null, so callers can compare the result directly.
const char *kv_structdef_member_name(const KavuValue *def, int32_t j)
{
    const int64_t at = 4 + 3 * static_cast<int64_t>(j);
    if (!inside(def, at, 3)) return "";
    return text_at(def, code(def)[at + 2]);
}

// The counter rises on entry and falls on every exit, so it measures depth and not the number of
// instances made: two struct members side by side both run at depth 2. Depth 500 is still allowed
// and 501 fails with 3304, which is also what stops a definition that contains itself as a scalar
// member.
KavuValue *kv_make_struct_instance(KavuValue *def, int32_t *counter)
{
    if (++*counter > KV_STRUCT_NEST_MAX) {
        --*counter;
        kv_vm.error_word = 3304;
        return nullptr;
    }
    const int32_t n = kv_structdef_members(def);
    KavuValue *inst = kv_new_matrix(KV_POINTER, static_cast<uint64_t>(n), 1);
    // The name block is needed even though the name is empty, because the struct's name is kept in
    // its sub-name.
    if (inst) kv_set_name(inst, "");
    if (inst && !inst->name) {
        kv_free_value(inst);
        inst = nullptr;
        kv_vm.error_word = 3900;
    }
    if (!inst) {
        --*counter;
        return nullptr;
    }
    for (int32_t j = 0; j < n; ++j) {
        KavuValue *m = member_default(def, j, counter);
        // A set error word counts as failure even when a member came back. That member is not in
        // inst yet, so it is freed separately.
        if (kv_vm.error_word != 0 || !m) {
            if (m) kv_free_value(m);
            kv_free_value(inst);
            --*counter;
            if (kv_vm.error_word == 0) kv_vm.error_word = 3900;
            return nullptr;
        }
        kv_set_ptr(static_cast<KavuValue **>(inst->data), j, m);
    }
    // A struct name longer than the sub-name field is cut to fit and still ends in a zero byte.
    std::snprintf(inst->name->subname, sizeof inst->name->subname, "%s", def->name ? def->name->name : "");
    --*counter;
    return inst;
}

// The arguments are only read at first and are popped once every instance exists, so a failure
// while making them returns without popping the arguments.
void kv_construct_struct(KavuValue *def, int32_t n)
{
    int64_t r, c;
    if (!kv_construct_dims(n, &r, &c)) return;
    KavuValue *m = kv_new_matrix(KV_STRUCT, static_cast<uint64_t>(r), static_cast<uint64_t>(c));
    if (!m) return;
    ++m->refcount;  // held while the instances are made
    for (int64_t i = 0; i < r * c; ++i) {
        // Each element begins a chain of its own, because the limit is on nesting and not on the r
        // * c instances of the matrix.
        int32_t counter = 0;
        KavuValue *inst = kv_make_struct_instance(def, &counter);
        if (!inst) {
            m->refcount = 0;
            kv_free_value(m);
            return;
        }
        kv_set_ptr(static_cast<KavuValue **>(m->data), i, inst);
    }
    --m->refcount;
    for (int32_t k = 0; k < n; ++k) kv_pop_release();
    if (!kv_push(m)) kv_free_value(m);
}

namespace {

// Instances being copied along the current chain (main thread only).
int32_t copy_nesting = 0;

KavuValue *copy_struct_members(const KavuValue *inst)
{
    const int64_t n = inst->rows * inst->cols;
    KavuValue *d = kv_new_matrix(KV_POINTER, static_cast<uint64_t>(inst->rows), static_cast<uint64_t>(inst->cols));
    if (!d) return nullptr;
    kv_set_name(d, "");
    if (!d->name) {
        kv_free_value(d);
        kv_vm.error_word = 3900;
        return nullptr;
    }
    // Without the sub-name the copy would have lost its struct, and kv_struct_name_of would return
    // null for it.
    if (inst->name) std::memcpy(d->name->subname, inst->name->subname, sizeof d->name->subname);
    KavuValue *const *sel = static_cast<KavuValue *const *>(inst->data);
    for (int64_t i = 0; i < n; ++i) {
        // A null member is not an error; its slot in the copy stays as kv_new_matrix left it.
        if (!sel[i]) continue;
        KavuValue *m = kv_dup_value(sel[i]);
        if (!m) {
            kv_free_value(d);
            return nullptr;
        }
        kv_set_ptr(static_cast<KavuValue **>(d->data), i, m);
    }
    return d;
}

}  // namespace

// The test comes before the increment, so a refused enter leaves the count unchanged and must not
// be followed by a leave. 500 nested copies pass and the next one fails, the same limit as for
// making instances.
bool kv_copy_nest_enter(int32_t nested_error)
{
    if (copy_nesting >= KV_STRUCT_NEST_MAX) {
        kv_vm.error_word = nested_error;
        return false;
    }
    ++copy_nesting;
    return true;
}

void kv_copy_nest_leave() { --copy_nesting; }

// The count is given back whether or not the members could be copied; otherwise one failed copy
// would shorten the depth left to all later ones.
KavuValue *kv_copy_struct_instance(const KavuValue *inst)
{
    if (!kv_copy_nest_enter(3304)) return nullptr;
    KavuValue *d = copy_struct_members(inst);
    kv_copy_nest_leave();
    return d;
}

// Only the first element is looked at. An empty matrix, a view, a function or an instance with an
// empty sub-name gives null.
const char *kv_struct_name_of(const KavuValue *v)
{
    if (!v || kv_is_function(v) || v->eltype != KV_STRUCT || v->view || v->rows * v->cols < 1) return nullptr;
    const KavuValue *inst = static_cast<KavuValue *const *>(v->data)[0];
    if (!inst || !inst->name || !inst->name->subname[0]) return nullptr;
    return inst->name->subname;
}

void kv_op_member()
{
    const int32_t i = operand();
    KavuValue *v = *kv_vm.top;
    KavuValue *m = member_of(v, i);
    if (!m) return;
    // The member is held before v is let go, because v may own the instance that keeps the member
    // alive.
    ++m->refcount;
    *kv_vm.top = m;
    // A count of 1 means the stack was the last holder of this container, so it is freed here;
    // otherwise only the stack's reference is given up.
    if (v->refcount == 1 && (v->eltype == KV_STRUCT || v->eltype == KV_CLASS || v->eltype == KV_POINTER)) {
        kv_free_container(v);
        return;
    }
    kv_release(v);
}

void kv_op_member_local()
{
    // The two initialisers run from left to right, so the slot is read before the member index.
    const int32_t k = operand(), i = operand();
    KavuValue *m = member_of(kv_vm.arg_base[k], i);
    if (m) kv_push(m);
}

// Follows two member steps from a local in one instruction. The value in between needs no
// reference of its own, since the local keeps it alive.
void kv_op_member_local2()
{
    const int32_t k = operand(), i = operand(), j = operand();
    KavuValue *m = member_of(kv_vm.arg_base[k], i);
    if (!m) return;
    m = member_of(m, j);
    if (m) kv_push(m);
}

void kv_op_struct_local(int32_t op)
{
    if (op >= OP_OPTIONAL_STRUCT_MATRIX) {
        const int32_t p = operand();
        // The name is read before the test so that code_ptr passes the text in both cases. With p
        // = 2 and two arguments given nothing is pushed; with one given, the default is.
        const char *name = inline_name();
        if (p <= kv_vm.arg_count) return;
        push_struct_local(op, name);
        return;
    }
    push_struct_local(op, inline_name());
}

// On false neither output is written, so a caller that ignores the result must set them
// beforehand.
bool kv_structdef_member_type(const KavuValue *def, int32_t j, int32_t *el, int32_t *org)
{
    const int32_t d = descriptor(def, j);
    if (d < 0) return false;
    *el = static_cast<int8_t>(code(def)[d + 1] & 0xff);
    *org = code(def)[d + 2] & 0xff;
    return true;
}

// These words are compared with saved descriptions when an instance is rebuilt, so another
// spelling would make a trusted description stop matching.
const char *kv_eltype_word(int32_t el)
{
    static const char *const words[] = {"transmorphic", "real", "string", "complex", "numeric", "pointer", "struct", "class"};
    if (el >= 0 && el <= 7) return words[el];
    if (el == -1) return "structdef";
    if (el == -2) return "classdef";
    return "";
}

const char *kv_orgtype_word(int32_t org)
{
    static const char *const words[] = {"matrix", "scalar", "vector", "rowvector", "colvector", "void"};
    return org >= 0 && org <= 5 ? words[org] : "";
}

KavuValue *kv_new_struct_instance(KavuValue *def, int32_t *counter, KavuValue *saved,
                                  const std::vector<std::string> &names, const std::vector<std::string> &els,
                                  const std::vector<std::string> &orgs, bool trusted)
{
    const int32_t n = kv_structdef_members(def);
    if (++*counter > KV_STRUCT_NEST_MAX) {
        --*counter;
        kv_vm.error_word = 3304;
        return nullptr;
    }
    // From here on the destructor lowers the counter on every return; the return above lowers it
    // by hand.
    struct counter_guard {
        int32_t *c;
        ~counter_guard() { --*c; }
    } guard{counter};
    // A trusted description must agree in count, order, names and type words. A mismatch returns
    // null without setting the error word here, which separates it from a real error.
    if (trusted) {
        if (static_cast<size_t>(n) != names.size()) return nullptr;
        for (int32_t j = 0; j < n; ++j) {
            int32_t el, org;
            if (!kv_structdef_member_type(def, j, &el, &org)) return nullptr;
            if (names[static_cast<size_t>(j)] != kv_structdef_member_name(def, j) ||
                els[static_cast<size_t>(j)] != kv_eltype_word(el) || orgs[static_cast<size_t>(j)] != kv_orgtype_word(org))
                return nullptr;
        }
    }
    // vals is indexed by a name's position below, so saved must have exactly one element for each
    // name.
    if (!saved || saved->eltype != KV_POINTER || static_cast<size_t>(saved->rows * saved->cols) != names.size())
        return nullptr;
    KavuValue *inst = kv_new_matrix(KV_POINTER, static_cast<uint64_t>(n), 1);
    if (!inst) return nullptr;
    kv_set_name(inst, "");
    if (!inst->name) {
        kv_free_value(inst);
        kv_vm.error_word = 3900;
        return nullptr;
    }
    KavuValue *const *vals = static_cast<KavuValue *const *>(saved->data);
    for (int32_t j = 0; j < n; ++j) {
        const char *mname = kv_structdef_member_name(def, j);
        KavuValue *from = nullptr;
        // Members are matched by name and the first match wins. For members a, b, c and saved
        // names c, a, member a takes vals[1], b finds nothing and gets its default, and c takes
        // vals[0].
        for (size_t k = 0; k < names.size(); ++k)
            if (names[k] == mname) {
                from = vals[k];
                break;
            }
        int32_t el = 0, org = 0;
        kv_structdef_member_type(def, j, &el, &org);
        // A saved value that fits is taken itself (it was made for this
        // instance by the reader); otherwise the member gets its default.
        KavuValue *m = nullptr;
        // Without trusted, a class member never takes its saved value, because class_values is
        // false; it gets a default.
        if (from && (trusted || kv_value_fits(el, org, from, false))) m = from;
        if (!m && kv_vm.error_word == 0) m = member_default(def, j, counter);
        if (!m || kv_vm.error_word != 0) {
            // A value taken from saved is still held there, so only a default made in this pass is
            // freed.
            if (m && m != from) kv_free_value(m);
            kv_zero_ptrs(inst);
            kv_free_value(inst);
            return nullptr;
        }
        kv_set_ptr(static_cast<KavuValue **>(inst->data), j, m);
    }
    std::snprintf(inst->name->subname, sizeof inst->name->subname, "%s", def->name ? def->name->name : "");
    return inst;
}

namespace {

// Transmorphic (0), real (1) and numeric (4) all begin as real values.
int16_t eltype_of(int32_t el)
{
    switch (el) {
    case 2: return KV_STRING;
    case 3: return KV_COMPLEX;
    case 5: return KV_POINTER;
    case 6: return KV_STRUCT;
    case 7: return KV_CLASS;
    default: return KV_REAL;
    }
}

// A vector of unspecified direction (2) begins as 1 x 0, the same as a rowvector.
void size_of(int32_t org, uint64_t *r, uint64_t *c)
{
    switch (org) {
    case 1: *r = *c = 1; break;
    case 2:
    case 3: *r = 1; *c = 0; break;
    case 4: *r = 0; *c = 1; break;
    default: *r = *c = 0; break;
    }
}

}  // namespace

KavuValue *kv_default_value(int32_t el, int32_t org, const char *type_name, int32_t *counter, bool struct_fail_3900)
{
    uint64_t r, c;
    size_of(org, &r, &c);
    if (el == 7) {
        // A class member: a class matrix of constructed instances.
        KavuValue *m = kv_new_class_matrix(type_name, static_cast<int64_t>(r), static_cast<int64_t>(c), counter);
        if (!m && kv_vm.error_word == 0) kv_vm.error_word = 3900;
        return m;
    }
    KavuValue *v = kv_new_matrix(eltype_of(el), r, c);
    if (!v) return nullptr;
    // Only the scalar organisation gives 1 x 1, so only there is an element to fill. String and
    // pointer scalars keep what kv_new_matrix put in them.
    if (r == 1 && c == 1) {
        if (el == 0 || el == 1 || el == 4) kv_real(v)[0] = MATH_MISSING;
        if (el == 3) kv_real(v)[0] = kv_real(v)[1] = MATH_MISSING;
        if (el == 6) {
            KavuValue *sd = kv_find_structdef(type_name);
            // This call closes the recursion: it gets the same counter, so the depth limit covers
            // the whole chain of nested structs.
            KavuValue *inst = sd ? kv_make_struct_instance(sd, counter) : nullptr;
            if (!inst) {
                kv_free_value(v);
                if (struct_fail_3900 && kv_vm.error_word == 0) kv_vm.error_word = 3900;
                return nullptr;
            }
            kv_set_ptr(static_cast<KavuValue **>(v->data), 0, inst);
        }
    }
    return v;
}

// Shape is tested first, then type. A 1 x 1 value fits all organisations but void, and 1 x 0 fits
// vector and rowvector but not colvector. Numeric takes real values only, while transmorphic takes
// any type once the shape fits.
bool kv_value_fits(int32_t el, int32_t org, const KavuValue *v, bool class_values)
{
    if (!v || kv_is_function(v)) return false;
    switch (org) {
    case 0: break;
    case 1: if (v->rows != 1 || v->cols != 1) return false; break;
    case 2: if (v->rows != 1 && v->cols != 1) return false; break;
    case 3: if (v->rows != 1) return false; break;
    case 4: if (v->cols != 1) return false; break;
    default: return false;
    }
    switch (el) {
    case 0: return true;
    case 1:
    case 4: return v->eltype == KV_REAL;
    case 2: return v->eltype == KV_STRING;
    case 3: return v->eltype == KV_COMPLEX;
    case 5: return v->eltype == KV_POINTER;
    case 6: return v->eltype == KV_STRUCT;
    case 7: return class_values && v->eltype == KV_CLASS;
    default: return false;
    }
}

// Reads the arguments without popping them. The last argument is on top, so for (2, 3) the columns
// 3 are at top and the rows 2 just below. A negative count means the argument was refused, and the
// outputs are then not to be used.
bool kv_construct_dims(int32_t n, int64_t *r, int64_t *c)
{
    if (n < 0 || n > 2) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "expected 0 to 2 arguments but received %d", n);
        kv_error_msg(3001, buf);
        return false;
    }
    *r = *c = 1;
    if (n == 1) {
        *c = kv_get_count_arg(*kv_vm.top);
        if (*c < 0) return false;
    } else if (n == 2) {
        *r = kv_get_count_arg(*(kv_vm.top - 1));
        if (*r < 0) return false;
        *c = kv_get_count_arg(*kv_vm.top);
        if (*c < 0) return false;
    }
    return true;
}
