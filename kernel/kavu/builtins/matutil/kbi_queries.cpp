// Built-ins that report on a value: sizes, types, a missing value of its
// type, the kavufavor setting and the reference-count built-ins.
#include <cstring>

#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/compiler/kvc_types.h"
#include "kernel/kavu/vm/kv_class.h"
#include "kernel/kavu/vm/kv_locals.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_struct.h"

namespace {

// Answers questions about one value on the Kavu stack, and lets callers read or adjust its
// reference count. Each built-in stores its display name in kv_vm, fetches its argument with
// kv_arg and hands back one result; kbi_family_queries ties the language names to these functions.
// size_query and is_type hold the work shared by several of them. A function value reuses eltype
// and cols for its declared organization and type, so code here tests kv_is_function, or calls
// kbi_need_value, before treating those fields as a type and a shape.
void size_query(int32_t n, int which)
{
    const KavuValue *x = kv_arg(n, 1);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    // For length() both factors become doubles before they are multiplied, so the product cannot
    // overflow a 64-bit integer.
    const double v = which == 0   ? static_cast<double>(x->rows)
                     : which == 1 ? static_cast<double>(x->cols)
                                  : static_cast<double>(x->rows) * static_cast<double>(x->cols);
    kbi_return_real(n, v);
}

void kbi_rows(int32_t n, int32_t)
{
    kv_vm.running_builtin = "rows()";
    size_query(n, 0);
}
void kbi_cols(int32_t n, int32_t)
{
    kv_vm.running_builtin = "cols()";
    size_query(n, 1);
}
void kbi_length(int32_t n, int32_t)
{
    kv_vm.running_builtin = "length()";
    size_query(n, 2);
}

// Begins with the value's own byte count. An array of strings holds only pointers in its cells, so
// the length of each string is added on top; a string view gets no such addition.
void kbi_sizeof(int32_t n, int32_t)
{
    kv_vm.running_builtin = "sizeof()";
    const KavuValue *x = kv_arg(n, 1);
    uint64_t bytes = x->bytes;
    if (!kv_is_function(x) && !x->view && x->eltype == KV_STRING) {
        const int64_t m = x->rows * x->cols;
        for (int64_t k = 0; k < m; ++k) bytes += static_cast<uint64_t>(kv_str_len(static_cast<void *const *>(x->data)[k]));
    } else if (!kv_is_function(x) && x->rows * x->cols == 0) {
        // Other values with no elements report 0, whatever byte count they carry.
        bytes = 0;
    }
    kbi_return_real(n, static_cast<double>(bytes));
}

// The caller must have ruled out function values, whose eltype field holds an organization code
// instead.
const char *value_eltype(const KavuValue *x)
{
    switch (x->eltype) {
    case KV_REAL: return "real";
    case KV_COMPLEX: return "complex";
    case KV_STRING: return "string";
    case KV_POINTER: return "pointer";
    case KV_STRUCT: return "struct";
    case KV_CLASS: return "class";
    default: return "unknown";
    }
}

void kbi_eltype(int32_t n, int32_t)
{
    kv_vm.running_builtin = "eltype()";
    const KavuValue *x = kv_arg(n, 1);
    if (kv_is_function(x)) {
        // For a function, cols carries the code of the declared element type. A word that starts
        // with '?' marks a code without a name.
        const char *w = kvc_type_eltype_word(static_cast<int8_t>(x->cols));
        return kbi_return_text(n, w[0] == '?' ? "unknown" : w);
    }
    kbi_return_text(n, value_eltype(x));
}

void kbi_orgtype(int32_t n, int32_t)
{
    kv_vm.running_builtin = "orgtype()";
    const KavuValue *x = kv_arg(n, 1);
    if (kv_is_function(x)) {
        static const char *const names[] = {"matrix", "scalar", "vector", "rowvector", "colvector", "void"};
        // For a function, eltype is an index into names: 2 gives "vector", and a code outside 0 to
        // 5 gives "unknown".
        const int16_t org = x->eltype;
        return kbi_return_text(n, org >= 0 && org <= 5 ? names[org] : "unknown");
    }
    // The 1 x 1 case must come first, since it would also pass the row test. Empty shapes follow
    // the same tests: 1 x 0 is a rowvector, 0 x 1 a colvector, 0 x 0 a matrix.
    const char *t = x->rows == 1 && x->cols == 1 ? "scalar"
                    : x->rows == 1              ? "rowvector"
                    : x->cols == 1              ? "colvector"
                                                : "matrix";
    kbi_return_text(n, t);
}

// A function answers 0 instead of failing. It is excluded before the comparison because its
// organization code could equal one of the type constants.
void is_type(int32_t n, int16_t type)
{
    const KavuValue *x = kv_arg(n, 1);
    kbi_return_real(n, !kv_is_function(x) && x->eltype == type ? 1 : 0);
}

void kbi_isreal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "isreal()";
    is_type(n, KV_REAL);
}
void kbi_isstring(int32_t n, int32_t)
{
    kv_vm.running_builtin = "isstring()";
    is_type(n, KV_STRING);
}
void kbi_iscomplex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "iscomplex()";
    is_type(n, KV_COMPLEX);
}
void kbi_ispointer(int32_t n, int32_t)
{
    kv_vm.running_builtin = "ispointer()";
    is_type(n, KV_POINTER);
}

