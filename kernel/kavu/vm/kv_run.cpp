// The interpreter loop, the instructions it runs through its table, and
// the statement runner: see the header.
#include "kernel/kavu/vm/kv_run.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <array>
#include <utility>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/compiler/kvc_opcodes.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/kavu/builtins/runtime/kbi_runtime.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_deep_call.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_files.h"
#include "kernel/kavu/vm/kv_locals.h"
#include "kernel/kavu/vm/kv_class.h"
#include "kernel/kavu/vm/kv_struct.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_arith.h"
#include "kernel/kavu/vm/kv_ops.h"
#include "kernel/kavu/vm/kv_subscript.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/alloc_refusal.h"

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr int32_t DEPTH_MAX = 14000;

using handler = void (*)();

KavuValue *&top() { return *kv_vm.top; }
KavuValue *&below() { return *(kv_vm.top - 1); }
KavuValue *&local(int32_t k) { return kv_vm.arg_base[k]; }

int32_t operand() { return *++kv_vm.code_ptr; }

// The text of a name stored inline (word count, then the bytes); the code
// pointer ends on its last word.
const char *inline_name()
{
    const int32_t n = operand();
    const char *text = reinterpret_cast<const char *>(kv_vm.code_ptr + 1);
    kv_vm.code_ptr += n;
    return text;
}

void jump_to(int32_t target) { kv_vm.code_ptr = kv_vm.code_base + target - 1; }

// Pushes a new value; on a failed constructor the error was reported.
void push_new(KavuValue *v)
{
    if (!v) return;
    if (!kv_push(v)) kv_free_value(v);
}

double code_double(int32_t at)
{
    double x;
    std::memcpy(&x, kv_vm.code_base + at, sizeof x);
    return x;
}

void op_unassigned() { kv_vm.error_word = 3997; }

// The filler words before the double literals: nothing to do.
void op_no_operation() {}

void op_push_zero() { push_new(kv_new_real(0)); }
void op_push_one() { push_new(kv_new_real(1)); }
void op_push_missing() { push_new(kv_new_real(MATH_MISSING)); }
void op_push_empty() { push_new(kv_new_matrix(KV_REAL, 0, 0)); }

void op_push_null() { push_new(kv_new_matrix(KV_POINTER, 1, 1)); }

void op_push_real() { push_new(kv_new_real(code_double(operand()))); }
// The same with the operand read already.
void op_push_real_at(int32_t at) { push_new(kv_new_real(code_double(at))); }

void op_push_imag()
{
    const double x = code_double(operand());
    KavuValue *v = kv_new_matrix(KV_COMPLEX, 1, 1);
    if (!v) return;
    kv_real(v)[0] = 0;
    kv_real(v)[1] = x;
    push_new(v);
}

void op_push_string()
{
    const char *text = reinterpret_cast<const char *>(kv_vm.code_base + operand() + 1);
    KavuValue *v = kv_new_matrix(KV_STRING, 1, 1);
    if (!v) return;
    if (kv_str_set(static_cast<void **>(v->data), 0, text, static_cast<int32_t>(std::strlen(text)))) {
        kv_free_value(v);
        return;
    }
    push_new(v);
}

void op_skip() { operand(); }

void op_dup() { kv_push(top()); }

void op_push_fn_local()
{
    const int32_t k = operand();
    kv_push(local(k));
}

void op_line()
{
    const int32_t line = operand();
    if (interp_poll_break()) {
        kv_vm.error_word = 1;
        return;
    }
    kv_vm.line = line;
}

void op_version() { kv_vm.version = operand(); }

void op_jump_zero()
{
    const int32_t target = operand();
    KavuValue *v = top();
    if (kv_is_function(v)) {
        kv_vm.error_word = 3102;
        return;
    }
    if (v->rows != 1 || v->cols != 1) {
        kv_vm.error_word = 3204;
        return;
    }
    bool is_false;
    switch (v->eltype) {
    case KV_REAL: is_false = (v->view ? kv_view_get(v, 0, 0) : kv_real(v)[0]) == 0; break;
    case KV_COMPLEX: is_false = kv_real(v)[0] == 0 && kv_real(v)[1] == 0; break;
    case KV_POINTER:
    case KV_STRUCT:
    case KV_CLASS: is_false = static_cast<KavuValue **>(v->data)[0] == nullptr; break;
    default: kv_vm.error_word = 3250; return;
    }
    kv_pop_release();
    if (is_false) jump_to(target);
}

void op_deref()
{
    KavuValue *v = top();
    if (kv_is_function(v)) {
        kv_vm.error_word = 3102;
        return;
    }
    if (v->eltype != KV_POINTER) {
        kv_vm.error_word = 3257;
        return;
    }
    if (v->rows != 1 || v->cols != 1) {
        kv_vm.error_word = 3204;
        return;
    }
    KavuValue *target = static_cast<KavuValue **>(v->data)[0];
    if (!target) {
        kv_vm.error_word = 3010;
        return;
    }
    ++target->refcount;
    top() = target;
    kv_release(v);
}

void op_address()
{
    KavuValue *v = top();
    KavuValue *p = kv_new_matrix(KV_POINTER, 1, 1);
    if (!p) return;
    kv_set_ptr(static_cast<KavuValue **>(p->data), 0, v);
    ++p->refcount;
    top() = p;
    kv_release(v);
}

void op_assign_through()
{
    KavuValue *d = top(), *s = below();
    if (d == s) {
        if (d->view && kv_assign_value(d, d, false)) return;
        kv_pop_release();
        return;
    }
    if (d->refcount == 1) {
        kv_vm.error_word = 3011;
        return;
    }
    if (kv_assign_value(d, s, true)) return;
    ++d->refcount;
    kv_pop_release();
    kv_pop_release();
    *++kv_vm.top = d;
}

bool real_array_top(KavuValue *v)
{
    if (v->view) {
        kv_vm.error_word = 3103;
        return false;
    }
    if (v->eltype != KV_REAL) {
        kv_vm.error_word = 3253;
        return false;
    }
    return true;
}

void counter_top(int delta, bool post)
{
    KavuValue *v = top();
    if (!real_array_top(v)) return;
    if (v->rows * v->cols < 1) {
        kv_vm.error_word = 3204;
        return;
    }
    if (post) {
        KavuValue *old = kv_new_real(kv_real(v)[0]);
        if (!old) return;
        kv_real(v)[0] += delta;
        ++old->refcount;
        top() = old;
        kv_release(v);
        return;
    }
    kv_real(v)[0] += delta;
}

void op_inc_top() { counter_top(1, false); }
void op_dec_top() { counter_top(-1, false); }
void op_post_inc() { counter_top(1, true); }
void op_post_dec() { counter_top(-1, true); }

KavuValue *lookup_function(const char *name)
{
    return kv_find_or_load(kv_vm.member_call ? kv_scope() : nullptr, name, nullptr);
}

