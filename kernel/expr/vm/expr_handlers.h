// Handler templates for numeric built-ins whose kernels take their
// arguments by value in source order: hN<F> calls F with the N arguments
// (the first on top of the stack) and leaves the result in place of the
// deepest one.
#pragma once
#include <cstdint>

#include "kernel/expr/vm/expr_vm.h"

template <double (*F)(double)>
int h1(expr_frame *f, const int32_t *)
{
    f->n[0] = F(f->n[0]);
    return 0;
}

template <double (*F)(double, double)>
int h2(expr_frame *f, const int32_t *)
{
    expr_frame_num_result(f, 2, F(f->n[0], f->n[-1]));
    return 0;
}

template <double (*F)(double, double, double)>
int h3(expr_frame *f, const int32_t *)
{
    expr_frame_num_result(f, 3, F(f->n[0], f->n[-1], f->n[-2]));
    return 0;
}

template <double (*F)(double, double, double, double)>
int h4(expr_frame *f, const int32_t *)
{
    expr_frame_num_result(f, 4, F(f->n[0], f->n[-1], f->n[-2], f->n[-3]));
    return 0;
}
