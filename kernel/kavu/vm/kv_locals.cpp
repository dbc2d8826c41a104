// Frame instructions of function prologues and the result checks: see the
// header.
#include "kernel/kavu/vm/kv_locals.h"

#include <cstdio>
#include <string>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/kavu/compiler/kvc_code.h"
#include "kernel/kavu/compiler/kvc_opcodes.h"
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
// 1 x 0, colvector 0 x 1, scalar 1 x 1. The opcodes of one element type
// and organisation are found from their place in their family (see the
// order checked below).
constexpr bool shape_of(int32_t op, local_shape *out)
{
    constexpr int16_t types[4] = {KV_REAL, KV_COMPLEX, KV_STRING, KV_POINTER};
    constexpr uint64_t rows[4] = {0, 1, 0, 1}, cols[4] = {0, 0, 1, 1};
    int row, col;
    if (op == OP_NEW_LOCAL) {
        row = 0;
        col = 0;
    } else if (op >= OP_LOCAL_COMPLEX_MATRIX && op <= OP_LOCAL_STRING_MATRIX) {
        row = 1 + op - OP_LOCAL_COMPLEX_MATRIX;
        col = 0;
    } else if (op >= OP_LOCAL_REAL_ROWVECTOR && op <= OP_LOCAL_STRING_SCALAR) {
        row = (op - OP_LOCAL_REAL_ROWVECTOR) % 3;
        col = 1 + (op - OP_LOCAL_REAL_ROWVECTOR) / 3;
    } else if (op >= OP_LOCAL_POINTER_MATRIX && op <= OP_LOCAL_POINTER_SCALAR) {
        row = 3;
        col = op - OP_LOCAL_POINTER_MATRIX;
    } else if (op >= OP_OPTIONAL_REAL_MATRIX && op <= OP_OPTIONAL_STRING_SCALAR) {
        row = (op - OP_OPTIONAL_REAL_MATRIX) % 3;
        col = (op - OP_OPTIONAL_REAL_MATRIX) / 3;
    } else if (op >= OP_OPTIONAL_POINTER_MATRIX && op <= OP_OPTIONAL_POINTER_SCALAR) {
        row = 3;
        col = op - OP_OPTIONAL_POINTER_MATRIX;
    } else {
        return false;
    }
    *out = {types[row], rows[col], cols[col]};
    return true;
}

// The arithmetic above holds for the numbering of the instruction list:
// each named local and default gets its own type and shape.
constexpr bool shape_is(int32_t op, int16_t type, uint64_t r, uint64_t c)
{
    local_shape s{};
    return shape_of(op, &s) && s.eltype == type && s.rows == r && s.cols == c;
}
static_assert(shape_is(OP_NEW_LOCAL, KV_REAL, 0, 0) && shape_is(OP_LOCAL_COMPLEX_MATRIX, KV_COMPLEX, 0, 0) &&
              shape_is(OP_LOCAL_STRING_MATRIX, KV_STRING, 0, 0) &&
              shape_is(OP_LOCAL_REAL_ROWVECTOR, KV_REAL, 1, 0) &&
              shape_is(OP_LOCAL_COMPLEX_ROWVECTOR, KV_COMPLEX, 1, 0) &&
              shape_is(OP_LOCAL_STRING_ROWVECTOR, KV_STRING, 1, 0) &&
              shape_is(OP_LOCAL_REAL_COLVECTOR, KV_REAL, 0, 1) &&
              shape_is(OP_LOCAL_COMPLEX_COLVECTOR, KV_COMPLEX, 0, 1) &&
              shape_is(OP_LOCAL_STRING_COLVECTOR, KV_STRING, 0, 1) &&
              shape_is(OP_LOCAL_REAL_SCALAR, KV_REAL, 1, 1) &&
              shape_is(OP_LOCAL_COMPLEX_SCALAR, KV_COMPLEX, 1, 1) &&
              shape_is(OP_LOCAL_STRING_SCALAR, KV_STRING, 1, 1) &&
              shape_is(OP_LOCAL_POINTER_MATRIX, KV_POINTER, 0, 0) &&
              shape_is(OP_LOCAL_POINTER_ROWVECTOR, KV_POINTER, 1, 0) &&
              shape_is(OP_LOCAL_POINTER_COLVECTOR, KV_POINTER, 0, 1) &&
              shape_is(OP_LOCAL_POINTER_SCALAR, KV_POINTER, 1, 1));
static_assert(shape_is(OP_OPTIONAL_REAL_MATRIX, KV_REAL, 0, 0) &&
              shape_is(OP_OPTIONAL_COMPLEX_MATRIX, KV_COMPLEX, 0, 0) &&
              shape_is(OP_OPTIONAL_STRING_MATRIX, KV_STRING, 0, 0) &&
              shape_is(OP_OPTIONAL_REAL_ROWVECTOR, KV_REAL, 1, 0) &&
              shape_is(OP_OPTIONAL_COMPLEX_ROWVECTOR, KV_COMPLEX, 1, 0) &&
              shape_is(OP_OPTIONAL_STRING_ROWVECTOR, KV_STRING, 1, 0) &&
              shape_is(OP_OPTIONAL_REAL_COLVECTOR, KV_REAL, 0, 1) &&
              shape_is(OP_OPTIONAL_COMPLEX_COLVECTOR, KV_COMPLEX, 0, 1) &&
              shape_is(OP_OPTIONAL_STRING_COLVECTOR, KV_STRING, 0, 1) &&
              shape_is(OP_OPTIONAL_REAL_SCALAR, KV_REAL, 1, 1) &&
              shape_is(OP_OPTIONAL_COMPLEX_SCALAR, KV_COMPLEX, 1, 1) &&
              shape_is(OP_OPTIONAL_STRING_SCALAR, KV_STRING, 1, 1) &&
              shape_is(OP_OPTIONAL_POINTER_MATRIX, KV_POINTER, 0, 0) &&
              shape_is(OP_OPTIONAL_POINTER_ROWVECTOR, KV_POINTER, 1, 0) &&
              shape_is(OP_OPTIONAL_POINTER_COLVECTOR, KV_POINTER, 0, 1) &&
              shape_is(OP_OPTIONAL_POINTER_SCALAR, KV_POINTER, 1, 1));