void op_find()
{
    const int32_t kind = operand();
    const char *name = inline_name();
    KavuValue *v = kind == 2 ? lookup_function(name)
                             : (kv_vm.depth == 0 ? kv_find_global_any(name) : kv_find_global(name));
    if (v) {
        kv_push(v);
        return;
    }
    if (interp.break_flag) {
        kv_vm.error_word = 1;
        return;
    }
    if (kind == 1) {
        KavuValue *g = kv_new_named(name, KV_REAL, 0, 0);
        if (!g) return;
        g->level = -1;
        if (kv_vm.depth != 0) g->refcount = 1;
        kv_push(g);
        return;
    }
    kv_error_msg(3499, (std::string(name) + (kind == 2 ? "()" : "") + " not found").c_str());
}

void op_find_fn()
{
    int32_t *cache = kv_vm.code_ptr + 1;
    kv_vm.code_ptr += 3;
    const char *name = inline_name();
    KavuValue *f = nullptr;
    if (cache[0] == kv_generation) std::memcpy(&f, cache + 1, sizeof f);
    if (!f) f = lookup_function(name);
    if (!f) {
        if (interp.break_flag) {
            kv_vm.error_word = 1;
            return;
        }
        kv_error_msg(3499, (std::string(name) + "() not found").c_str());
        return;
    }
    cache[0] = kv_generation;
    std::memcpy(cache + 1, &f, sizeof f);
    kv_push(f);
}

void op_extern()
{
    const int32_t t = operand();
    const char *name = inline_name();
    KavuValue *v = kv_vm.depth == 0 ? kv_find_global_any(name) : kv_find_global(name);
    if (v) {
        kv_push(v);
        return;
    }
    if (interp.break_flag) {
        kv_vm.error_word = 1;
        return;
    }
    const int el = (t >> 8) & 0xff, shape = t & 0xff;
    const int16_t type = el == 1 ? KV_REAL : el == 2 ? KV_COMPLEX : el == 3 ? KV_STRING : KV_POINTER;
    uint64_t r = 0, c = 0;
    if (shape == 2 || shape == 3) r = 1;
    if (shape == 4) c = 1;
    if (shape == 5) r = c = 1;
    KavuValue *g = kv_new_named(name, type, r, c);
    if (!g) return;
    g->level = -1;
    g->refcount = 1;
    if (shape == 5 && type == KV_REAL) kv_real(g)[0] = MATH_MISSING;
    if (shape == 5 && type == KV_COMPLEX) kv_real(g)[0] = kv_real(g)[1] = MATH_MISSING;
    kv_push(g);
}

void op_call_builtin()
{
    const int32_t id = operand();
    const int32_t n = operand();
    // A built-in whose library code runs out of memory fails with 3900;
    // the allocation failure never leaves the call.
    if (kv_builtin_args_ok(id, n)) try {
            kv_builtin_for(id)(n, id);
        } catch (const std::bad_alloc &) {
            kv_error_msg(3900, "insufficient memory");
        } catch (const std::length_error &) {
            kv_error_msg(3900, "insufficient memory");
        }
    if (interp_poll_break(winpoll.pollrate[0])) kv_vm.error_word = 1;
}

// A struct or class definition called, by name or through a pointer: the
// matrix of n new instances, built with the definition as the running
// function so that its errors are reported against it.
void construct_from_definition(KavuValue *f, int32_t n)
{
    KavuValue *caller = kv_vm.cur_fn;
    kv_vm.cur_fn = f;
    if (kv_is_classdef(f))
        kv_construct_class(f, n);
    else
        kv_construct_struct(f, n);
    if (kv_vm.error_word != 0 && kv_vm.error_word != KV_ERR_REPORTED) {
        if (kv_vm.first_error == 0) kv_vm.first_error = kv_vm.error_word;
        kv_report_error();
    }
    if (kv_vm.error_word != 0) kv_vm.error_word = KV_ERR_PASSED;
    kv_vm.cur_fn = caller;
}

// A call of the user function in local k with the n arguments on top.
void op_call_user()
{
    const int32_t k = operand();
    const int32_t n = operand();
    KavuValue *f = local(k);
    if (!kv_is_function(f)) {
        kv_vm.error_word = 3101;
        return;
    }
    if (kv_is_structdef(f) || kv_is_classdef(f)) {
        construct_from_definition(f, n);
        return;
    }
    kv_call_function(f, n);
}

// A call through a function pointer: the function its target holds is on
// top, the n arguments below it. The function goes off the stack (the
// pointer keeps it) and is called as a function in a local is.
void op_call_pointer()
{
    const int32_t n = operand();
    KavuValue *f = top();
    if (!kv_is_function(f)) {
        kv_vm.error_word = 3101;
        return;
    }
    if (kv_is_structdef(f) || kv_is_classdef(f)) {
        // A pointer to a struct or class definition makes instances, as a
        // call of the definition by name does.
        ++f->refcount;
        kv_pop_release();
        construct_from_definition(f, n);
        kv_release(f);
        return;
    }
    // The record outlives the call: something else (the function list, a
    // pointer) holds it besides this stack slot.
    ++f->refcount;
    kv_pop_release();
    kv_call_function(f, n);
    kv_release(f);
}

}  // namespace

