// A compiled-expression record for unit tests, with its own storage and
// released on every path.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/expr/compile/compiled_expr.h"

struct record {
    std::unique_ptr<compiled_expr> e{new compiled_expr()};
    record()
    {
        std::memset(e.get(), 0, sizeof(compiled_expr));
        expr_reset(e.get());
    }
    ~record() { expr_reset(e.get()); }
    compiled_expr *operator->() { return e.get(); }
    compiled_expr *get() { return e.get(); }
    std::vector<int32_t> code() const { return {e->code, e->code + e->code_last + 1}; }
};