// A function argument is answered with a real missing value, as it has no element type of its own
// in eltype.
void kbi_missingof(int32_t n, int32_t)
{
    kv_vm.running_builtin = "missingof()";
    const KavuValue *x = kv_arg(n, 1);
    const int16_t t = kv_is_function(x) ? static_cast<int16_t>(KV_REAL) : x->eltype;
    KavuValue *r = kv_new_matrix(t, 1, 1);
    if (!r) return;
    if (t == KV_REAL) kv_real(r)[0] = MATH_MISSING;
    // The imaginary plane starts rows * cols doubles after the real one, which for a 1 x 1 value
    // is index 1.
    if (t == KV_COMPLEX) kv_real(r)[0] = kv_real(r)[1] = MATH_MISSING;
    kv_builtin_return(n, r);
}

// structname(): the struct name of a 1 x 1 struct value, else "".
void kbi_structname(int32_t n, int32_t)
{
    kv_vm.running_builtin = "structname()";
    const KavuValue *x = kv_arg(n, 1);
    const char *name = nullptr;
    // The cell's pointer is tested before the name is looked up, so a 1 x 1 struct value holding
    // null also gives "".
    if (!kv_is_function(x) && x->eltype == KV_STRUCT && x->rows == 1 && x->cols == 1 &&
        static_cast<KavuValue *const *>(x->data)[0])
        name = kv_struct_name_of(x);
    kbi_return_text(n, name ? name : "");
}

// classname(): the class name of a 1 x 1 class value, else "".
void kbi_classname(int32_t n, int32_t)
{
    kv_vm.running_builtin = "classname()";
    const KavuValue *x = kv_arg(n, 1);
    const KavuValue *def = nullptr;
    if (!kv_is_function(x) && x->eltype == KV_CLASS && x->rows == 1 && x->cols == 1) def = kv_class_of(x);
    kbi_return_text(n, def ? kv_classdef_name(def) : "");
}

void kbi_favorspeed(int32_t n, int32_t)
{
    kv_vm.running_builtin = "favorspeed()";
    kbi_return_real(n, perm_settings.kavufavor ? 1 : 0);
}

// The count of x's holders: its references less the stack entry of this
// call and, for a global named in the calling code, the frame's binding of
// that name (the global's own symbol already counts the variable).
int32_t holders(const KavuValue *x, int32_t n) { return x->refcount - 1 - (kv_frame_binds(x, n) ? 1 : 0); }

// With a refcount of 3 and a frame binding, the answer is 3 - 1 - 1 = 1.
void kbi_sys_linkcount(int32_t n, int32_t)
{
    kv_vm.running_builtin = "sys_linkcount()";
    KavuValue *x = kv_arg(n, 1);
    kbi_return_real(n, static_cast<double>(holders(x, n)));
}

void kbi_sys_incrlinkcount(int32_t n, int32_t)
{
    kv_vm.running_builtin = "sys_incrlinkcount()";
    KavuValue *x = kv_arg(n, 1);
    // The empty result is allocated before the count changes, so a failed allocation leaves x's
    // references as they were.
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    if (!e) return;
    ++x->refcount;
    kv_builtin_return(n, e);
}

void kbi_sys_decrlinkcount(int32_t n, int32_t)
{
    kv_vm.running_builtin = "sys_decrlinkcount()";
    KavuValue *x = kv_arg(n, 1);
    KavuValue *e = kv_new_matrix(KV_REAL, 0, 0);
    if (!e) return;
    // The count drops only while more than one holder remains, so this call cannot take away the
    // last holder's reference. With refcount 3 and no frame binding there are 2 holders and it
    // becomes 2; a second call then finds 1 holder and changes nothing.
    if (holders(x, n) > 1) --x->refcount;
    kv_builtin_return(n, e);
}

}  // namespace

// Each row gives the name, the function and the least and greatest number of arguments. The row of
// nulls ends the table and must stay last.
const KavuBuiltinImpl kbi_family_queries[] = {
    {"rows", kbi_rows, 1, 1},
    {"cols", kbi_cols, 1, 1},
    {"length", kbi_length, 1, 1},
    {"sizeof", kbi_sizeof, 1, 1},
    {"eltype", kbi_eltype, 1, 1},
    {"orgtype", kbi_orgtype, 1, 1},
    {"isreal", kbi_isreal, 1, 1},
    {"isstring", kbi_isstring, 1, 1},
    {"iscomplex", kbi_iscomplex, 1, 1},
    {"ispointer", kbi_ispointer, 1, 1},
    {"missingof", kbi_missingof, 1, 1},
    {"favorspeed", kbi_favorspeed, 0, 0},
    {"structname", kbi_structname, 1, 1},
    {"classname", kbi_classname, 1, 1},
    {"sys_linkcount", kbi_sys_linkcount, 1, 1},
    {"sys_incrlinkcount", kbi_sys_incrlinkcount, 1, 1},
    {"sys_decrlinkcount", kbi_sys_decrlinkcount, 1, 1},
    {nullptr, nullptr},
};