namespace {

// Break polled before a call. Kavu runs on the main thread, where win_poll
// only counts its calls until the interval is reached: the count is stepped
// here inline, and the call that reaches the interval goes through win_poll,
// which pumps (and, on any other thread, does nothing).
inline bool call_break_polled()
{
    if (winpoll.calls + 1 < winpoll.pollrate[0] && !winpoll.window_dialog) {
        ++winpoll.calls;
        return interp.break_flag != 0;
    }
    return interp_poll_break() != 0;
}

// Number of interpreter loops running, one inside the other on the machine
// stack (calls made by the loop itself do not add one: see kv_run).
int32_t loops_running = 0;

// The registers a call changes and its end gives back (all but the top,
// the error words and the fixed stack bounds). Two need no copy: the
// depth, one more in the callee, and the version, whose value the callee
// keeps in its prev_version (set only on entry, given back by calls).
struct call_frame {
    int32_t *code_base;
    int32_t *code_ptr;
    KavuValue *cur_fn;
    KavuValue **arg_base;
    const char *running_builtin;
    int32_t condition, arg_count, line, prev_version;
    uint8_t more_flag, more_value, member_call;
};

// The registers are copied one by one, each with its own width: a wide
// copy would read words just stored narrowly (the condition, the depth),
// which the processor cannot forward and waits for.
inline void save_registers(call_frame &c, int32_t *resume)
{
    c.code_base = kv_vm.code_base;
    c.code_ptr = resume;
    c.cur_fn = kv_vm.cur_fn;
    c.arg_base = kv_vm.arg_base;
    c.running_builtin = kv_vm.running_builtin;
    c.condition = kv_vm.condition;
    c.arg_count = kv_vm.arg_count;
    c.line = kv_vm.line;
    c.prev_version = kv_vm.prev_version;
    c.more_flag = kv_vm.more_flag;
    c.more_value = kv_vm.more_value;
    c.member_call = kv_vm.member_call;
}

// The registers a called function starts with: no line announced yet, and
// unqualified names looked up in a scope only when the function belongs
// to one (a function private to an ado-file), so that the private
// functions of the ado-file being run stay hidden from other code.
inline void enter_call(const KavuValue *f)
{
    kv_vm.line = 0;
    kv_vm.member_call = f->name && f->name->member ? 1 : 0;
}

// The registers of callers whose callee runs in the same loop, innermost
// last. A call needs one record and calls nest at most DEPTH_MAX + 1 deep;
// the pages are touched only as calls go down.
call_frame call_frames[DEPTH_MAX + 2];
int32_t call_frames_n = 0;

// The caller's registers back at the end of a call; the callee's top (its
// result, or the stack as an error left it) and first error stay.
inline void restore_registers(const call_frame &c)
{
    kv_vm.code_base = c.code_base;
    kv_vm.code_ptr = c.code_ptr;
    kv_vm.cur_fn = c.cur_fn;
    kv_vm.arg_base = c.arg_base;
    kv_vm.running_builtin = c.running_builtin;
    kv_vm.condition = c.condition;
    kv_vm.arg_count = c.arg_count;
    --kv_vm.depth;
    kv_vm.line = c.line;
    kv_vm.version = kv_vm.prev_version;
    kv_vm.prev_version = c.prev_version;
    kv_vm.more_flag = c.more_flag;
    kv_vm.more_value = c.more_value;
    kv_vm.member_call = c.member_call;
}

// The end of a call: the caller's registers come back and an error is
// passed up as KV_ERR_PASSED unless it is a Break, a quiet exit or a
// negative code, which go up as they are.
inline void resume_caller(const call_frame &c)
{
    restore_registers(c);
    const int32_t err = kv_vm.error_word;
    if (err != 0) kv_vm.error_word = err == 1 || err == KV_ERR_EXIT || err < 0 ? err : KV_ERR_PASSED;
}

// A call whose caller resumes at resume: the saved registers take that code
// position, so that the loop need not store its code pointer first (a
// store the copy of the registers would read back at once, stalling).
void call_function_at(KavuValue *f, int32_t n, int32_t *resume)
{
    if (call_break_polled()) {
        kv_vm.code_ptr = resume;
        kv_vm.error_word = 1;
        return;
    }
    call_frame saved;
    save_registers(saved, resume);
    enter_call(f);
    if (loops_running > 0 && loops_running % KV_DEEP_EVERY == 0) {
        if (!kv_run_on_new_stack(f, n)) {
            kv_vm.code_ptr = resume;
            kv_vm.error_word = 3998;
            return;
        }
    } else {
        kv_run(f, n);
    }
    resume_caller(saved);
}

}  // namespace

void kv_call_function(KavuValue *f, int32_t n) { call_function_at(f, n, kv_vm.code_ptr); }

