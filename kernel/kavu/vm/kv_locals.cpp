// Frame instructions of function prologues and the result checks: see the
// header.
#include "kernel/kavu/vm/kv_locals.h"

#include <cstdio>
#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

int32_t operand() { return *++kv_vm.code_ptr; }

// The text of a name stored inline; the code pointer ends on its last word.
const char *inline_name()
{
    const int32_t n = operand();
    const char *text = reinterpret_cast<const char *>(kv_vm.code_ptr + 1);
    kv_vm.code_ptr += n;
    return text;
}

struct local_shape {
    int16_t eltype;
    uint64_t rows, cols;
};

// Type and size of the local an opcode declares: the rows of the table
// are real, complex, string, pointer; the columns matrix 0 x 0, rowvector
// 1 x 0, colvector 0 x 1, scalar 1 x 1.
bool shape_of(int32_t op, local_shape *out)
{
    static const int16_t types[4] = {KV_REAL, KV_COMPLEX, KV_STRING, KV_POINTER};
    static const uint64_t rows[4] = {0, 1, 0, 1}, cols[4] = {0, 0, 1, 1};
    int row, col;
    if (op == 37) {
        row = 0;
        col = 0;
    } else if (op >= 97 && op <= 98) {
        row = op - 96;
        col = 0;
    } else if (op >= 99 && op <= 107) {
        row = (op - 99) % 3;
        col = 1 + (op - 99) / 3;
    } else if (op >= 108 && op <= 111) {
        row = 3;
        col = op - 108;
    } else if (op >= 122 && op <= 133) {
        row = (op - 122) % 3;
        col = (op - 122) / 3;
    } else if (op >= 134 && op <= 137) {
        row = 3;
        col = op - 134;
    } else {
        return false;
    }
    *out = {types[row], rows[col], cols[col]};
    return true;
}

void push_local(int32_t op, const char *name)
{
    local_shape s;
    if (!shape_of(op, &s)) {
        kv_vm.error_word = 3997;
        return;
    }
    KavuValue *v = kv_new_named(name, s.eltype, s.rows, s.cols);
    if (!v) return;
    v->level = kv_vm.depth;
    v->refcount = 0;
    if (s.rows == 1 && s.cols == 1) {
        if (s.eltype == KV_REAL) kv_real(v)[0] = MATH_MISSING;
        if (s.eltype == KV_COMPLEX) kv_real(v)[0] = kv_real(v)[1] = MATH_MISSING;
    }
    if (!kv_push(v)) kv_free_value(v);
}

const char *value_name(const KavuValue *v) { return v->name && v->name->name[0] ? v->name->name : "<tmp>"; }

}  // namespace

void kv_op_args_range()
{
    const int32_t lo = operand(), hi = operand();
    if (kv_vm.arg_count < lo || kv_vm.arg_count > hi) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "expected %d to %d arguments but received %d", lo, hi, kv_vm.arg_count);
        kv_error_msg(3001, buf);
    }
}

void kv_op_declare(int32_t op) { push_local(op, inline_name()); }

void kv_op_optional(int32_t op)
{
    const int32_t p = operand();
    const char *name = inline_name();
    if (p <= kv_vm.arg_count) return;
    push_local(op, name);
}

void kv_op_is_function()
{
    KavuValue *v = *kv_vm.top;
    if (!kv_is_function(v)) kv_error_msg(3101, (std::string(value_name(v)) + " not a function").c_str());
}

void kv_op_result_check(int32_t op)
{
    KavuValue *v = *kv_vm.top;
    const bool fn = kv_is_function(v);
    const int64_t el = v->cols;     // a function's declared element code
    const int16_t org = v->eltype;  // a function's declared organisation
    bool pass;
    int32_t code;
    const char *word;
    switch (op) {
    case 12: pass = fn ? org == 1 : v->rows == 1 && v->cols == 1; code = 3204; word = "scalar"; break;
    case 26: pass = fn ? org == 3 : v->rows == 1; code = 3202; word = "rowvector"; break;
    case 27: pass = fn ? org == 4 : v->cols == 1; code = 3203; word = "colvector"; break;
    case 29: pass = fn ? org >= 2 && org <= 4 : v->rows == 1 || v->cols == 1; code = 3201; word = "vector"; break;
    case 90: pass = fn ? org == 5 : v->rows == 0 && v->cols == 0; code = 3258; word = "void"; break;
    case 75: pass = fn ? el == 1 : v->eltype == KV_REAL; code = 3253; word = "real"; break;
    case 83: pass = fn ? el == 3 : v->eltype == KV_COMPLEX; code = 3252; word = "complex"; break;
    case 85:
        pass = fn ? el == 1 || el == 3 || el == 4 : v->eltype == KV_REAL || v->eltype == KV_COMPLEX;
        code = 3251;
        word = fn ? "numeric" : "real or complex";
        break;
    case 76: pass = fn ? el == 2 : v->eltype != KV_REAL; code = 3254; word = "string"; break;
    default: kv_vm.error_word = 3997; return;
    }
    if (pass) return;
    char buf[300];
    if (fn)
        std::snprintf(buf, sizeof buf, "%s() does not return %s", v->name ? v->name->name : "", word);
    else
        std::snprintf(buf, sizeof buf, "%s[%lld,%lld] found where %s required", value_name(v),
                      static_cast<long long>(v->rows), static_cast<long long>(v->cols), word);
    kv_error_msg(code, buf);
}
