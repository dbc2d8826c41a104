// The Kavu operators * (matrix product, scalar product, string
// repetition), / (by a scalar), ^ (scalar power), # (Kronecker product),
// the logical & and | of scalars, ! and unary minus by element, the
// conjugate transpose ' and the (pointer) cast. Each works on the values on
// top of the stack; on failure the error word is set and the operands stay,
// on success the result replaces them.
#pragma once
#include <cstdint>

struct KavuValue;

void kv_op_mul();        // 21
void kv_op_div();        // 73
void kv_op_pow();        // 23
void kv_op_kron();       // 86
void kv_op_and();        // 13
void kv_op_or();         // 43
void kv_op_not();        // 20
void kv_op_neg();        // 71
void kv_op_transpose();  // 72
void kv_op_ptrcast();    // 154

// C = A B for real arrays (C made by the caller, rows(A) x cols(B));
// missing values in a row of A or a column of B make that row or column of
// C missing, other non-finite results are missing. Sets the error word to 1
// when Break stops it.
void kv_matmul_real(KavuValue *C, const KavuValue *A, const KavuValue *B);
// The same with at least one complex operand (C complex).
void kv_matmul_complex(KavuValue *C, const KavuValue *A, const KavuValue *B);
