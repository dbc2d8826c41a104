// The evaluator's calls of the byte, file and Unicode string functions:
// each handler takes its arguments from the frame's stacks in source order,
// calls its kernel and leaves the result in their place.
//
// The handler forms are here for the areas above the language that
// register string built-ins of their own (serset(), geturi(), abbrev()).
#pragma once
#include <cstdint>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/data/store/strval.h"
#include "kernel/expr/vm/expr_vm.h"

// Registers the handlers with the evaluator.
void str_fn_install();

// A kernel over the arguments in source order: s[0] the first string, n[0]
// the first number.
using str_kernel = strval (*)(int k, const strval *s, const double *n);
using num_kernel = double (*)(int k, const strval *s, const double *n);

// The arguments of a call taken off the stacks, in source order.
template <int NS, int NN>
struct call_args {
    strval s[NS > 0 ? NS : 1] = {};
    double n[NN > 0 ? NN : 1] = {};
    explicit call_args(expr_frame *f)
    {
        for (int i = 0; i < NS; ++i) s[i] = f->s[-i];
        for (int i = 0; i < NN; ++i) n[i] = f->n[-i];
        f->s -= NS;
        f->n -= NN;
    }
};

// NS strings and NN numbers in, a string out: it takes the place of the
// deepest string (pushed when there is none); the strings are released
// unless the kernel gave one of them back.
template <int NS, int NN, str_kernel F>
int h_str(expr_frame *f, const int32_t *)
{
    const int k = f->e->pool_id;
    call_args<NS, NN> a(f);
    strval r = F(k, a.s, a.n);
    for (int i = 0; i < NS; ++i)
        if (a.s[i] != r) strval_free(k, a.s[i]);
    // No value: memory ran out, and the run stops.
    if (!r) return 1;
    *++f->s = r;
    return 0;
}

// NS strings and NN numbers in, a number out on N.
template <int NS, int NN, num_kernel F>
int h_num(expr_frame *f, const int32_t *)
{
    const int k = f->e->pool_id;
    call_args<NS, NN> a(f);
    const double r = F(k, a.s, a.n);
    for (int i = 0; i < NS; ++i) strval_free(k, a.s[i]);
    *++f->n = r;
    return 0;
}

