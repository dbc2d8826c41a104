// Operands and results of matrix operations by class-qualified name (one
// class letter and the matrix name): the lookup with the class set, the
// "matrix A not found" refusal of an absent or empty operand, and the store
// of a result from the work buffer (row stride matsize) under its class.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"

struct mat_operand {
    std::string q;      // the class-qualified name
    std::string name;   // without its letter
    mat_kinds k;
    matrix_handle h;
    bool present() const { return h.payload && h.rows > 0 && h.cols > 0; }
};

// Fills op (the current class becomes the operand's); true when the matrix
// exists (it may still have no rows or columns).
bool mat_operand_find(const char *q, mat_operand *op);
// As mat_operand_find; an absent or empty operand is "matrix NAME not
// found" and 111.
int mat_operand_get(const char *q, mat_operand *op);
// Looks the handle of op up again (after a store that may have moved it).
void mat_operand_refresh(mat_operand *op);
// Stores rows x cols of buf (row stride stride) under dst with the storage
// code; 0, or 950 after dropping dst when the store fails.
int mat_result_store(const char *dst, uint32_t storage, const double *buf, int64_t stride, int32_t rows,
                     int32_t cols);
// True when the two class-qualified names are the same matrix.
inline bool mat_same(const char *a, const char *b) { return std::string(a) == b; }
// The integer argument of a size or index: half up, clamped to +-2147483647.
int64_t mat_int_argument(double x);
// A size argument of I(), J() and matuniform(): 198 when missing or not
// positive after rounding, 908 above matsize.
int mat_size_argument(double x, int32_t *out);