namespace {

void op_display() { kv_op_display(); }

void op_add() { kv_op_add(); }
void op_sub() { kv_op_sub(); }
void op_join_row() { kv_op_join_row(); }
void op_join_col() { kv_op_join_col(); }

template <int32_t OP>
void op_colon() { kv_op_colon(OP); }

template <int32_t OP>
void op_compare() { kv_op_compare(OP); }

// Subscript stores into a local read the local's slot.
void op_store_sub2() { kv_op_subscript2_set(operand(), false); }
void op_store_sub2_pop() { kv_op_subscript2_set(operand(), true); }
void op_store_sub1() { kv_op_subscript1_set(operand(), false); }
void op_store_sub1_pop() { kv_op_subscript1_set(operand(), true); }
void op_store_range() { kv_op_range_set(operand(), false); }
void op_store_range_pop() { kv_op_range_set(operand(), true); }

// The end of the code: the function returns nothing.
void op_return_void()
{
    KavuValue *v = kv_new_matrix(KV_REAL, 0, 0);
    if (!v) return;
    if (!kv_push(v)) {
        kv_free_value(v);
        return;
    }
    kv_vm.error_word = KV_ERR_RETURN;
}

template <int32_t OP>
void op_declare() { kv_op_declare(OP); }
template <int32_t OP>
void op_optional() { kv_op_optional(OP); }
template <int32_t OP>
void op_check() { kv_op_result_check(OP); }
template <int32_t OP>
void op_struct_local() { kv_op_struct_local(OP); }

template <int32_t OP>
void op_class_local() { kv_op_class_local(OP); }

// The handler table, by opcode: op_unassigned where the table runs nothing
// (instructions run at the loop's own labels, the data heads, the unused
// numbers).
using handler_table = std::array<handler, 256>;

// The handlers of a family of consecutive opcodes, each the family's
// handler for its own opcode.
template <int32_t FIRST, int32_t... I>
constexpr void declare_family(handler_table &ops, std::integer_sequence<int32_t, I...>)
{
    ((ops[FIRST + I] = op_declare<FIRST + I>), ...);
}
template <int32_t FIRST, int32_t... I>
constexpr void optional_family(handler_table &ops, std::integer_sequence<int32_t, I...>)
{
    ((ops[FIRST + I] = op_optional<FIRST + I>), ...);
}
template <int32_t FIRST, int32_t... I>
constexpr void struct_family(handler_table &ops, std::integer_sequence<int32_t, I...>)
{
    ((ops[FIRST + I] = op_struct_local<FIRST + I>), ...);
}
template <int32_t FIRST, int32_t... I>
constexpr void class_family(handler_table &ops, std::integer_sequence<int32_t, I...>)
{
    ((ops[FIRST + I] = op_class_local<FIRST + I>), ...);
}
template <int32_t FIRST, int32_t LAST>
using family = std::make_integer_sequence<int32_t, LAST - FIRST + 1>;

constexpr handler_table make_table()
{
    handler_table ops{};
    for (handler &h : ops) h = op_unassigned;
    ops[OP_NOP] = op_no_operation;
    ops[OP_AND] = kv_op_and;
    ops[OP_NOT] = kv_op_not;
    ops[OP_MUL] = kv_op_mul;
    ops[OP_RANGE_SUB] = kv_op_range_get;
    ops[OP_POW_MATRIX] = kv_op_pow;
    ops[OP_STORE_RANGE] = op_store_range;
    ops[OP_OR] = kv_op_or;
    ops[OP_STORE_RANGE_POP] = op_store_range_pop;
    ops[OP_NEG] = kv_op_neg;
    ops[OP_TRANSPOSE] = kv_op_transpose;
    ops[OP_DIV] = kv_op_div;
    ops[OP_KRON] = kv_op_kron;
    ops[OP_DOTDOT] = kv_op_rowrange;
    ops[OP_COLONCOLON] = kv_op_colrange;
    ops[OP_SUB2] = kv_op_subscript2_get;
    ops[OP_STORE_SUB2] = op_store_sub2;
    ops[OP_SUB1] = kv_op_subscript1_get;
    ops[OP_STORE_SUB1] = op_store_sub1;
    ops[OP_STORE_SUB2_POP] = op_store_sub2_pop;
    ops[OP_STORE_SUB1_POP] = op_store_sub1_pop;
    ops[OP_STORE_SUB1_AT] = kv_op_subscript1_set_ref;
    ops[OP_STORE_SUB2_AT] = kv_op_subscript2_set_ref;
    ops[OP_STORE_RANGE_AT] = kv_op_range_set_ref;
    ops[OP_PTR_CAST] = kv_op_ptrcast;
    ops[OP_EQ] = op_compare<OP_EQ>;
    ops[OP_GE] = op_compare<OP_GE>;
    ops[OP_LE] = op_compare<OP_LE>;
    ops[OP_GT] = op_compare<OP_GT>;
    ops[OP_LT] = op_compare<OP_LT>;
    ops[OP_NE] = op_compare<OP_NE>;
    ops[OP_CALL_USER] = op_call_user;
    ops[OP_JUMP_FALSE] = op_jump_zero;
    ops[OP_END] = op_return_void;
    ops[OP_PUSH_DOUBLE] = op_push_real;
    ops[OP_ADD] = op_add;
    ops[OP_MARK] = op_skip;
    ops[OP_BIND_GLOBAL] = op_find;
    ops[OP_SUB] = op_sub;
    ops[OP_ARGS_RANGE] = kv_op_args_range;
    ops[OP_ARG_FN_CHECK] = kv_op_is_function;
    ops[OP_IS_ROW] = op_check<OP_IS_ROW>;
    ops[OP_IS_COL] = op_check<OP_IS_COL>;
    ops[OP_IS_VECTOR] = op_check<OP_IS_VECTOR>;
    ops[OP_IS_REAL] = op_check<OP_IS_REAL>;
    ops[OP_IS_STRING] = op_check<OP_IS_STRING>;
    ops[OP_IS_COMPLEX] = op_check<OP_IS_COMPLEX>;
    ops[OP_IS_NUMERIC] = op_check<OP_IS_NUMERIC>;
    ops[OP_IS_VOID] = op_check<OP_IS_VOID>;
    ops[OP_NEW_LOCAL] = op_declare<OP_NEW_LOCAL>;
    declare_family<OP_LOCAL_COMPLEX_MATRIX>(ops, family<OP_LOCAL_COMPLEX_MATRIX, OP_LOCAL_POINTER_SCALAR>());
    optional_family<OP_OPTIONAL_REAL_MATRIX>(ops, family<OP_OPTIONAL_REAL_MATRIX, OP_OPTIONAL_POINTER_SCALAR>());
    struct_family<OP_LOCAL_STRUCT_MATRIX>(ops, family<OP_LOCAL_STRUCT_MATRIX, OP_OPTIONAL_STRUCT_COLVECTOR>());
    class_family<OP_LOCAL_CLASS_MATRIX>(ops, family<OP_LOCAL_CLASS_MATRIX, OP_OPTIONAL_CLASS_COLVECTOR>());
    ops[OP_PUSH_STRING] = op_push_string;
    ops[OP_DISPLAY] = op_display;
    ops[OP_PUSH_EMPTY] = op_push_empty;
    ops[OP_CALL_BUILTIN] = op_call_builtin;
    ops[OP_PUSH_FN] = op_push_fn_local;
    ops[OP_ROWJOIN] = op_join_row;
    ops[OP_COR] = op_colon<OP_COR>;
    ops[OP_CAND] = op_colon<OP_CAND>;
    ops[OP_CSUB] = op_colon<OP_CSUB>;
    ops[OP_CMUL] = op_colon<OP_CMUL>;
    ops[OP_CDIV] = op_colon<OP_CDIV>;
    ops[OP_CEQ] = op_colon<OP_CEQ>;
    ops[OP_CGE] = op_colon<OP_CGE>;
    ops[OP_CLE] = op_colon<OP_CLE>;
    ops[OP_CLT] = op_colon<OP_CLT>;
    ops[OP_CGT] = op_colon<OP_CGT>;
    ops[OP_CNE] = op_colon<OP_CNE>;
    ops[OP_CADD] = op_colon<OP_CADD>;
    ops[OP_COLJOIN] = op_join_col;
    ops[OP_CPOW_ELEMENT] = op_colon<OP_CPOW_ELEMENT>;
    ops[OP_DUP] = op_dup;
    ops[OP_PUSH_ZERO] = op_push_zero;
    ops[OP_PUSH_ONE] = op_push_one;
    ops[OP_PUSH_MISSING] = op_push_missing;
    ops[OP_PUSH_IMAG] = op_push_imag;
    ops[OP_LINE] = op_line;
    ops[OP_DEREF] = op_deref;
    ops[OP_ADDRESS] = op_address;
    ops[OP_PUSH_NULL] = op_push_null;
    ops[OP_STORE_AT] = op_assign_through;
    ops[OP_CALL_PTR] = op_call_pointer;
    ops[OP_BIND_TYPED] = op_extern;
    ops[OP_VERSION] = op_version;
    ops[OP_FIND_FN] = op_find_fn;
    ops[OP_MEMBER] = kv_op_member;
    ops[OP_CLASS_STATIC] = kv_op_class_static;
    ops[OP_CALL_MEMBER] = kv_op_call_member;
    ops[OP_CALL_VIRTUAL_NAME] = kv_op_call_virtual_name;
    ops[OP_CALL_ANCESTOR] = kv_op_call_virtual;
    ops[OP_FIND_MEMBER_FN] = kv_op_find_member_fn;
    ops[OP_CLASS_CHECK] = kv_op_class_convert;
    ops[OP_MEMBER_LOCAL] = kv_op_member_local;
    ops[OP_MEMBER_LOCAL2] = kv_op_member_local2;
    ops[OP_PRE_INC_AT] = op_inc_top;
    ops[OP_PRE_DEC_AT] = op_dec_top;
    ops[OP_POST_INC_AT] = op_post_inc;
    ops[OP_POST_DEC_AT] = op_post_dec;
    return ops;
}
constexpr handler_table TABLE = make_table();

// Every instruction of the list that the table runs (TABLE and BOTH) has a
// handler there, and the table holds none for the others: an instruction
// run at a label of the loop only (LOOP), a data head (DATA) or a number
// the list does not give.
consteval bool table_matches_list()
{
    bool listed[256] = {};
    for (const kvc_opcode_row &r : KVC_OPCODE_ROWS) {
        listed[r.number] = true;
        const bool wants = r.run == kvc_run::TABLE || r.run == kvc_run::BOTH;
        if (wants != (TABLE[r.number] != op_unassigned)) return false;
    }
    for (int32_t op = 0; op < 256; ++op)
        if (!listed[op] && TABLE[op] != op_unassigned) return false;
    return true;
}
static_assert(table_matches_list(), "the Kavu handler table and the instruction list disagree");

// Store the top into local k; the local takes its place on the stack.
void store_local(int32_t k)
{
    KavuValue *v = top(), *l = local(k);
    if (v == l) {
        if (l->view) kv_assign_value(l, l, false);
        return;
    }
    if (kv_assign_value(l, v, true)) return;
    kv_release(v);
    ++l->refcount;
    top() = l;
}

void count_local(int32_t k, double delta)
{
    KavuValue *l = local(k);
    if (l->view) {
        kv_vm.error_word = 3103;
        return;
    }
    if (l->eltype != KV_REAL) {
        kv_vm.error_word = 3253;
        return;
    }
    // A local never set is a 0 x 0 real with no element to count: the
    // conformability error the stack's ++ and -- give.
    if (l->rows * l->cols < 1) {
        kv_vm.error_word = 3204;
        return;
    }
    kv_real(l)[0] += delta;
}

// v is a real 1 x 1 array (not a function, not a view).
inline bool plain_real_scalar(const KavuValue *v)
{
    return v->eltype == KV_REAL && v->view == 0 && v->rows == 1 && v->cols == 1 && !kv_is_function(v);
}

// l and r are real 1 x 1 arrays (not functions, not views).
inline bool real_scalar_pair(const KavuValue *l, const KavuValue *r)
{
    return l->eltype == KV_REAL && r->eltype == KV_REAL && l->view == 0 && r->view == 0 && l->rows == 1 &&
           l->cols == 1 && r->rows == 1 && r->cols == 1 && !kv_is_function(l) && !kv_is_function(r);
}

// The sum or difference of two real scalars as + and - give it.
inline double real_addsub(bool add, double a, double b)
{
    if (a >= MATH_MISSING || b >= MATH_MISSING) return MATH_MISSING;
    const double x = add ? a + b : a - b;
    return std::isfinite(x) ? x : MATH_MISSING;
}

// A real scalar temporary from the pools, when both hold one (else null:
// the caller takes the general path). The loop runs at depth 0 or more,
// where kv_new_real takes the pools' records.
inline KavuValue *pooled_real(double x)
{
    if (kv_pool.headers_n > 0 && kv_pool.scalars_n > 0) return kv_new_pooled_real(x);
    return nullptr;
}

// a + k (or - k, as op is OP_ADD or OP_SUB) pushed as the one temporary the three
// instructions leave, when both pushes have room and the pools hold the
// record; pc then moves on by skip words.
inline bool push_sum(int32_t *&pc, KavuValue **&sp, const KavuValue *a, int32_t op, double k, int32_t skip)
{
    if (!plain_real_scalar(a) || sp + 2 >= kv_vm.stack_end) return false;
    KavuValue *v = pooled_real(real_addsub(op == OP_ADD, kv_real(const_cast<KavuValue *>(a))[0], k));
    if (!v) return false;
    *++sp = v;
    ++v->refcount;
    pc += skip;
    return true;
}

// x op b (op OP_GE, OP_LE, OP_GT or OP_LT) into the condition register and the jump
// on it taken at once (pc at the push of x).
inline void compare_jump(int32_t *&pc, int32_t op, double x, double b)
{
    bool t;
    switch (op) {
    case OP_GE: t = x >= b; break;
    case OP_LE: t = x <= b; break;
    case OP_GT: t = x > b; break;
    default: t = x < b; break;
    }
    kv_vm.condition = t;
    if (t) {
        pc += 6;
    } else {
        pc = kv_vm.code_base + pc[6] - 1;
    }
}

inline bool is_jump_on_compare(const int32_t *pc)
{
    static_assert(OP_LT - OP_GE == 3, "the orderings >= <= > < are numbered in a row");
    return pc[4] >= OP_GE && pc[4] <= OP_LT && (pc[5] == OP_JUMP_FALSE || pc[5] == OP_JUMP_COND);
}

// The common instruction runs that begin by pushing a local, done at once
// when every value they touch is a real scalar: what they leave (values,
// the condition register, the stack) is what the single instructions
// leave, without the temporaries. pc is at the push, sp the top slot and
// args the first argument's; on true pc is at the last word of the run
// (or before a taken jump's target) and sp the new top.
// The runs (OP_ left out of the names; a, b, c locals, k a literal, t a
// target):
//   PUSH_LOCAL a, PUSH_LOCAL b, ADD|SUB, STORE_LOCAL c, POP
//                                         c = a + b; (or -)
//   PUSH_LOCAL a, PUSH_LOCAL b, ADD|SUB, STORE_LOCAL_POP c
//                                         the same as the optimiser leaves it
//   PUSH_LOCAL a, INC_LOCAL|DEC_LOCAL a, POP
//                                         a++; (or --) as a statement
//   PUSH_LOCAL a, PUSH_DOUBLE k|PUSH_LOCAL b, GE|LE|GT|LT, JUMP_FALSE|JUMP_COND t
//                                         a <= k (or b) tested by a jump
//   PUSH_LOCAL a, ARG_CHECK, [SCALAR], [IS_REAL], POP
//                                         a real scalar argument's checks
//   PUSH_LOCAL a, PUSH_DOUBLE k|PUSH_ONE, ADD|SUB
//                                         a + k (or -) left on the stack
inline bool fused_from_local(int32_t *&pc, KavuValue **&sp, KavuValue **args)
{
    const int32_t next = pc[2];
    switch (next) {
    case OP_ARG_CHECK: {
        // PUSH_LOCAL a, ARG_CHECK, [SCALAR], [IS_REAL], POP: an argument's
        // checks in a prologue, which a real scalar passes.
        int32_t k = 3;
        if (pc[k] == OP_SCALAR) ++k;
        if (pc[k] == OP_IS_REAL) ++k;
        if (pc[k] != OP_POP || !plain_real_scalar(args[pc[1]])) return false;
        pc += k;
        return true;
    }
    case OP_INC_LOCAL:
    case OP_DEC_LOCAL: {
        KavuValue *a = args[pc[1]];
        if (pc[3] != pc[1] || pc[4] != OP_POP || !plain_real_scalar(a)) return false;
        kv_real(a)[0] += next == OP_INC_LOCAL ? 1 : -1;
        pc += 4;
        return true;
    }
    case OP_PUSH_ONE:
        return (pc[3] == OP_ADD || pc[3] == OP_SUB) && push_sum(pc, sp, args[pc[1]], pc[3], 1, 3);
    case OP_PUSH_DOUBLE: {
        KavuValue *a = args[pc[1]];
        if (pc[4] == OP_ADD || pc[4] == OP_SUB) return push_sum(pc, sp, a, pc[4], code_double(pc[3]), 4);
        if (!is_jump_on_compare(pc) || !plain_real_scalar(a)) return false;
        compare_jump(pc, pc[4], kv_real(a)[0], code_double(pc[3]));
        return true;
    }
    case OP_PUSH_LOCAL: {
        KavuValue *a = args[pc[1]], *bv = args[pc[3]];
        if (!plain_real_scalar(a) || !plain_real_scalar(bv)) return false;
        if ((pc[4] == OP_ADD || pc[4] == OP_SUB) &&
            ((pc[5] == OP_STORE_LOCAL && pc[7] == OP_POP) || pc[5] == OP_STORE_LOCAL_POP)) {
            KavuValue *c = args[pc[6]];
            if (!plain_real_scalar(c)) return false;
            kv_real(c)[0] = real_addsub(pc[4] == OP_ADD, kv_real(a)[0], kv_real(bv)[0]);
            pc += pc[5] == OP_STORE_LOCAL_POP ? 6 : 7;
            return true;
        }
        if (!is_jump_on_compare(pc)) return false;
        compare_jump(pc, pc[4], kv_real(a)[0], kv_real(bv)[0]);
        return true;
    }
    default: return false;
    }
}

void release_down_to(KavuValue **base)
{
    while (kv_vm.top >= base) kv_pop_release();
}

// The registers of a function entered with its n arguments on top (top
// the top slot): its first instruction (after the version word) is next,
// which the loop holds in its code pointer. Past the nesting limit the
// error word is 3998.
inline int32_t *enter_function(KavuValue *f, int32_t n, KavuValue **top)
{
    if (f->name) f->name->stamp = kv_generation;
    kv_vm.arg_base = top - (n - 1);
    kv_vm.arg_count = n;
    kv_vm.cur_fn = f;
    ++kv_vm.depth;
    kv_vm.prev_version = kv_vm.version;
    int32_t *code = static_cast<int32_t *>(f->data);
    kv_vm.version = code[1];
    if (kv_vm.depth > DEPTH_MAX) kv_vm.error_word = 3998;
    kv_vm.code_base = code;
    return code + 2;
}

}  // namespace

