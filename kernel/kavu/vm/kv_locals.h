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
