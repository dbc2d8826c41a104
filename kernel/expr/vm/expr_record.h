// A compiled-expression record in a kernel memory block for the life of a
// scope, its string literals released on every path. rec is null when the
// block cannot be had.
#pragma once
#include <new>

#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/mem_block.h"

struct expr_record_holder {
    compiled_expr *rec = nullptr;
    expr_record_holder()
    {
        if (void *p = mem_alloc(sizeof(compiled_expr))) {
            rec = new (p) compiled_expr{};
            rec->code_last = -1;
            rec->sum_last = -1;
        }
    }
    ~expr_record_holder()
    {
        if (rec) {
            expr_free_values(rec);
            mem_free(rec);
        }
    }
    expr_record_holder(const expr_record_holder &) = delete;
    expr_record_holder &operator=(const expr_record_holder &) = delete;
};