// The loop dispatches through a table of label addresses: each instruction
// ends with its own indirect jump to the next one, which the processor
// predicts far better than the single jump of a switch. After every
// instruction the code pointer moves on and a raised error word ends the
// loop, as the instructions expect. Instructions without a label of their
// own run through the handler table. Three registers are held in locals
// (machine registers) while the loop runs: the code pointer pc, the top
// slot sp and the first argument's slot args. pc and sp are stored into
// kv_vm before every call that may read them (handlers, calls, releases
// that may free, error messages, which show the position) and read back
// after every call that may move them; args changes only with a call or a
// return and is read back with them.
#define KV_SYNC_OUT() (kv_vm.code_ptr = pc, kv_vm.top = sp)
#define KV_SYNC_IN() (pc = kv_vm.code_ptr, sp = kv_vm.top, args = kv_vm.arg_base)
#define KV_DISPATCH()                                                          \
    do {                                                                       \
        if (kv_vm.error_word != 0) goto loop_end;                              \
        const uint32_t next_op = static_cast<uint32_t>(*pc);                   \
        goto *labels[next_op < 256 ? next_op : 0];                             \
    } while (0)
#define KV_NEXT()                                                              \
    do {                                                                       \
        ++pc;                                                                  \
        KV_DISPATCH();                                                         \
    } while (0)
