// Subscripts of Kavu values: list subscripts A[r, c] and A[k] and range
// subscripts A[|s|], read and stored, and the range vectors a..b and a::b.
// Each handler works on the values on top of the stack; on failure it sets
// the error word and leaves the stack to the machine's error exit, on
// success its operands are replaced as the instruction says.
#pragma once
#include <cstdint>

struct KavuValue;

// Indices (from 0) of subscript s against a dimension of n: the count, or
// -1 with the error word 3301. A single missing value gives 0 .. n - 1 and
// sets *all. idx must hold max(rows x cols of s, n, 1) entries.
int64_t kv_subscript_indices(int64_t *idx, bool *all, KavuValue *s, int64_t n);

// Opcodes 91 and 93: read A[r, c] and A[k].
void kv_op_subscript2_get();
void kv_op_subscript1_get();
// Opcodes 92/95 (A a local, slot k; keep or drop v) and 116 (A on the stack).
void kv_op_subscript2_set(int32_t slot, bool drop);
void kv_op_subscript2_set_ref();
// Opcodes 94/96 and 115.
void kv_op_subscript1_set(int32_t slot, bool drop);
void kv_op_subscript1_set_ref();
// Opcode 22: read A[|s|]; 24/44 (local) and 117 (on the stack): store.
void kv_op_range_get();
void kv_op_range_set(int32_t slot, bool drop);
void kv_op_range_set_ref();
// Opcodes 87 (a..b, a row) and 88 (a::b, a column).
void kv_op_rowrange();
void kv_op_colrange();
