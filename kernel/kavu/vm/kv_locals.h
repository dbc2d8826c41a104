// Instructions of a function's frame that its prologue runs: the argument
// count range, the declarations of typed locals, the defaults of omitted
// optional arguments, the check of an argument declared as a function, and
// the result checks of declared types (shape and element), which look at
// the top of the stack without popping it.
#pragma once
#include <cstdint>

// 35: operands lo, hi.
void kv_op_args_range();
// 37, 97-111: a new local of the opcode's type, named, at the call depth.
void kv_op_declare(int32_t op);
// 122-137: operands position p (from 1) and name; the local is made only
// when the caller passed fewer than p arguments.
void kv_op_optional(int32_t op);
// 56: the top must be a function record.
void kv_op_is_function();
// 12, 26, 27, 29, 90, 75, 76, 83, 85.
void kv_op_result_check(int32_t op);

struct KavuValue;
// Whether x is a global that the running function's prologue bound by name
// into a slot of its frame (a statement binds every global it names, a
// function every external it declares). The binding is the variable itself
// seen from this frame, not a holder of its own; the slots looked at lie
// below the n arguments of the built-in now running.
bool kv_frame_binds(const KavuValue *x, int32_t n);