// The same after an instruction that raised no error (the error word is
// zero at every instruction's start).
#define KV_NEXT_OK()                                                           \
    do {                                                                       \
        const uint32_t next_op = static_cast<uint32_t>(*++pc);                 \
        goto *labels[next_op < 256 ? next_op : 0];                             \
    } while (0)
// Drops the reference of v (taken off the stack already).
#define KV_RELEASE(v)                                                          \
    do {                                                                       \
        KavuValue *const rel_ = (v);                                           \
        if (!kv_release_short(rel_)) {                                         \
            KV_SYNC_OUT();                                                     \
            kv_free_by_kind(rel_);                                             \
            KV_SYNC_IN();                                                      \
        }                                                                      \
    } while (0)
// Pops the top value and drops its reference.
#define KV_POP_RELEASE()                                                       \
    do {                                                                       \
        KavuValue *const top_ = *sp;                                           \
        *sp-- = nullptr;                                                       \
        KV_RELEASE(top_);                                                      \
    } while (0)

void kv_run(KavuValue *f, int32_t n)
{
    static void *labels[256];
    static bool labels_ready = false;
    if (!labels_ready) {
        for (void *&l : labels) l = &&op_table;
        // The instructions of the list run at the loop's own labels (LOOP
        // and BOTH) jump to run_<name>: one without its label does not
        // compile.
#define KV_LABEL_LOOP(name) labels[name] = &&run_##name;
#define KV_LABEL_BOTH(name) labels[name] = &&run_##name;
#define KV_LABEL_TABLE(name)
#define KV_LABEL_DATA(name)
#define KV_LABEL(name, number, run) KV_LABEL_##run(name)
        KVC_OPCODES(KV_LABEL)
#undef KV_LABEL
#undef KV_LABEL_DATA
#undef KV_LABEL_TABLE
#undef KV_LABEL_BOTH
#undef KV_LABEL_LOOP
        labels_ready = true;
    }
    ++loops_running;
    // Calls of user functions made here run in this loop: the frames above
    // frame_base are theirs.
    const int32_t frame_base = call_frames_n;
    int32_t poll = 0;
    int32_t *pc = enter_function(f, n, kv_vm.top);
    KavuValue **sp = kv_vm.top;
    KavuValue **args = kv_vm.arg_base;
    KV_DISPATCH();
run_OP_JUMP:
    if (++poll >= winpoll.pollrate[0]) {
        poll = 0;
        KV_SYNC_OUT();
        win_poll(winpoll.pollrate[0]);
        KV_SYNC_IN();
    }
    if (interp.break_flag) {
        kv_vm.error_word = 1;
        KV_NEXT();
    }
    pc = kv_vm.code_base + pc[1] - 1;
    KV_NEXT();
run_OP_POP:
    KV_POP_RELEASE();
    KV_NEXT();
run_OP_RETURN:
    ++pc;
    goto return_top;
run_OP_ARGS_EXACT: {
    const int32_t want = *++pc;
    if (kv_vm.arg_count != want) {
        char buf[100];
        std::snprintf(buf, sizeof buf, "expected %d arguments but received %d", want, kv_vm.arg_count);
        KV_SYNC_OUT();
        kv_error_msg(3001, buf);
        KV_SYNC_IN();
        KV_NEXT();
    }
    // The push of an argument for its checks comes next in most prologues.
    if (pc[1] == OP_PUSH_LOCAL) {
        ++pc;
        goto run_OP_PUSH_LOCAL;
    }
    KV_NEXT_OK();
}
run_OP_STORE_LOCAL: {
    KavuValue *v = *sp, *l = args[pc[1]];
    if (v != l && plain_real_scalar(v) && plain_real_scalar(l)) {
        // A real scalar into a real scalar: the value is copied, which is
        // what the move or the copy of the general path leaves. A pop right
        // after (an assignment statement) is done at once.
        ++pc;
        kv_real(l)[0] = kv_real(v)[0];
        if (pc[1] == OP_POP) {
            ++pc;
            KV_POP_RELEASE();
            KV_NEXT();
        }
        ++l->refcount;
        *sp = l;
        KV_RELEASE(v);
        KV_NEXT();
    }
    ++pc;
    KV_SYNC_OUT();
    store_local(*pc);
    KV_SYNC_IN();
    KV_NEXT();
}
run_OP_STORE_LOCAL_POP: {
    KavuValue *v = *sp, *l = args[*++pc];
    if (v != l && plain_real_scalar(v) && plain_real_scalar(l)) {
        // A real scalar into a real scalar: the value is copied, which is
        // what the move or the copy of the general path leaves; the
        // temporary goes and the stack shrinks.
        kv_real(l)[0] = kv_real(v)[0];
        KV_POP_RELEASE();
        KV_NEXT();
    }
    KV_SYNC_OUT();
    store_local(*pc);
    if (kv_vm.error_word == 0) kv_pop_release();
    KV_SYNC_IN();
    KV_NEXT();
}
run_OP_PUSH_LOCAL:
    if (fused_from_local(pc, sp, args)) KV_NEXT_OK();
    if (sp + 1 >= kv_vm.stack_end) {
        kv_vm.error_word = 3998;
        ++pc;
        KV_NEXT();
    }
    {
        KavuValue *v = args[*++pc];
        *++sp = v;
        ++v->refcount;
    }
    KV_NEXT_OK();
run_OP_INC_LOCAL:
    ++pc;
    KV_SYNC_OUT();
    count_local(*pc, 1);
    KV_NEXT();
run_OP_DEC_LOCAL:
    ++pc;
    KV_SYNC_OUT();
    count_local(*pc, -1);
    KV_NEXT();
run_OP_JUMP_COND: {
    const int32_t target = *++pc;
    KV_POP_RELEASE();
    if (kv_vm.condition == 0) pc = kv_vm.code_base + target - 1;
    KV_NEXT();
}
run_OP_ARG_CHECK:
    if (kv_is_function(*sp)) {
        KavuValue *v = *sp;
        KV_SYNC_OUT();
        kv_error_msg(3102, (std::string(v->name ? v->name->name : "<tmp>") + " not a matrix").c_str());
        KV_SYNC_IN();
    }
    KV_NEXT();
run_OP_SCALAR:
    if (!plain_real_scalar(*sp)) {
        KV_SYNC_OUT();
        kv_op_result_check(OP_SCALAR);
        KV_SYNC_IN();
        KV_NEXT();
    }
    // OP_IS_REAL right after: a real scalar passes it too; a return after
    // the checks is taken at once.
    if (pc[1] == OP_IS_REAL) ++pc;
    if (pc[1] == OP_RETURN) {
        pc += 2;
        goto return_top;
    }
    KV_NEXT_OK();
run_OP_IS_REAL:
    if ((*sp)->eltype != KV_REAL || kv_is_function(*sp)) {
        KV_SYNC_OUT();
        kv_op_result_check(OP_IS_REAL);
        KV_SYNC_IN();
    }
    KV_NEXT();
run_OP_JUMP_FALSE: {
    // A real scalar condition is tested here; every other value goes
    // through the general test and its errors.
    KavuValue *v = *sp;
    if (plain_real_scalar(v)) {
        const int32_t target = *++pc;
        const bool is_false = kv_real(v)[0] == 0;
        KV_POP_RELEASE();
        if (is_false) pc = kv_vm.code_base + target - 1;
        KV_NEXT();
    }
    KV_SYNC_OUT();
    op_jump_zero();
    KV_SYNC_IN();
    KV_NEXT();
}
run_OP_PUSH_DOUBLE: {
    // Push a double constant (the commonest constant).
    ++pc;
    KavuValue *v = sp + 1 < kv_vm.stack_end ? pooled_real(code_double(*pc)) : nullptr;
    if (v) {
        *++sp = v;
        ++v->refcount;
        KV_NEXT_OK();
    }
    KV_SYNC_OUT();
    op_push_real_at(*pc);
    KV_SYNC_IN();
    KV_NEXT();
}
run_OP_PUSH_ONE: {
    KavuValue *v = sp + 1 < kv_vm.stack_end ? pooled_real(1) : nullptr;
    if (v) {
        *++sp = v;
        ++v->refcount;
        KV_NEXT_OK();
    }
    KV_SYNC_OUT();
    op_push_one();
    KV_SYNC_IN();
    KV_NEXT();
}
run_OP_CALL_USER: {
    // A user function (neither a struct nor a class definition) in local
    // k called with n arguments; every other case goes through the table.
    KavuValue *fn = args[pc[1]];
    if (kv_is_function(fn) && fn->cols != -1 && fn->cols != -2) {
        const int32_t nargs = pc[2];
        pc += 2;
        KV_SYNC_OUT();
        if (call_frames_n == DEPTH_MAX + 2) {
            call_function_at(fn, nargs, pc);
            KV_SYNC_IN();
            KV_NEXT();
        }
        // The callee runs in this loop: the caller's registers go to a
        // frame record and come back when it ends (see loop_end).
        if (call_break_polled()) {
            kv_vm.error_word = 1;
            KV_NEXT();
        }
        call_frame &saved = call_frames[call_frames_n++];
        save_registers(saved, pc);
        enter_call(fn);
        pc = enter_function(fn, nargs, sp);
        args = kv_vm.arg_base;
        KV_DISPATCH();
    }
    KV_SYNC_OUT();
    TABLE[OP_CALL_USER]();
    KV_SYNC_IN();
    KV_NEXT();
}
run_OP_FIND_FN: {
    // A function found by this instruction in the same generation: its
    // cached record is pushed; the rest (and the lookup) through the table.
    KavuValue *fn = nullptr;
    if (pc[1] == kv_generation) std::memcpy(&fn, pc + 2, sizeof fn);
    if (fn && sp + 1 < kv_vm.stack_end) {
        pc += 4 + pc[4];
        *++sp = fn;
        ++fn->refcount;
        KV_NEXT_OK();
    }
    KV_SYNC_OUT();
    TABLE[OP_FIND_FN]();
    KV_SYNC_IN();
    KV_NEXT();
}
run_OP_ADD:
run_OP_SUB:
run_OP_GE:
run_OP_LE:
run_OP_GT:
run_OP_LT: {
    // Two real scalars: the short path of + - and the orderings. The result
    // goes into an operand only the stack holds, else into a new real
    // scalar from the pools.
    KavuValue *l = *(sp - 1), *r = *sp;
    if (real_scalar_pair(l, r)) {
        KavuValue *out = l->refcount == 1 ? l : r->refcount == 1 ? r : pooled_real(0);
        if (out) {
            const double a = kv_real(l)[0], b = kv_real(r)[0];
            double x;
            switch (*pc) {
            case OP_ADD: x = a >= MATH_MISSING || b >= MATH_MISSING ? MATH_MISSING : a + b; break;
            case OP_SUB: x = a >= MATH_MISSING || b >= MATH_MISSING ? MATH_MISSING : a - b; break;
            case OP_GE: x = a >= b; break;
            case OP_LE: x = a <= b; break;
            case OP_GT: x = a > b; break;
            default: x = a < b; break;
            }
            if (*pc == OP_ADD || *pc == OP_SUB) {
                if (!std::isfinite(x)) x = MATH_MISSING;
            } else {
                kv_vm.condition = x != 0;
            }
            kv_real(out)[0] = x;
            // Both operands go, the result takes their place (what
            // kv_pop2_keep does).
            ++out->refcount;
            *sp-- = nullptr;
            *sp = out;
            KV_RELEASE(l);
            KV_RELEASE(r);
            KV_NEXT();
        }
    }
    KV_SYNC_OUT();
    TABLE[*pc]();
    KV_SYNC_IN();
    KV_NEXT();
}
op_table: {
    const int32_t op = *pc;
    KV_SYNC_OUT();
    if (op >= 0 && op < 256)
        TABLE[op]();
    else
        kv_vm.error_word = 3997;
    KV_SYNC_IN();
    KV_NEXT();
}
loop_end:
    if (kv_vm.error_word == KV_ERR_RETURN) {
        kv_vm.error_word = 0;
    return_top:
        // The function returns its top value: the rest of the frame goes
        // (the arguments and locals included) and the result takes the
        // first argument's slot; a value made at this depth becomes the
        // caller's.
        KavuValue *r = *sp;
        *sp-- = nullptr;
        while (sp >= args) KV_POP_RELEASE();
        *args = r;
        sp = args;
        if (r->level == kv_vm.depth && kv_vm.depth > 0) {
            if (r->name) mem_free(r->name);
            r->name = nullptr;
            --r->level;
        }
        if (call_frames_n > frame_base && kv_vm.error_word == 0) {
            // A call made in this loop returns: its caller goes on after
            // the call instruction.
            const call_frame &c = call_frames[--call_frames_n];
            restore_registers(c);
            pc = c.code_ptr;
            args = c.arg_base;
            KV_NEXT_OK();
        }
        KV_SYNC_OUT();
    } else {
        KV_SYNC_OUT();
        if (kv_vm.first_error == 0) kv_vm.first_error = kv_vm.error_word;
        kv_report_error();
        release_down_to(kv_vm.arg_base);
    }
    if (call_frames_n > frame_base) {
        // A call made in this loop ends: its caller goes on after the call
        // instruction (or ends at once on an error passed up).
        resume_caller(call_frames[--call_frames_n]);
        KV_SYNC_IN();
        KV_NEXT();
    }
    --loops_running;
}