// The struct and class families run matrix, rowvector, colvector, scalar
// from their first opcode (kv_struct.cpp, kv_class.cpp).
static_assert(OP_LOCAL_STRUCT_SCALAR - OP_LOCAL_STRUCT_MATRIX == 3 &&
              OP_LOCAL_STRUCT_COLVECTOR - OP_LOCAL_STRUCT_MATRIX == 2 &&
              OP_OPTIONAL_STRUCT_COLVECTOR - OP_OPTIONAL_STRUCT_MATRIX == 2 &&
              OP_OPTIONAL_STRUCT_MATRIX > OP_LOCAL_STRUCT_SCALAR &&
              OP_LOCAL_CLASS_SCALAR - OP_LOCAL_CLASS_MATRIX == 3 &&
              OP_LOCAL_CLASS_COLVECTOR - OP_LOCAL_CLASS_MATRIX == 2 &&
              OP_OPTIONAL_CLASS_COLVECTOR - OP_OPTIONAL_CLASS_MATRIX == 2 &&
              OP_OPTIONAL_CLASS_MATRIX > OP_LOCAL_CLASS_SCALAR);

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
    case OP_SCALAR: pass = fn ? org == 1 : v->rows == 1 && v->cols == 1; code = 3204; word = "scalar"; break;
    case OP_IS_ROW: pass = fn ? org == 3 : v->rows == 1; code = 3202; word = "rowvector"; break;
    case OP_IS_COL: pass = fn ? org == 4 : v->cols == 1; code = 3203; word = "colvector"; break;
    case OP_IS_VECTOR:
        pass = fn ? org >= 2 && org <= 4 : v->rows == 1 || v->cols == 1;
        code = 3201;
        word = "vector";
        break;
    case OP_IS_VOID: pass = fn ? org == 5 : v->rows == 0 && v->cols == 0; code = 3258; word = "void"; break;
    case OP_IS_REAL: pass = fn ? el == 1 : v->eltype == KV_REAL; code = 3253; word = "real"; break;
    case OP_IS_COMPLEX: pass = fn ? el == 3 : v->eltype == KV_COMPLEX; code = 3252; word = "complex"; break;
    case OP_IS_NUMERIC:
        pass = fn ? el == 1 || el == 3 || el == 4 : v->eltype == KV_REAL || v->eltype == KV_COMPLEX;
        code = 3251;
        word = fn ? "numeric" : "real or complex";
        break;
    case OP_IS_STRING: pass = fn ? el == 2 : v->eltype != KV_REAL; code = 3254; word = "string"; break;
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

bool kv_frame_binds(const KavuValue *x, int32_t n)
{
    // The prologue runs first, at word 2 or behind a jump there: the
    // argument count (4 n, or 35 lo hi, the frame then holding hi slots),
    // then the argument checks and one instruction per local, each pushing
    // the frame's next slot. Only prologues push locals, so the walk may
    // run on into the body up to its first jump or return.
    const KavuValue *fn = kv_vm.cur_fn;
    const int32_t *code = kv_vm.code_base;
    if (!x || x->level != -1 || !x->name || !fn || !code || fn->rows < 4 || !kv_vm.arg_base) return false;
    const int64_t len = fn->rows;
    int64_t p = code[2] == OP_JUMP ? code[3] : 2;
    if (p < 2 || p + 2 >= len) return false;
    int64_t slot;
    if (code[p] == OP_ARGS_EXACT) slot = code[p + 1];
    else if (code[p] == OP_ARGS_RANGE) slot = code[p + 2];
    else return false;
    if (slot < 0) return false;
    const int64_t below = (kv_vm.top - (n - 1)) - kv_vm.arg_base;
    // An instruction whose words would run past the code, or a length
    // below one (code from a damaged library), ends the walk.
    for (;;) {
        if (p + 4 >= len) return false;
        const int32_t step = kvc_op_length(code + p);
        if (step < 1) return false;
        p += step;
        if (p >= len) return false;
        const int32_t op = code[p];
        if (op == OP_JUMP || op == OP_RETURN || op == OP_END || slot >= below) return false;
        if (op == OP_BIND_GLOBAL || op == OP_BIND_TYPED) {
            if (kv_vm.arg_base[slot] == x) return true;
            ++slot;
        } else if (op == OP_NEW_LOCAL || kvc_is_typed_local(op) || op == OP_FIND_FN || op == OP_FIND_MEMBER_FN) {
            ++slot;
        }
    }
}
