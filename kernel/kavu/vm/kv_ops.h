// The operator handlers of the Kavu virtual machine that work on the two
// values on top of the stack (left below, right on top): + and -, the
// colon operators, the joins and the comparisons; and the display of a
// statement's value. Each sets the error word on failure and leaves the
// stack for the error exit; on success both operands are replaced by the
// result.
#pragma once
#include <cstdint>

struct KavuValue;

void kv_op_add();
void kv_op_sub();
// Colon operators by opcode (59 to 70 and 77).
void kv_op_colon(int32_t opcode);
void kv_op_join_row();
void kv_op_join_col();
// Comparisons by opcode (14 to 19); they set the condition register.
void kv_op_compare(int32_t opcode);
bool kv_values_equal(KavuValue *l, KavuValue *r);
// Two struct (class) instances, either null: equal when the same instance,
// both null, or with as many members, member by member equal (two null
// members equal, one null member not, others by kv_values_equal).
bool kv_struct_equal(KavuValue *x, KavuValue *y);
bool kv_class_equal(KavuValue *x, KavuValue *y);
void kv_op_display();

// Releases the top two values except the one that is the result, and
// leaves the result on top in their place (one reference). Returns the
// released operand when it is still alive (held elsewhere), else null.
KavuValue *kv_pop2_keep(KavuValue *result);
// Releases the top two values and pushes the result in their place;
// returns the former second value when it is still alive, else null.
KavuValue *kv_pop2_push(KavuValue *result);