#undef KV_POP_RELEASE
#undef KV_RELEASE
#undef KV_NEXT
#undef KV_DISPATCH
#undef KV_SYNC_IN
#undef KV_SYNC_OUT

void kv_sweep_unreferenced()
{
    for (KavuValue *v = kv_next_global(nullptr); v;) {
        if (v->refcount <= 0) {
            kv_free_value(v);
            v = kv_next_global(nullptr);
            continue;
        }
        v = kv_next_global(v);
    }
}

void kv_vm_begin_statement()
{
    kv_vm.first_error = 0;
    kv_vm.running_builtin = nullptr;
    kv_vm.depth = -1;
    kv_vm.error_word = 0;
    kv_vm.line = 0;
    kv_vm.member_call = 1;
    kv_vm.version = kv_vm.prev_version = interp.version > 890 ? interp.version : 890;
}

int kv_run_statement()
{
    if (!kv_stack_init()) {
        disp_text_at(LEVEL_ERROR, "insufficient memory for kavu system stack\n");
        return 9801;
    }
    char name[32];
    std::snprintf(name, sizeof name, "<istmt%d>", kv_stmt_level);
    KavuValue *f = kv_find_function(nullptr, name, nullptr);
    if (!f) return 0;
    const KavuVM saved = kv_vm;
    ++f->refcount;
    interp.output_level = 0;
    disp_set_style();
    kv_vm_begin_statement();
    kv_vm.more_flag = 0;
    if (set_shared.kavudebug) disp_text_at(1, "\nexecution begins..\n");
    // Break processing switched off by the statement lasts until its end.
    const int breaks_before = interp.breaks_enabled;
    interp.break_flag = 0;
    interp.pending_break = 0;
    // Memory the library refuses outside a built-in (which answers 3900
    // itself) ends the statement the same way: the loops and calls it left
    // are dropped and the statement's values go below.
    const int32_t frames_before = call_frames_n;
    const int32_t loops_before = loops_running;
    bool refused = false;
    try {
        kv_run(f, 0);
    } catch (const std::bad_alloc &) {
        refused = true;
    } catch (const std::length_error &) {
        refused = true;
    }
    if (refused) {
        call_frames_n = frames_before;
        loops_running = loops_before;
        // The code stands even when its traceback finds no memory either.
        kv_vm.error_word = 3900;
        if (kv_vm.first_error == 0) kv_vm.first_error = 3900;
        alloc_optional([] { kv_error_msg(3900, "insufficient memory"); });
    }
    if (kv_vm.more_flag) kbi_more_setting(kv_vm.more_value != 0);
    interp.output_level = 0;
    int rc;
    if (kv_vm.error_word != 0 && kv_vm.first_error != 0 && kv_vm.first_error != KV_ERR_EXIT) {
        if (kv_stmt_level <= 1) kv_sweep_unreferenced();
        rc = kv_vm.first_error == 1 ? 1 : std::abs(kv_vm.first_error);
    } else {
        rc = interp.break_flag ? 1 : 0;
    }
    while (kv_vm.top > saved.top) kv_pop_release();
    kv_files_close_level(kv_stmt_level, true);
    kv_unprepare_all_classes();
    --f->refcount;
    kv_free_function(f);
    if (kv_stmt_level <= 1) kv_drop_kept_block();
    break_enable(breaks_before);
    KavuValue **top_now = kv_vm.top;
    kv_vm = saved;
    kv_vm.top = top_now;
    return rc;
}
